#include "AtomStreamWriterPrettyXml.h"

namespace tavra {
namespace writer {

AtomStreamWriterPrettyXml::AtomStreamWriterPrettyXml(std::ostream& out) : AtomStreamWriterImpl(out) {}

void AtomStreamWriterPrettyXml::lineBreak(std::uint32_t blanks) {
    putChar('\n');
    for (std::uint32_t i = 0; i < blanks; ++i)
        putChar(' ');
    stream().flush();
}

void AtomStreamWriterPrettyXml::ident() {
    if (level != 0)
        lineBreak(2 * level);
    ++level;
}

void AtomStreamWriterPrettyXml::unident() {
    if (!needTagClose && needLineFeed)
        lineBreak(2 * (level - 1));
    needLineFeed = true;
    --level;
}

void AtomStreamWriterPrettyXml::openElement(std::string_view prefix, std::string_view localName,
                                            std::string_view namespaceUri) {
    // The parent's '>' goes before the line break.
    writeCloseTagChar();
    ident();
    AtomStreamWriterImpl::openElement(prefix, localName, namespaceUri);
}

AtomStreamWriter& AtomStreamWriterPrettyXml::startElement(const xml::QName& qname) {
    AtomStreamWriterImpl::startElement(qname);
    stream().flush();
    return *this;
}

AtomStreamWriter& AtomStreamWriterPrettyXml::endElement() {
    if (!top())
        WXNSmrPtrImpl::raiseNullPointer("operator->()");
    unident();
    AtomStreamWriterImpl::endElement();
    stream().flush();
    return *this;
}

AtomStreamWriter& AtomStreamWriterPrettyXml::writeString(const std::string& s) {
    AtomStreamWriterImpl::writeString(s);
    needLineFeed = false;
    return *this;
}

AtomStreamWriter& AtomStreamWriterPrettyXml::startDocument() {
    AtomStreamWriterImpl::startDocument();
    lineBreak(0);
    return *this;
}

}  // namespace writer
}  // namespace tavra
