// tavra::visitors::AtomVisitor: renders the results of one REST request as
// an Atom feed (RFC 4287) whose entry contents are vs-xml: instances become
// entries, classes type entries, method results entries with the output
// parameters and the return value. Entries carry self, edit, action and
// relationship links; a relationship the request expands holds the related
// instances as a nested feed in an "ae:inline" element.
//
// The feed head is written by the constructor and the tail by the
// destructor, which then sends the whole document as the HTTP body
// ("application/atom+xml") unless the configuration appends output (a
// nested feed, read back by the enclosing visitor). Every text that comes
// from the request or from names is XML-escaped here, once; the writer
// escapes nothing.
//
// Ownership: borrows the configuration, its request, socket, handler
// context and buffer (the configuration outlives the visitor); shares the
// token. Failures of the operations it runs, of the handler and of the
// writer propagate to the caller; nothing is caught.
// Thread-safety: one visitor per request, on the request's worker thread.
#ifndef TAVRA_VISITORS_ATOM_VISITOR_H
#define TAVRA_VISITORS_ATOM_VISITOR_H

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "AtomStreamWriterImpl.h"
#include "AtomVisitorSupport.h"
#include "ISecurityToken.h"
#include "QName.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CimOverTavraHttpRequest;
class IWexaInstanceName;
class IWexaOperationHandlerContext;
class WXNSocket;

namespace tavra {
namespace visitors {

class AtomVisitor : public TavraVisitor {
public:
    static const char* const INLINE_URI;
    static const char* const INLINE_LOCALNAME;
    static const char* const INLINE_PREFIX;

    explicit AtomVisitor(VisitorConfig& config);
    ~AtomVisitor() override;

    void visit(IWexaObject& object) override;
    void visit(IWexaActualParameter const& parameter) override;
    void visit(IWexaProperty& property) override;
    void visit(IWexaClass& cls) override;
    void visit(WXNString name, WXNString type, WXNString propDef) override;
    void visit(IWexaProperty& property, IWexaValue& value) override;
    void visit(TavraExtrinsicResponse& response) override;
    // The service document has a visitor of its own.
    void visit(ServiceDocumentWorkspace& workspace) override;

    void setPropertyList(const WXNSmrPtr<WXNValSlist<WXNString> >& list);
    WXNSmrPtr<WXNValSlist<WXNString> > getPropertyList() const;
    WXNSmrPtr<xml::QName> getCurrentObjectQName() const { return currentObejctQName; }
    // False for a nested feed: nested feeds never expand further.
    bool hasExpand(const std::string& relationName) const;

    // Hrefs, unescaped: the document itself, an instance, a class.
    std::string getSelfHref() const;
    std::string getSelfHref(IWexaObject& object) const;
    std::string getSelfHref(IWexaClass& cls) const;
    // "?" for a URI without query, else "&amp;".
    static std::string getSepChar(const std::string& uri);
    // uri is XML-escaped already; appends "per_page" and "fields".
    void appendSelfParameters(std::string& uri) const;
    // Appends "enumctx" to uri and writes the next link when context is set.
    void appendPaginationParams(const std::string& context, std::string& uri);
    std::string generateInternalPrefix();
    writer::AtomStreamWriter& writeStartEntry(IWexaObject& object);
    void writeEditLink(IWexaObject& object, const std::string& selfHref);
    void writeEditLink(IWexaClass& cls);
    void writeActionLinks(IWexaObject& object, const std::string& selfHref);
    void writeActionLinks(IWexaClass& cls);
    void writeRelLinks(IWexaObject& object);
    void writeRelLinks(IWexaClass& cls);
    void WriteActionLinks(const std::string& nameSpace, const std::string& className,
                          const std::string& selfHref);

private:
    AtomVisitor(const AtomVisitor&) = delete;
    AtomVisitor& operator=(const AtomVisitor&) = delete;

    void writeNestedValue(const xml::QName& elementName, const WXNSmrPtr<IWexaInstanceName>& name,
                          IWexaObject* embedded);
    void writeExpansion(IWexaObject& object, const std::string& relationName, const std::string& linkUri);

    VisitorConfig& visitorConfig;
    WXNSocket* wxnSocket;
    // The server's address as the client reached it, read once.
    const std::string ipString;
    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
    WXNSmrPtr<std::stringstream> ssHolder;
    std::stringstream& ss;
    writer::AtomStreamWriterImpl out;
    WXNSmrPtr<xml::QName> currentObejctQName;
    WXNSmrPtr<xml::QName> etagQName;
    std::string enumerationContext;
    uint64_t prefixCounter;
    AtomVisitorSupport::LinkCache linkCache;
};

}  // namespace visitors
}  // namespace tavra

#endif
