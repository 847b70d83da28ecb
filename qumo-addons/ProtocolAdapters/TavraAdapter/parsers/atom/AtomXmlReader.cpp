#include "AtomXmlReader.h"

#include <xercesc/sax2/LexicalHandler.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>

XERCES_CPP_NAMESPACE_USE

namespace tavra {
namespace parsers {

AtomXmlReader::AtomXmlReader(MemoryManager* manager) : SAX2XMLReaderImpl(manager) {}

void AtomXmlReader::doctypeDecl(const DTDElementDecl& elemDecl, const XMLCh* const publicId,
                                const XMLCh* const systemId, const bool hasIntSubset,
                                const bool hasExtSubset) {
    // The declaration is reported before its internal subset is read.
    LexicalHandler* handler = getLexicalHandler();
    if (handler && !hasIntSubset && !hasExtSubset)
        handler->startDTD(elemDecl.getFullName(), publicId, systemId);
    SAX2XMLReaderImpl::doctypeDecl(elemDecl, publicId, systemId, hasIntSubset, hasExtSubset);
}

}  // namespace parsers
}  // namespace tavra
