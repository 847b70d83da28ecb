// tavra::writer::AtomStreamWriterPrettyXml: the compact writer's bytes with
// a line break and two blanks per level before every child element; an
// element holding only text stays on one line. Flushes with every line
// break and end tag. For reading documents, not used by the visitors.
#ifndef TAVRA_WRITER_ATOMSTREAMWRITERPRETTYXML_H
#define TAVRA_WRITER_ATOMSTREAMWRITERPRETTYXML_H

#include <cstdint>

#include "AtomStreamWriterImpl.h"

namespace tavra {
namespace writer {

class AtomStreamWriterPrettyXml : public AtomStreamWriterImpl {
public:
    explicit AtomStreamWriterPrettyXml(std::ostream& out);

    using AtomStreamWriterImpl::startElement;
    AtomStreamWriter& startElement(const xml::QName& qname) override;
    AtomStreamWriter& endElement() override;
    AtomStreamWriter& writeString(const std::string& s) override;
    AtomStreamWriter& startDocument() override;

protected:
    void openElement(std::string_view prefix, std::string_view localName, std::string_view namespaceUri) override;
    void ident();
    void unident();
    void lineBreak(std::uint32_t blanks);

    std::uint32_t level = 0;
    bool needLineFeed = true;
};

}  // namespace writer
}  // namespace tavra

#endif
