// tavra::writer::AtomStreamWriterDebbug: the pretty writer with content and
// links a web browser follows: every content is "xhtml" and every written
// link is an HTML link, self links as "alternate".
#ifndef TAVRA_WRITER_ATOMSTREAMWRITERDEBBUG_H
#define TAVRA_WRITER_ATOMSTREAMWRITERDEBBUG_H

#include "AtomStreamWriterPrettyXml.h"

namespace tavra {
namespace writer {

class AtomStreamWriterDebbug : public AtomStreamWriterPrettyXml {
public:
    explicit AtomStreamWriterDebbug(std::ostream& out);

    AtomStreamWriter& startContent(ContentType type) override;
    AtomStreamWriter& writeLink(const std::string& rel, const std::string& iri) override;
};

}  // namespace writer
}  // namespace tavra

#endif
