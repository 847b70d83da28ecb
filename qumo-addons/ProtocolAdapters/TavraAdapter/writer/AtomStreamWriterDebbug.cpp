#include "AtomStreamWriterDebbug.h"

#include "Constants.h"

namespace tavra {
namespace writer {

using C = tavra::atom::Constants;

AtomStreamWriterDebbug::AtomStreamWriterDebbug(std::ostream& out) : AtomStreamWriterPrettyXml(out) {}

AtomStreamWriter& AtomStreamWriterDebbug::startContent(ContentType) {
    openAtomElement(C::ATOM_CONTENT);
    putAttribute(C::ATOM_CONTENT_TYPE, "xhtml");
    return *this;
}

AtomStreamWriter& AtomStreamWriterDebbug::writeLink(const std::string& rel, const std::string& iri) {
    openAtomElement(C::ATOM_LINK);
    putAttribute(C::ATOM_LINK_REL, rel == "self" ? std::string_view("alternate") : std::string_view(rel));
    putAttribute(C::ATOM_LINK_HREF, iri);
    putAttribute(C::ATOM_LINK_TYPE, "text/html");
    return endElement();
}

}  // namespace writer
}  // namespace tavra
