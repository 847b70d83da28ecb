#include "QumoRoleMappingEntity.h"

#include "RoleMappingConsts.h"
#include "Serialize.h"

namespace qumo {

namespace RM = RoleMappingConsts;

std::atomic<uint32_t> QumoRoleMappingEntity::g_cCount(0);

QumoRoleMappingEntity::QumoRoleMappingEntity()
    : m_iMappingType(UNKNOWN), m_iIdentifier(g_cCount.fetch_add(1))
{
}

QumoRoleMappingEntity::QumoRoleMappingEntity(const WXNString& rLDAPConfigName,
                                             const WXNString& rLDAPAuthorityName,
                                             RoleMappingType type, const WXNString& rName,
                                             const WXNString& rQumoRole)
    : m_sName(rName),
      m_sConfigName(rLDAPConfigName),
      m_sAuthorityName(rLDAPAuthorityName),
      m_iMappingType(type),
      m_sQumoRole(rQumoRole),
      m_iIdentifier(g_cCount.fetch_add(1))
{
}

QumoRoleMappingEntity::~QumoRoleMappingEntity() {}

bool QumoRoleMappingEntity::operator==(const QumoRoleMappingEntity& rEntity) const
{
    return m_sName == rEntity.m_sName && m_sConfigName == rEntity.m_sConfigName &&
           m_sAuthorityName == rEntity.m_sAuthorityName &&
           m_iMappingType == rEntity.m_iMappingType &&
           m_sQumoRole.equalsIgnoreCase(rEntity.m_sQumoRole);
}

WXNString QumoRoleMappingEntity::convertToXML() const
{
    WXNString xml;
    if (m_iMappingType == GROUP)
        xml += RM::QUMO_XML_RM_GROUP_OPEN_TAG + RM::QUMO_NEWLINE;
    else if (m_iMappingType == USER)
        xml += RM::QUMO_XML_RM_USER_OPEN_TAG + RM::QUMO_NEWLINE;
    xml += RM::QUMO_XML_NAME_OPEN_TAG;
    xml += serial::Serialize::escapeElement(m_sName);
    xml += RM::QUMO_XML_NAME_ENG_TAG;
    xml += RM::QUMO_NEWLINE;
    xml += RM::QUMO_XML_CONFIG_OPEN_TAG;
    xml += serial::Serialize::escapeElement(m_sConfigName);
    xml += RM::QUMO_XML_CONFIG_END_TAG;
    xml += RM::QUMO_XML_AUTHORITY_OPEN_TAG;
    xml += serial::Serialize::escapeElement(m_sAuthorityName);
    xml += RM::QUMO_XML_AUTHORITY_END_TAG;
    xml += RM::QUMO_NEWLINE;
    if (m_iMappingType == GROUP)
        xml += RM::QUMO_XML_RM_GROUP_END_TAG + RM::QUMO_NEWLINE;
    else if (m_iMappingType == USER)
        xml += RM::QUMO_XML_RM_USER_END_TAG + RM::QUMO_NEWLINE;
    return xml;
}

}  // namespace qumo
