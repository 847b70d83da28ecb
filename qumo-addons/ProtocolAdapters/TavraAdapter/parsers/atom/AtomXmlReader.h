// tavra::parsers::AtomXmlReader: the SAX2 reader of Atom bodies. The library's
// reader tells the lexical handler of a document type declaration only when
// it has an internal or external subset; this one tells it of every one, a
// bare "<!DOCTYPE feed>" included, so that the handler can refuse them all.
#ifndef TAVRA_PARSERS_ATOMXMLREADER_H
#define TAVRA_PARSERS_ATOMXMLREADER_H

#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>

namespace tavra {
namespace parsers {

class AtomXmlReader : public xercesc::SAX2XMLReaderImpl {
public:
    explicit AtomXmlReader(xercesc::MemoryManager* manager);

    void doctypeDecl(const xercesc::DTDElementDecl& elemDecl, const XMLCh* const publicId,
                     const XMLCh* const systemId, const bool hasIntSubset,
                     const bool hasExtSubset) override;
};

}  // namespace parsers
}  // namespace tavra

#endif
