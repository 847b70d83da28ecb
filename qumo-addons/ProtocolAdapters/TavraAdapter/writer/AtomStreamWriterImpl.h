// tavra::writer::AtomStreamWriterImpl: the compact Atom writer the visitors
// use. No line breaks, no empty-element form, every element written with
// its prefix; a (prefix, URI) pair is declared only where no open element
// declared it already. Writes straight to the stream it was built over,
// which it does not own; destruction writes nothing.
//
// The writer is on the path of every rendered instance: the open-element
// records are reused from one element to the next, so a writer that has
// reached its document's depth allocates nothing more.
#ifndef TAVRA_WRITER_ATOMSTREAMWRITERIMPL_H
#define TAVRA_WRITER_ATOMSTREAMWRITERIMPL_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AtomStreamWriter.h"
#include "DocumentStream.h"

namespace tavra {
namespace writer {

class AtomStreamWriterImpl : public AtomStreamWriter {
public:
    explicit AtomStreamWriterImpl(std::ostream& out);
    // Over a document stream: appends to the document's buffer directly,
    // with no virtual call per piece.
    explicit AtomStreamWriterImpl(DocumentStream& out);
    ~AtomStreamWriterImpl() override;

    AtomStreamWriter& startElement(const WXNSmrPtr<xml::QName>& qname) override;
    AtomStreamWriter& startElement(const xml::QName& qname) override;
    AtomStreamWriter& endElement() override;
    AtomStreamWriter& writeNamespace(const WXNSmrPtr<xml::QName>& qname) override;
    AtomStreamWriter& writeAttribute(const std::string& attrName, const std::string& attrValue) override;
    AtomStreamWriter& writeAttribute(const xml::QName& qname, const std::string& attrValue) override;
    AtomStreamWriter& writeElement() override;
    AtomStreamWriter& startDocument() override;
    AtomStreamWriter& endDocument() override;
    AtomStreamWriter& startFeed() override;
    AtomStreamWriter& endFeed() override;
    AtomStreamWriter& startEntry() override;
    AtomStreamWriter& endEntry() override;
    AtomStreamWriter& startContent(ContentType type) override;
    AtomStreamWriter& endContent() override;
    AtomStreamWriter& startLink(const std::string& rel, const std::string& iri) override;
    AtomStreamWriter& endLink() override;
    AtomStreamWriter& writeTextConstruct(const std::string& text, TextType type) override;
    AtomStreamWriter& writeId(const std::string& id) override;
    AtomStreamWriter& writeUpdated(const std::string& updated) override;
    AtomStreamWriter& writePublished(const std::string& published) override;
    AtomStreamWriter& writeLink(const std::string& rel, const std::string& iri) override;
    AtomStreamWriter& writeLinkSelf(const std::string& iri) override;
    AtomStreamWriter& writeLinkNext(const std::string& iri) override;
    AtomStreamWriter& startAuthor() override;
    AtomStreamWriter& endAuthor() override;
    AtomStreamWriter& writeAuthor(const std::string& name) override;
    AtomStreamWriter& writeTitle(const std::string& title) override;
    AtomStreamWriter& writeString(const std::string& s) override;
    // writeString of text held elsewhere.
    AtomStreamWriterImpl& writeCharacters(std::string_view s);
    // A whole element of text only, as startElement, writeCharacters and
    // endElement write it, without taking it onto the open elements: the
    // text as it stands (escaped by the caller). inScope: the caller knows
    // that an open element binds prefix to namespaceUri, which is then not
    // looked up.
    AtomStreamWriterImpl& writeTextElement(std::string_view prefix, std::string_view localName,
                                           std::string_view namespaceUri, std::string_view text,
                                           bool inScope = false);
    // What writeId, writeUpdated, writeTitle and writeLink write (text and
    // attribute values escaped by the caller), each in one piece, without
    // taking the element onto the open elements. Not for derived writers:
    // they lay those elements out through openElement.
    AtomStreamWriterImpl& writeAtomText(std::string_view localName, std::string_view text);
    AtomStreamWriterImpl& writeTitleText(std::string_view title);
    AtomStreamWriterImpl& writeLinkElement(std::string_view rel, std::string_view iri);
    // What an instance entry opens with, in one piece where the block has
    // room and the Atom prefix is declared outside the entry: startEntry,
    // writeAttribute(*tag, tagValue) (with tag only), writeTitleText(title),
    // writeAtomText of updated and of id, writeLinkElement("self",
    // selfHref), startContent(CONTENT_XML) and startElement(object), the
    // three elements left open. tagAt is set to the offset of tagValue's
    // first byte in the document (0 without a document).
    AtomStreamWriterImpl& startInstanceEntry(const xml::QName* tag, std::string_view tagValue, std::string_view title,
                                             std::string_view updated, std::string_view id,
                                             std::string_view selfHref, const xml::QName& object,
                                             std::size_t& tagAt);
    // What n endElement calls write, in one piece where the block has room.
    AtomStreamWriterImpl& endElements(std::size_t n);
    // Takes other's open elements and declarations, so that what this writer
    // writes next continues other's document where other stands.
    void continueFrom(const AtomStreamWriterImpl& other);
    AtomStreamWriter& flush() override;
    AtomStreamWriter& writeProperty(const std::string& propType, const std::string& propName,
                                    const std::string& refType) override;
    AtomStreamWriter& writeClassName(const std::string& className) override;
    AtomStreamWriter& writeStartVSCType(const std::string& ns, const std::string& name) override;
    AtomStreamWriter& writeTypeRel(const std::string& refClassName, const std::string& refClassRole,
                                   const std::string& relationshipName, const std::string& relNamespace) override;
    AtomStreamWriter& writeOtherLinks(const std::string& iri) override;
    AtomStreamWriter& startServiceDocument() override;
    AtomStreamWriter& endServiceDocument() override;
    AtomStreamWriter& startServiceWorkspace(const std::string& title) override;
    AtomStreamWriter& endServiceWorkspace() override;
    AtomStreamWriter& startServiceCollection(const std::string& title, const std::string& href) override;
    AtomStreamWriter& endServiceCollection() override;

protected:
    // One open element: its name and the (prefix, URI) pairs declared on it.
    struct CurrentTag {
        std::string prefix;
        std::string localName;
        std::vector<std::pair<std::string, std::string> > prefixNamespaceList;
        std::size_t pairCount = 0;  // live entries of prefixNamespaceList

        void addPair(std::string_view p, std::string_view ns);
    };

    // Innermost open element, or null when none is open.
    CurrentTag* top();
    void push(std::string_view prefix, std::string_view localName);
    void pop();
    // "<name" of an element being opened, or "</name>".
    void putTag(const CurrentTag& tag, bool closing);
    void writeOpenTag();
    void writeCloseTag();
    // Before every element and text: inline, it costs no call.
    void writeCloseTagChar()
    {
        if (depth && needTagClose) {
            putChar('>');
            needTagClose = false;
        }
    }
    // Whether the prefix's nearest declaration among the open elements
    // binds it to namespaceUri.
    bool hasPrefixNamespace(std::string_view prefix, std::string_view namespaceUri) const;
    // A whole Atom element holding tagValue as text.
    void writeElement(std::string_view tagLocalname, const std::string& tagValue);

    // What startElement does; derived writers add their layout here, and
    // every composite operation opens its elements through it.
    virtual void openElement(std::string_view prefix, std::string_view localName, std::string_view namespaceUri);
    void openAtomElement(std::string_view localName);
    void declareNamespace(std::string_view prefix, std::string_view namespaceUri);
    // A blank, name, '=', the value pieces in double quotes.
    void putAttribute(std::string_view name, std::string_view value);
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
    std::ostream& stream() { return out; }
    // The pieces one after the other: in one copy each where the
    // document's block has room for them all.
    template <std::size_t N>
    void putPieces(const std::string_view (&pieces)[N])
    {
        putPieces(pieces, N);
    }
    void putPieces(const std::string_view* pieces, std::size_t n);
    // An Atom element of n attribute pieces and text, whole.
    void putAtomElement(std::string_view localName, const std::string_view* attributes, std::size_t n,
                        std::string_view text);

    // Records of open elements, outermost first; entries at and beyond
    // depth are spare and reused.
    std::vector<CurrentTag> tagStack;
    std::size_t depth = 0;
    bool needTagClose = false;
    // Reused for hrefs built from pieces.
    std::string scratch;

private:
    AtomStreamWriterImpl(const AtomStreamWriterImpl&) = delete;
    AtomStreamWriterImpl& operator=(const AtomStreamWriterImpl&) = delete;

    std::ostream& out;
    // out's buffer when out is a document stream, else null.
    DocumentBuffer* document = nullptr;
};

}  // namespace writer
}  // namespace tavra

#endif
