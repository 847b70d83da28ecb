// tavra::writer::AtomStreamWriter: push writer of the Atom feeds and
// entries, their vs-xml type markup and the service document.
//
// Every call writes its bytes at once to the caller's stream and returns the
// writer, so calls chain. Nothing is escaped or validated: callers pass
// XML-encoded text and open and close elements in order. One writer serves
// one document on one thread.
#ifndef TAVRA_WRITER_ATOMSTREAMWRITER_H
#define TAVRA_WRITER_ATOMSTREAMWRITER_H

#include <cstdint>
#include <string>

#include "QName.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace writer {

class AtomStreamWriter {
public:
    enum TextType : std::int32_t { TEXT = 0, HTML = 1, DHTML = 2, XML = 3 };
    enum ContentType : std::int32_t {
        CONTENT_TEXT = 0,
        CONTENT_HTML = 1,
        CONTENT_XHTML = 2,
        CONTENT_XML = 3,
        CONTENT_MEDIA = 4
    };

    virtual ~AtomStreamWriter() {}

    virtual AtomStreamWriter& startElement(const WXNSmrPtr<xml::QName>& qname) = 0;
    virtual AtomStreamWriter& startElement(const xml::QName& qname) = 0;
    // Throws WXNSmrPtr's null-dereference exception when nothing is open.
    virtual AtomStreamWriter& endElement() = 0;
    // Declares the name's prefix on the innermost element unless an open
    // element already declared the same (prefix, URI) pair.
    virtual AtomStreamWriter& writeNamespace(const WXNSmrPtr<xml::QName>& qname) = 0;
    virtual AtomStreamWriter& writeAttribute(const std::string& attrName, const std::string& attrValue) = 0;
    virtual AtomStreamWriter& writeAttribute(const xml::QName& qname, const std::string& attrValue) = 0;
    virtual AtomStreamWriter& writeElement() = 0;
    virtual AtomStreamWriter& startDocument() = 0;
    virtual AtomStreamWriter& endDocument() = 0;
    virtual AtomStreamWriter& startFeed() = 0;
    virtual AtomStreamWriter& endFeed() = 0;
    virtual AtomStreamWriter& startEntry() = 0;
    virtual AtomStreamWriter& endEntry() = 0;
    virtual AtomStreamWriter& startContent(ContentType type) = 0;
    virtual AtomStreamWriter& endContent() = 0;
    virtual AtomStreamWriter& startLink(const std::string& rel, const std::string& iri) = 0;
    virtual AtomStreamWriter& endLink() = 0;
    virtual AtomStreamWriter& writeTextConstruct(const std::string& text, TextType type) = 0;
    virtual AtomStreamWriter& writeId(const std::string& id) = 0;
    virtual AtomStreamWriter& writeUpdated(const std::string& updated) = 0;
    virtual AtomStreamWriter& writePublished(const std::string& published) = 0;
    virtual AtomStreamWriter& writeLink(const std::string& rel, const std::string& iri) = 0;
    virtual AtomStreamWriter& writeLinkSelf(const std::string& iri) = 0;
    virtual AtomStreamWriter& writeLinkNext(const std::string& iri) = 0;
    virtual AtomStreamWriter& startAuthor() = 0;
    virtual AtomStreamWriter& endAuthor() = 0;
    virtual AtomStreamWriter& writeAuthor(const std::string& name) = 0;
    virtual AtomStreamWriter& writeTitle(const std::string& title) = 0;
    // Closes a pending start tag, then writes s unchanged.
    virtual AtomStreamWriter& writeString(const std::string& s) = 0;
    virtual AtomStreamWriter& flush() = 0;
    virtual AtomStreamWriter& writeProperty(const std::string& propType, const std::string& propName,
                                            const std::string& refType) = 0;
    virtual AtomStreamWriter& writeClassName(const std::string& className) = 0;
    // Opens vsc:Type (left open for the caller to end) and writes its name.
    virtual AtomStreamWriter& writeStartVSCType(const std::string& ns, const std::string& name) = 0;
    virtual AtomStreamWriter& writeTypeRel(const std::string& refClassName, const std::string& refClassRole,
                                           const std::string& relationshipName,
                                           const std::string& relNamespace) = 0;
    virtual AtomStreamWriter& writeOtherLinks(const std::string& iri) = 0;
    virtual AtomStreamWriter& startServiceDocument() = 0;
    virtual AtomStreamWriter& endServiceDocument() = 0;
    virtual AtomStreamWriter& startServiceWorkspace(const std::string& title) = 0;
    virtual AtomStreamWriter& endServiceWorkspace() = 0;
    virtual AtomStreamWriter& startServiceCollection(const std::string& title, const std::string& href) = 0;
    virtual AtomStreamWriter& endServiceCollection() = 0;
};

}  // namespace writer
}  // namespace tavra

#endif
