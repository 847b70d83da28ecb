// tavra::writer::JsonStreamWriterImpl: the JSON writer the JSON visitor
// uses. Writes straight to the stream it was built over, which it does not
// own; destruction writes nothing.
//
// On the path of every rendered instance: the open-object records are
// reused, so a writer that has reached its document's depth allocates
// nothing more; built over a document stream, it appends to the document's
// buffer directly. writeTextMember is the one operation that escapes: it
// writes a name and a value from where they are held, escaping them into
// the output run, so a value is never copied to be escaped.
#ifndef TAVRA_WRITER_JSONSTREAMWRITERIMPL_H
#define TAVRA_WRITER_JSONSTREAMWRITERIMPL_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DocumentStream.h"
#include "JsonStreamWriter.h"

namespace tavra {
namespace writer {

class JsonStreamWriterImpl : public JsonStreamWriter {
public:
    explicit JsonStreamWriterImpl(std::ostream& out);
    explicit JsonStreamWriterImpl(DocumentStream& out);
    ~JsonStreamWriterImpl() override;

    // An anonymous object.
    JsonStreamWriter& startObject();
    JsonStreamWriter& startObject(const WXNSmrPtr<xml::QName>& qname) override;
    JsonStreamWriter& startObject(const xml::QName& qname) override;
    JsonStreamWriter& endObject() override;
    JsonStreamWriter& startArray(const WXNSmrPtr<xml::QName>& qname) override;
    JsonStreamWriter& startArray(const xml::QName& qname) override;
    JsonStreamWriter& startArray() override;
    JsonStreamWriter& endArray() override;
    JsonStreamWriter& writeAtTypeValue(const xml::QName& qname) override;
    JsonStreamWriter& writeNamespace(const WXNSmrPtr<xml::QName>& qname) override;
    JsonStreamWriter& writeNamespace(const xml::QName& qname) override;
    JsonStreamWriter& writeArrayProperty(const std::string& tagValue, JsonValType jsonType) override;
    JsonStreamWriter& writeObjProperty(const xml::QName& qname, const std::string& tagValue,
                                       JsonValType jsonType) override;
    JsonStreamWriter& writeObjProperty(const std::string& tagLocalname, const std::string& tagValue,
                                       JsonValType jsonType) override;
    JsonStreamWriter& writeExpandProperty(const std::string& tagLocalname, const std::string& tagValue) override;
    // writeObjProperty (named) or writeArrayProperty (not) of text held
    // elsewhere.
    JsonStreamWriterImpl& writeMember(std::string_view prefix, std::string_view localName, std::string_view value,
                                      JsonValType jsonType, bool named);
    // The same with localName and text as they are held: both are escaped
    // (JsonEscaping) as they are written, and a NUL ends text. With clean,
    // whether both were found to have nothing to escape (then text holds
    // no NUL either) goes there.
    JsonStreamWriterImpl& writeTextMember(std::string_view prefix, std::string_view localName, std::string_view text,
                                          JsonValType jsonType, bool named, bool* clean = nullptr);
    // What an instance entry opens with, in one piece where the block has
    // room: startEntry, writeObjProperty(*tag, tagValue, stringVal) (with
    // tag only), writeUpdated(updated), startLinks, writeLink("self",
    // selfHref), endLinks, startContent, writeAtTypeValue(object),
    // writeNamespace(object) and startLinks, the entry, its content and the
    // content's links left open. tagAt is set to the offset of tagValue's
    // first byte in the document (0 without a document).
    JsonStreamWriterImpl& startInstanceEntry(const xml::QName* tag, std::string_view tagValue,
                                             std::string_view updated, std::string_view selfHref,
                                             const xml::QName& object, std::size_t& tagAt);
    // Takes other's open objects, declarations and layout, so that what this
    // writer writes next continues other's document where other stands;
    // afterMember: as if one more member (an entry) had been written there.
    void continueFrom(const JsonStreamWriterImpl& other, bool afterMember);
    JsonStreamWriter& startDocument() override;
    JsonStreamWriter& endDocument() override;
    JsonStreamWriter& startFeed() override;
    JsonStreamWriter& endFeed() override;
    JsonStreamWriter& startEntries() override;
    JsonStreamWriter& endEntries() override;
    JsonStreamWriter& startEntry() override;
    JsonStreamWriter& endEntry() override;
    JsonStreamWriter& startContent() override;
    JsonStreamWriter& endContent() override;
    JsonStreamWriter& startLinks() override;
    JsonStreamWriter& endLinks() override;
    JsonStreamWriter& writeId(const std::string& id) override;
    JsonStreamWriter& writeUpdated(const std::string& updated) override;
    JsonStreamWriter& writeLinkStart(const std::string& rel, const std::string& iri) override;
    JsonStreamWriter& writeLinkEnd() override;
    JsonStreamWriter& writeLink(const std::string& rel, const std::string& iri) override;
    JsonStreamWriter& writeLinkSelf(const std::string& iri) override;
    JsonStreamWriter& writeLinkNext(const std::string& iri) override;
    JsonStreamWriter& writeMemberSepChar() override;
    JsonStreamWriter& flush() override;
    JsonStreamWriter& startAttributes() override;
    JsonStreamWriter& endAttributes() override;
    JsonStreamWriter& startRelationships() override;
    JsonStreamWriter& endRelationships() override;
    JsonStreamWriter& startActions() override;
    JsonStreamWriter& endActions() override;
    JsonStreamWriter& writeAction(const std::string& relValue) override;
    JsonStreamWriter& writeProperty(const std::string& propType, const std::string& propName,
                                    const std::string& refType) override;
    JsonStreamWriter& writeStartVSCType(const std::string& ns, const std::string& name) override;
    JsonStreamWriter& writeTypeRel(const std::string& refClassName, const std::string& refClassRole,
                                   const std::string& relationshipName, const std::string& relNamespace) override;
    JsonStreamWriter& writeOtherLinks(const std::string& iri) override;

protected:
    // One open object: the (prefix, URI) pairs declared in it.
    struct CurrentTag {
        std::vector<std::pair<std::string, std::string> > prefixNamespaceList;
        std::size_t pairCount = 0;  // live entries of prefixNamespaceList

        void addPair(std::string_view p, std::string_view ns);
    };

    // Innermost open object, or null when none is open.
    CurrentTag* top();
    void push();
    void pop();
    // Whether the prefix's nearest declaration among the open objects
    // binds it to namespaceUri.
    bool hasPrefixNamespace(std::string_view prefix, std::string_view namespaceUri) const;
    void writeIdent();
    void writeOutputIdented(std::string_view str);
    void writeString(std::string_view s);
    void writeJsonValue(std::string_view tagValue, JsonValType jsonType);

    // Records of open objects, outermost first; entries at and beyond
    // depth are spare and reused.
    std::vector<CurrentTag> tagStack;
    std::size_t depth = 0;

private:
    JsonStreamWriterImpl(const JsonStreamWriterImpl&) = delete;
    JsonStreamWriterImpl& operator=(const JsonStreamWriterImpl&) = delete;

    void put(std::string_view s)
    {
        if (document != nullptr)
            document->put(s.data(), s.size());
        else
            out.rdbuf()->sputn(s.data(), static_cast<std::streamsize>(s.size()));
    }
    void putChar(char c)
    {
        if (document != nullptr)
            document->put(c);
        else
            out.rdbuf()->sputc(c);
    }
    // The escaped form of the n bytes at text.
    void putEscaped(const char* text, std::size_t n, bool untilNul);
    void lineBreak();
    // "prefix$local" or "local" in double quotes, then " : ".
    void putMemberName(std::string_view prefix, std::string_view localName);
    void member(std::string_view prefix, std::string_view localName, std::string_view value, JsonValType type);
    void openNamed(std::string_view prefix, std::string_view localName, char bracket);
    void declareNamespace(std::string_view prefix, std::string_view namespaceUri);
    // Where a line goes in the document's block, with room for extra bytes
    // after its indentation: the separator after the member before and the
    // indentation are written there. Null when there is no document, the
    // block has not the room or the indentation is deeper than a line
    // written in place takes; the line then goes piece by piece. The line
    // ends with endLine.
    char* startLine(std::size_t extra);
    void endLine(char* end) { document->commit(end); }
    // The closing bracket of an object or array on a line of its own, the
    // indentation one level out, written in place; false when it does not
    // fit (as startLine).
    bool closeLine(char bracket);
    // What writeJsonValue writes, at o; the end.
    static char* valueAt(char* o, std::string_view value, JsonValType jsonType);
    // "prefix$local" (or "local") and " : " at o; the end.
    static char* memberNameAt(char* o, std::string_view prefix, std::string_view localName);
    // A string member whose value is written in pieces.
    void openStringMember(std::string_view localName);
    void closeStringMember();

    std::ostream& out;
    // out's buffer when out is a document stream, else null.
    DocumentBuffer* document = nullptr;
    bool needSepChar = false;
    std::int32_t ident = 0;
    // Reused for hrefs built from pieces.
    std::string scratch;
};

}  // namespace writer
}  // namespace tavra

#endif
