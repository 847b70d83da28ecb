// qumo::security::ILDAPConfigurationManager: administration of LDAP servers
// and of the role mappings of their users and groups. rpToken is the token
// of the caller; failures throw a SecurityException.
#ifndef QUMO_SECURITY_ILDAPCONFIGURATIONMANAGER_H
#define QUMO_SECURITY_ILDAPCONFIGURATIONMANAGER_H

#include "ILDAPRoleMappingEntity.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WexaSecurityRole;

namespace qumo {
namespace security {

class ILDAPServer;
class ISecurityToken;

class ILDAPConfigurationManager {
public:
    virtual ~ILDAPConfigurationManager() {}

    virtual void addLDAPServer(
        WXNString const& rLDAPConfigName, WXNString const& rProtocol, WXNString const& rServerName,
        int portNumber, WXNString const& rBindDn, WXNString const& rBindpassword,
        WXNString const& rUserSearchPath, WXNString const& rGroupSearchPath,
        WXNString const& rUserIDAttribute, WXNString const& rUserNameAttribute,
        WXNString const& rGroupNameAttribute, WXNString const& rUserObjectClass,
        WXNString const& rGroupObjectClass, WXNString const& rGroupMemberAttribute,
        WXNString const& rCertificateFile, WXNString const& rClientCertificate,
        WXNString const& rClientKeyFile, WXNString const& rClientKeyPassword, int ldapTimeout,
        int ldapDebugLevel, ISecurityToken const& rpToken) = 0;
    // The server named by rLDAPConfigName.
    virtual void updateLDAPServer(
        WXNString const& rLDAPConfigName, WXNString const& rProtocol, WXNString const& rServerName,
        int portNumber, WXNString const& rBindDn, WXNString const& rBindpassword,
        WXNString const& rUserSearchPath, WXNString const& rGroupSearchPath,
        WXNString const& rUserIDAttribute, WXNString const& rUserNameAttribute,
        WXNString const& rGroupNameAttribute, WXNString const& rUserObjectClass,
        WXNString const& rGroupObjectClass, WXNString const& rGroupMemberAttribute,
        WXNString const& rCertificateFile, WXNString const& rClientCertificate,
        WXNString const& rClientKeyFile, WXNString const& rClientKeyPassword, int ldapTimeout,
        int ldapDebugLevel, ISecurityToken const& rpToken) = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > listLDAPServers(
        ISecurityToken const& rpToken) const = 0;
    virtual void deleteLDAPServer(WXNString const& rLDAPConfigName, ISecurityToken const& rpToken) = 0;
    // The new mapping's identifier.
    virtual unsigned int addLDAPRoleMapping(WXNString const& rLDAPConfigName,
                                            ILDAPRoleMappingEntity::RoleMappingType roleMappingType,
                                            WXNString const& rName, WXNString const& rMappedQumoRole,
                                            ISecurityToken const& rpToken) = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPRoleMappingEntity> > > listLDAPRoleMapping(
        ISecurityToken const& rpToken) const = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > listLDAPRoleMapping(
        ISecurityToken const& rpToken, WXNString text) const = 0;
    // The roles mapped to that user or group.
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > listLDAPRoleMapping(
        WXNString const& rLDAPConfigName, ILDAPRoleMappingEntity::RoleMappingType const& rType,
        WXNString const& rName, ISecurityToken const& rpToken) const = 0;
    virtual void updateLDAPRoleMapping(unsigned int roleMappingID, WXNString const& rLDAPConfigName,
                                       ILDAPRoleMappingEntity::RoleMappingType type,
                                       WXNString const& rName, WXNString const& rMappedQumoRole,
                                       ISecurityToken const& rpToken) = 0;
    virtual void updateLDAPRoleMapping(WXNString const& rLDAPConfigName,
                                       ILDAPRoleMappingEntity::RoleMappingType type,
                                       WXNString const& rName, WXNString const& rMappedQumoRole,
                                       ISecurityToken const& rpToken) = 0;
    virtual void deleteLDAPRoleMapping(unsigned int roleMappingID, ISecurityToken const& rpToken) = 0;
    virtual void deleteLDAPRoleMapping(WXNString const& rLDAPConfigName,
                                       ILDAPRoleMappingEntity::RoleMappingType type,
                                       WXNString const& rName, WXNString const& rMappedQumoRole,
                                       ISecurityToken const& rpToken) = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > listUsers(WXNString const& rLDAPConfigName,
                                                        ISecurityToken const& rpToken) const = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > listGroups(WXNString const& rLDAPConfigName,
                                                         ISecurityToken const& rpToken) const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
