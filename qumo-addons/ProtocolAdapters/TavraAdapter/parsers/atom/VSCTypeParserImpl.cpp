#include "VSCTypeParserImpl.h"

#include "AtomParserDefinitions.h"
#include "Constants.h"

namespace tavra {
namespace parsers {

using atom::Constants;

VSCTypeParserImpl::VSCTypeParserImpl(const WXNSmrPtr<Factory>& factory) : m_factoryPtr(factory) {}

void VSCTypeParserImpl::setVSCType(const WXNSmrPtr<vsxml::VSCType>& type) {
    resetAlreadyVisitedEvents();
    m_vscType = type;
}

void VSCTypeParserImpl::handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                                    WXNSmrPtr<AtomMessageContext>& context) {
    if (m_vscType.IsNull())
        return;
    const std::string text = element->getText();
    switch (tag) {
        case AtomParserDefinitions::TAG_TYPENAME: {
            checkAlreadyVisited(tag, element, context);
            WXNSmrPtr<std::string> ns = element->getAttributeValue(Constants::VSC_TYPENAME_NAMESPACE);
            WXNSmrPtr<vsxml::VSCTypeName> typeName =
                m_factoryPtr->newVSCTypeName(ns.IsNull() ? std::string() : *ns, m_vscType->getElement());
            typeName->setName(text);
            m_vscType->setTypeName(typeName);
            break;
        }
        case AtomParserDefinitions::TAG_ATTRIBUTE: {
            WXNSmrPtr<vsxml::VSCAttribute> attribute = m_vscType->addAttribute();
            WXNSmrPtr<std::string> type = element->getAttributeValue(Constants::VSC_ATTRIBUTE_TYPE);
            if (!type.IsNull())
                attribute->setType(*type);
            attribute->setName(text);
            break;
        }
        case AtomParserDefinitions::TAG_RELATIONSHIP: {
            WXNSmrPtr<vsxml::VSCRelationship> relationship = m_vscType->addRelationship();
            WXNSmrPtr<std::string> value = element->getAttributeValue(Constants::VSC_RELATIONSHIP_TYPE);
            if (!value.IsNull())
                relationship->setType(*value);
            value = element->getAttributeValue(Constants::VSC_RELATIONSHIP_RELTYPE);
            if (!value.IsNull())
                relationship->setRelType(*value);
            value = element->getAttributeValue(Constants::VSC_RELATIONSHIP_DESCRIPTION);
            if (!value.IsNull())
                relationship->setDescription(*value);
            relationship->setName(text);
            break;
        }
        default:
            break;
    }
}

}  // namespace parsers
}  // namespace tavra
