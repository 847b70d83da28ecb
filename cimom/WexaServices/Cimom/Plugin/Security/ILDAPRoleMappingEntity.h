// qumo::security::ILDAPRoleMappingEntity: one mapping of an LDAP user or
// group to a role of this server.
#ifndef QUMO_SECURITY_ILDAPROLEMAPPINGENTITY_H
#define QUMO_SECURITY_ILDAPROLEMAPPINGENTITY_H

#include "WXNString.h"

namespace qumo {
namespace security {

class ILDAPRoleMappingEntity {
public:
    enum RoleMappingType { GROUP = 0, USER = 1, UNKNOWN = 2 };

    virtual ~ILDAPRoleMappingEntity() {}
    virtual void getConfigName(WXNString& rConfigName) const = 0;
    virtual void getAuthorityName(WXNString& rAuthorityName) const = 0;
    virtual void getName(WXNString& rName) const = 0;
    virtual RoleMappingType getMappingType() const = 0;
    virtual void getQumoRole(WXNString& rQumoRole) const = 0;
    virtual unsigned int getIdentifier() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
