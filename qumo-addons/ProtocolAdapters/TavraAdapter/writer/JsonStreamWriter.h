// tavra::writer::JsonStreamWriter: push writer of the JSON documents that
// mirror the Atom ones. A prefixed XML name becomes the member name
// "prefix$local"; a namespace declaration a member "xmlns$prefix".
//
// Layout: every member, element and bracket on its own line, two blanks per
// level, "name" : value, a comma at the end of every member but the last,
// no final line break. Every call writes at once and returns the writer.
// Nothing is escaped: callers pass JSON-encoded text. One writer serves one
// document on one thread.
#ifndef TAVRA_WRITER_JSONSTREAMWRITER_H
#define TAVRA_WRITER_JSONSTREAMWRITER_H

#include <cstdint>
#include <string>

#include "QName.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace writer {

class JsonStreamWriter {
public:
    enum JsonValType : std::int32_t {
        nullVal = 0,
        intVal = 1,
        uintVal = 2,
        doubleVal = 3,
        stringVal = 4,
        booleanVal = 5,
        arrayVal = 6,
        objectVal = 7
    };

    virtual ~JsonStreamWriter() {}

    virtual JsonStreamWriter& startObject(const WXNSmrPtr<xml::QName>& qname) = 0;
    virtual JsonStreamWriter& startObject(const xml::QName& qname) = 0;
    virtual JsonStreamWriter& endObject() = 0;
    virtual JsonStreamWriter& startArray(const WXNSmrPtr<xml::QName>& qname) = 0;
    virtual JsonStreamWriter& startArray(const xml::QName& qname) = 0;
    virtual JsonStreamWriter& startArray() = 0;
    virtual JsonStreamWriter& endArray() = 0;
    // Member "@type" holding the name's namespace URI.
    virtual JsonStreamWriter& writeAtTypeValue(const xml::QName& qname) = 0;
    virtual JsonStreamWriter& writeNamespace(const WXNSmrPtr<xml::QName>& qname) = 0;
    virtual JsonStreamWriter& writeNamespace(const xml::QName& qname) = 0;
    virtual JsonStreamWriter& writeArrayProperty(const std::string& tagValue, JsonValType jsonType) = 0;
    virtual JsonStreamWriter& writeObjProperty(const xml::QName& qname, const std::string& tagValue,
                                               JsonValType jsonType) = 0;
    virtual JsonStreamWriter& writeObjProperty(const std::string& tagLocalname, const std::string& tagValue,
                                               JsonValType jsonType) = 0;
    // Member whose value is tagValue as given (a nested JSON document).
    virtual JsonStreamWriter& writeExpandProperty(const std::string& tagLocalname, const std::string& tagValue) = 0;
    virtual JsonStreamWriter& startDocument() = 0;
    virtual JsonStreamWriter& endDocument() = 0;
    virtual JsonStreamWriter& startFeed() = 0;
    virtual JsonStreamWriter& endFeed() = 0;
    virtual JsonStreamWriter& startEntries() = 0;
    virtual JsonStreamWriter& endEntries() = 0;
    virtual JsonStreamWriter& startEntry() = 0;
    virtual JsonStreamWriter& endEntry() = 0;
    virtual JsonStreamWriter& startContent() = 0;
    virtual JsonStreamWriter& endContent() = 0;
    virtual JsonStreamWriter& startLinks() = 0;
    virtual JsonStreamWriter& endLinks() = 0;
    virtual JsonStreamWriter& writeId(const std::string& id) = 0;
    virtual JsonStreamWriter& writeUpdated(const std::string& updated) = 0;
    // Opens a link object with "rel" and "href"; end it with writeLinkEnd.
    virtual JsonStreamWriter& writeLinkStart(const std::string& rel, const std::string& iri) = 0;
    virtual JsonStreamWriter& writeLinkEnd() = 0;
    virtual JsonStreamWriter& writeLink(const std::string& rel, const std::string& iri) = 0;
    virtual JsonStreamWriter& writeLinkSelf(const std::string& iri) = 0;
    virtual JsonStreamWriter& writeLinkNext(const std::string& iri) = 0;
    virtual JsonStreamWriter& writeMemberSepChar() = 0;
    virtual JsonStreamWriter& flush() = 0;
    virtual JsonStreamWriter& startAttributes() = 0;
    virtual JsonStreamWriter& endAttributes() = 0;
    virtual JsonStreamWriter& startRelationships() = 0;
    virtual JsonStreamWriter& endRelationships() = 0;
    virtual JsonStreamWriter& startActions() = 0;
    virtual JsonStreamWriter& endActions() = 0;
    virtual JsonStreamWriter& writeAction(const std::string& relValue) = 0;
    virtual JsonStreamWriter& writeProperty(const std::string& propType, const std::string& propName,
                                            const std::string& refType) = 0;
    // Members of the vs-xml type description in the current object.
    virtual JsonStreamWriter& writeStartVSCType(const std::string& ns, const std::string& name) = 0;
    virtual JsonStreamWriter& writeTypeRel(const std::string& refClassName, const std::string& refClassRole,
                                           const std::string& relationshipName,
                                           const std::string& relNamespace) = 0;
    virtual JsonStreamWriter& writeOtherLinks(const std::string& iri) = 0;
};

}  // namespace writer
}  // namespace tavra

#endif
