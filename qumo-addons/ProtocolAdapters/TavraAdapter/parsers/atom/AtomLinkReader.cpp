#include "AtomLinkReader.h"

#include "Constants.h"

namespace tavra {
namespace parsers {

using atom::Constants;

void AtomLinkReader::read(const WXNSmrPtr<xml::Element>& element, const WXNSmrPtr<atom::Link>& link) {
    WXNSmrPtr<std::string> value = element->getAttributeValue(Constants::ATOM_LINK_HREF);
    if (!value.IsNull())
        link->setHRef(*value);
    value = element->getAttributeValue(Constants::ATOM_LINK_REL);
    if (!value.IsNull())
        link->setRel(*value);
    value = element->getAttributeValue(Constants::ATOM_LINK_TYPE);
    if (!value.IsNull())
        link->setType(*value);
    value = element->getAttributeValue(Constants::ATOM_LINK_TITLE);
    if (!value.IsNull())
        link->setTitle(*value);
}

}  // namespace parsers
}  // namespace tavra
