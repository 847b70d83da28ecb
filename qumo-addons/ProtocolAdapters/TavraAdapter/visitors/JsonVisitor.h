// tavra::visitors::JsonVisitor: renders the results of one REST request as
// the JSON form of the Atom feed: a feed object with "links" and an
// "entries" array; instance entries whose "content" holds the properties
// (members named prefix$name), type entries with the vs-xml description,
// method results. A relationship the request expands carries the related
// instances as a nested feed object in its member "inline".
//
// The feed head is written by the constructor and the tail by the
// destructor, which then sends the whole document as the HTTP body
// ("application/json") unless the configuration appends output (a nested
// feed, read back by the enclosing visitor). Every text that comes from the
// request, from names or from property values is JSON-escaped here, once;
// the writer escapes nothing.
//
// Ownership: borrows the configuration, its request, socket, handler
// context and buffer (the configuration outlives the visitor); shares the
// token. Failures of the operations it runs, of the handler and of the
// writer propagate to the caller; nothing is caught.
// Thread-safety: one visitor per request, on the request's worker thread.
#ifndef TAVRA_VISITORS_JSON_VISITOR_H
#define TAVRA_VISITORS_JSON_VISITOR_H

#include <string>

#include "FeedVisitorBase.h"
#include "JsonStreamWriterImpl.h"
#include "QName.h"
#include "VisitorConfig.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;

namespace tavra {
namespace visitors {

class JsonVisitor : public FeedVisitorBase {
public:
    static const char* const INLINE_LOCALNAME;

    explicit JsonVisitor(VisitorConfig& config);
    ~JsonVisitor() override;

    using FeedVisitorBase::visit;
    void visit(IWexaObject& object) override;
    void visit(IWexaClass& cls) override;
    void visit(WXNString name, WXNString type, WXNString propDef) override;
    void visit(IWexaProperty& property, IWexaValue& value) override;
    void visit(TavraExtrinsicResponse& response) override;

    // "?" for a URI without query, else "&".
    static std::string getSepChar(const std::string& uri);
    using FeedVisitorBase::writeRelLinks;
    void writeRelLinks(IWexaClass& cls);
    void visit(IWexaProperty& property, IWexaValue& value, bool isArrayMember);
    void writeParentLink(IWexaClass& cls);
    // Property values: '"', '\\' and the control characters escaped, bytes
    // that are no UTF-8 replaced (AtomVisitorSupport::jsonEscape).
    std::string jsonEncode(const char* text) const;
    // atomic: the value's atomic text when known, so it is not made again.
    writer::JsonStreamWriter::JsonValType mapWexaToJsonType(const IWexaValue& value,
                                                            const std::string* atomic = nullptr) const;
    // True when text is written as it stands: jsonEncode would not change it.
    static bool jsonClean(const std::string& text);
    static bool jsonClean(const char* data, size_t length);

private:
    JsonVisitor(const JsonVisitor&) = delete;
    JsonVisitor& operator=(const JsonVisitor&) = delete;

    // A continuation of continued's document (FeedVisitorBase::continuation).
    JsonVisitor(VisitorConfig& config, const JsonVisitor& continued);
    std::unique_ptr<FeedVisitorBase> continuation(VisitorConfig& config) override;

    // With tagInput, the value's text as its tag reads it goes there too.
    void writeAtomic(IWexaProperty& property, IWexaValue& value, const IWexaType& type, bool isArrayMember,
                     std::string* tagInput);
    static writer::JsonStreamWriter::JsonValType sharedJsonType(const IWexaValue& value, const IWexaType& type);
    void writeNestedValue(const xml::QName& memberName, bool isArrayMember,
                          const WXNSmrPtr<IWexaInstanceName>& name, IWexaObject* embedded);
    void putExpansion(const AtomVisitorSupport::Related& found, int pageSize,
                      const std::string& linkUri) override;
    void putLink(const std::string& rel, const std::string& href) override;
    void putNextLink(const std::string& href) override;
    void putClassAction(const std::string& rel) override;
    void putRelLinkStart(const std::string& rel, const std::string& href) override;
    void putRelLinkEnd() override;
    void putTypeRel(const std::string& refClass, const std::string& role, const std::string& name,
                    const std::string& nameSpace) override;

    writer::JsonStreamWriterImpl out;
    // Reused for the texts of values that are not read in place.
    std::string rawText;
    std::string valueText;
    // Reused for an entry's self href, plain, percent-encoded and escaped.
    std::string selfHref;
    std::string encodedHref;
    std::string escapedHref;
};

}  // namespace visitors
}  // namespace tavra

#endif
