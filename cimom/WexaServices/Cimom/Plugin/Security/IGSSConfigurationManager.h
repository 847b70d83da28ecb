// qumo::security::IGSSConfigurationManager: role mappings of GSS (Kerberos)
// principals.
#ifndef QUMO_SECURITY_IGSSCONFIGURATIONMANAGER_H
#define QUMO_SECURITY_IGSSCONFIGURATIONMANAGER_H

#include <set>

#include "WXNString.h"

namespace qumo {
namespace security {

class ISecurityToken;

class IGSSConfigurationManager {
public:
    typedef std::set<WXNString> RoleSet;

    virtual ~IGSSConfigurationManager() {}
    virtual void mapUser(WXNString const& username, RoleSet const& roles, ISecurityToken const& token) = 0;
    virtual void mapGroup(WXNString const& groupname, RoleSet const& roles,
                          ISecurityToken const& token) = 0;
    virtual void getUserRoles(WXNString const& username, RoleSet& roles,
                              ISecurityToken const& token) const = 0;
    virtual void getGroupRoles(WXNString const& groupname, RoleSet& roles,
                               ISecurityToken const& token) const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
