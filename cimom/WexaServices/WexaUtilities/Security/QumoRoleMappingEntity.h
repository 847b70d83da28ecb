// qumo::QumoRoleMappingEntity: one entry of the LDAP role-mapping file: the
// user or group of this name, of this LDAP authority and configuration,
// holds this server role. Every construction takes the next identifier of
// the process (atomic counter, never reused, not stored in the file).
//
// Held through WXNSmrPtr and shared by the manager's list and its callers;
// not synchronised: a change must not run beside any other use of the
// entity. The identifier counter may be used from any thread.
#ifndef QUMO_QUMOROLEMAPPINGENTITY_H
#define QUMO_QUMOROLEMAPPINGENTITY_H

#include <atomic>
#include <cstdint>

#include "ILDAPRoleMappingEntity.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class QumoRoleMappingEntity : public security::ILDAPRoleMappingEntity {
public:
    // Empty texts, type UNKNOWN.
    QumoRoleMappingEntity();
    QumoRoleMappingEntity(const WXNString& rLDAPConfigName, const WXNString& rLDAPAuthorityName,
                          RoleMappingType type, const WXNString& rName,
                          const WXNString& rQumoRole);
    ~QumoRoleMappingEntity() override;

    void getConfigName(WXNString& rConfigName) const override { rConfigName = m_sConfigName; }
    void getAuthorityName(WXNString& rAuthorityName) const override
    {
        rAuthorityName = m_sAuthorityName;
    }
    void getName(WXNString& rName) const override { rName = m_sName; }
    RoleMappingType getMappingType() const override { return m_iMappingType; }
    void getQumoRole(WXNString& rQumoRole) const override { rQumoRole = m_sQumoRole; }
    unsigned int getIdentifier() const override { return m_iIdentifier; }

    void setName(const WXNString& rName) { m_sName = rName; }
    void setConfigName(const WXNString& rConfigName) { m_sConfigName = rConfigName; }
    void setAuthorityName(const WXNString& rAuthorityName) { m_sAuthorityName = rAuthorityName; }
    void setQumoRole(const WXNString& rQumoRole) { m_sQumoRole = rQumoRole; }
    void setMappingType(RoleMappingType type) { m_iMappingType = type; }

    // Names, configuration and authority names exactly, the types, and the
    // roles without regard to letter case; identifiers are not compared.
    bool operator==(const QumoRoleMappingEntity& rEntity) const;

    // The entry as the mapping file holds it, inside "<User>" or "<Group>"
    // by its type; an UNKNOWN entry gives the inner lines alone. Values are
    // escaped for XML.
    WXNString convertToXML() const;

private:
    static std::atomic<uint32_t> g_cCount;

    WXNString m_sName;
    WXNString m_sConfigName;
    WXNString m_sAuthorityName;
    RoleMappingType m_iMappingType;
    WXNString m_sQumoRole;
    uint32_t m_iIdentifier;
};

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<QumoRoleMappingEntity> > > QumoRoleMappingEntityList;

}  // namespace qumo

#endif
