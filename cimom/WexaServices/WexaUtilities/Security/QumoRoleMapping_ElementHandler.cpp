#include "QumoRoleMapping_ElementHandler.h"

#include "RoleMappingConsts.h"

namespace qumo {

namespace RM = RoleMappingConsts;
typedef security::ILDAPRoleMappingEntity Entity;

QumoRoleMapping_ElementHandler::QumoRoleMapping_ElementHandler(const QumoRoleMappingEntityList& list)
    : m_iCurrentMappingType(Entity::UNKNOWN), m_pRoleMappingEntityList(list)
{
}

QumoRoleMapping_ElementHandler::~QumoRoleMapping_ElementHandler() {}

bool QumoRoleMapping_ElementHandler::processStartElement(const WXNString& elementName,
                                                         const WXNXMLAttributeList& attributes)
{
    if (elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_QUMOROLE)) {
        WXNString name;
        WXNString value;
        for (size_t i = 0; i < attributes.getNumberOfAttributes(); ++i) {
            attributes.getAttributeAt(i, name, value);
            if (name.equalsIgnoreCase(RM::QUMO_XML_ATTR_NAME))
                m_sCurrentRole = value;
        }
    } else if (elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_GROUPS)) {
        m_iCurrentMappingType = Entity::GROUP;
    } else if (elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_USERS)) {
        m_iCurrentMappingType = Entity::USER;
    } else if (elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_GROUP) ||
               elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_USER)) {
        m_pCurrentRoleMappingEntity = new QumoRoleMappingEntity();
    } else if (elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_NAME) ||
               elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_AUTHORITY) ||
               elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_CONFIG)) {
        m_sCurrentElementName = elementName;
    }
    return true;
}

bool QumoRoleMapping_ElementHandler::processEndElement(const WXNString& elementName,
                                                       const WXNXMLAttributeList&)
{
    if (elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_GROUP) ||
        elementName.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_USER)) {
        // The enclosing Users or Groups decides the type, not the element.
        m_pCurrentRoleMappingEntity->setQumoRole(m_sCurrentRole);
        m_pCurrentRoleMappingEntity->setMappingType(m_iCurrentMappingType);
        m_pRoleMappingEntityList->append(m_pCurrentRoleMappingEntity);
    }
    return true;
}

WXNString QumoRoleMapping_ElementHandler::getCurrentElementName()
{
    WXNString name = m_sCurrentElementName;
    m_sCurrentElementName = WXNString();
    return name;
}

void QumoRoleMapping_ElementHandler::setNameValue(const WXNString& nameValue)
{
    m_pCurrentRoleMappingEntity->setName(nameValue);
}

void QumoRoleMapping_ElementHandler::setAuthorityValue(const WXNString& authorityValue)
{
    m_pCurrentRoleMappingEntity->setAuthorityName(authorityValue);
}

void QumoRoleMapping_ElementHandler::setConfigValue(const WXNString& rConfigValue)
{
    m_pCurrentRoleMappingEntity->setConfigName(rConfigValue);
}

QumoRoleMapping_BodyHandler::QumoRoleMapping_BodyHandler(
    QumoRoleMapping_ElementHandler* elementHandler)
    : m_pElementHandler(elementHandler)
{
}

bool QumoRoleMapping_BodyHandler::processBody(const WXNString& body)
{
    const WXNString element = m_pElementHandler->getCurrentElementName();
    if (element.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_NAME))
        m_pElementHandler->setNameValue(body);
    else if (element.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_AUTHORITY))
        m_pElementHandler->setAuthorityValue(body);
    else if (element.equalsIgnoreCase(RM::QUMO_XML_ELEMENT_CONFIG))
        m_pElementHandler->setConfigValue(body);
    return true;
}

}  // namespace qumo
