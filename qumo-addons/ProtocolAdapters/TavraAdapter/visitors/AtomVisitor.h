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

#include <string>

#include "AtomStreamWriterImpl.h"
#include "FeedVisitorBase.h"
#include "QName.h"
#include "VisitorConfig.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;
class IWexaType;

namespace tavra {
namespace visitors {

class AtomVisitor : public FeedVisitorBase {
public:
    static const char* const INLINE_URI;
    static const char* const INLINE_LOCALNAME;
    static const char* const INLINE_PREFIX;

    explicit AtomVisitor(VisitorConfig& config);
    ~AtomVisitor() override;

    using FeedVisitorBase::visit;
    void visit(IWexaObject& object) override;
    void visit(IWexaClass& cls) override;
    void visit(WXNString name, WXNString type, WXNString propDef) override;
    void visit(IWexaProperty& property, IWexaValue& value) override;
    void visit(TavraExtrinsicResponse& response) override;

    // "?" for a URI without query, else "&amp;".
    static std::string getSepChar(const std::string& uri);
    using FeedVisitorBase::writeRelLinks;
    void writeRelLinks(IWexaClass& cls);

private:
    AtomVisitor(const AtomVisitor&) = delete;
    AtomVisitor& operator=(const AtomVisitor&) = delete;

    // A continuation of continued's document (FeedVisitorBase::continuation).
    AtomVisitor(VisitorConfig& config, const AtomVisitor& continued);
    std::unique_ptr<FeedVisitorBase> continuation(VisitorConfig& config) override;

    // True when text is written as it stands: CIMUtil::xmlEncode would not
    // change it.
    static bool xmlClean(const std::string& text);
    static bool xmlClean(const char* data, size_t length);
    // tagInput: where the value's text goes for its entry's tag, or null.
    void writeAtomic(IWexaProperty& property, IWexaValue& value, const IWexaType& type, std::string* tagInput);
    // An array element that is NULL: the element named elementName with
    // xsi:nil true.
    void writeNil(const xml::QName& elementName);
    void writeNestedValue(const xml::QName& elementName, const WXNSmrPtr<IWexaInstanceName>& name,
                          IWexaObject* embedded);
    void putExpansion(const AtomVisitorSupport::Related& found, int pageSize,
                      const std::string& linkUri) override;
    void putLink(const std::string& rel, const std::string& href) override;
    void putNextLink(const std::string& href) override;
    void putClassAction(const std::string& rel) override;
    void putRelLinkStart(const std::string& rel, const std::string& href) override;
    void putRelLinkEnd() override;
    void putTypeRel(const std::string& refClass, const std::string& role, const std::string& name,
                    const std::string& nameSpace) override;

    writer::AtomStreamWriterImpl out;
    // The text of a value that is not read in place, and a datetime's CIM
    // text.
    std::string valueText;
    std::string rawText;
    // The hrefs of the entry being written, reused from entry to entry.
    std::string selfHref;
    std::string encodedHref;
    std::string escapedHref;
    // The escaped title of entries of that namespace and class.
    std::string titleNamespace;
    std::string titleClass;
    std::string escapedTitle;
    bool titleMade = false;
    // The element name of the entry being written, whose element binds its
    // prefix: only nested values, under names of their own, declare others,
    // inside elements closed before the entry's next value.
    const xml::QName* entryName = nullptr;
};

}  // namespace visitors
}  // namespace tavra

#endif
