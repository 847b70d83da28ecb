// qumo::security::IOSLoginConfigurationManager: role mappings of
// operating-system users and groups.
#ifndef QUMO_SECURITY_IOSLOGINCONFIGURATIONMANAGER_H
#define QUMO_SECURITY_IOSLOGINCONFIGURATIONMANAGER_H

#include "ILDAPRoleMappingEntity.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

class ISecurityToken;

class IOSLoginConfigurationManager {
public:
    virtual ~IOSLoginConfigurationManager() {}
    virtual void addOSLoginRoleMapping(WXNString const& rName,
                                       ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                       WXNString const& rQumoRole, ISecurityToken const& rpToken) = 0;
    virtual void updateOSLoginRoleMapping(WXNString const& rName,
                                          ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                          WXNString const& rQumoRole,
                                          ISecurityToken const& rpToken) = 0;
    virtual void deleteOSLoginRoleMapping(WXNString const& rName,
                                          ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                          WXNString const& rQumoRole,
                                          ISecurityToken const& rpToken) = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getRoles(
        WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType,
        ISecurityToken const& rpToken) const = 0;
    virtual WXNString getAuthorityName() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
