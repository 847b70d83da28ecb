// qumo::LegacyConfigurationManager: the LDAP configuration of the legacy
// security plug-in, which keeps no LDAP settings of its own. Adding an
// LDAP server or an LDAP role mapping is forwarded, as an extrinsic method
// call made in process, to the provider registered as
// "CommonAuthenticationProvider"; every listing answers a null list (test
// with IsNull) and every update or delete does nothing.
//
// Owned by LegacySecurityManager. Thread-safety: no state beyond the owner
// pointer; each call builds its own request and provider transaction.
#ifndef QUMO_LEGACY_LEGACYCONFIGURATIONMANAGER_H
#define QUMO_LEGACY_LEGACYCONFIGURATIONMANAGER_H

#include "ILDAPConfigurationManager.h"
#include "WXNSmrPtr.h"

class IWexaObject;

namespace qumo {

class LegacySecurityManager;

class LegacyConfigurationManager : public security::ILDAPConfigurationManager {
public:
    static const char* const PROVIDER_NAME;  // "CommonAuthenticationProvider"

    explicit LegacyConfigurationManager(LegacySecurityManager* pSecurityManager);
    ~LegacyConfigurationManager() override;

    // Invokes "AddExternalLDAPServer"; the configuration name and the three
    // client-certificate arguments are not passed on.
    void addLDAPServer(WXNString const& rLDAPConfigName, WXNString const& rProtocol,
                       WXNString const& rServerName, int portNumber, WXNString const& rBindDn,
                       WXNString const& rBindpassword, WXNString const& rUserSearchPath,
                       WXNString const& rGroupSearchPath, WXNString const& rUserIDAttribute,
                       WXNString const& rUserNameAttribute, WXNString const& rGroupNameAttribute,
                       WXNString const& rUserObjectClass, WXNString const& rGroupObjectClass,
                       WXNString const& rGroupMemberAttribute, WXNString const& rServerCertFile,
                       WXNString const& rClientCertificate, WXNString const& rClientKeyFile,
                       WXNString const& rClientKeyPassword, int ldapTimeout, int ldapDebugLevel,
                       security::ISecurityToken const& rpToken) override;
    void updateLDAPServer(WXNString const& rLDAPConfigName, WXNString const& rProtocol,
                          WXNString const& rServerName, int portNumber, WXNString const& rBindDn,
                          WXNString const& rBindpassword, WXNString const& rUserSearchPath,
                          WXNString const& rGroupSearchPath, WXNString const& rUserIDAttribute,
                          WXNString const& rUserNameAttribute,
                          WXNString const& rGroupNameAttribute,
                          WXNString const& rUserObjectClass, WXNString const& rGroupObjectClass,
                          WXNString const& rGroupMemberAttribute,
                          WXNString const& rServerCertFile, WXNString const& rClientCertificate,
                          WXNString const& rClientKeyFile, WXNString const& rClientKeyPassword,
                          int ldapTimeout, int ldapDebugLevel,
                          security::ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPServer> > > listLDAPServers(
        security::ISecurityToken const& rpToken) const override;
    void deleteLDAPServer(WXNString const& rLDAPConfigName,
                          security::ISecurityToken const& rpToken) override;
    // Invokes "AddRoleMappingEntity"; always 0 (no identifier comes back).
    unsigned int addLDAPRoleMapping(WXNString const& rAuthority,
                                    security::ILDAPRoleMappingEntity::RoleMappingType roleMappingType,
                                    WXNString const& rName, WXNString const& rMappedQumoRole,
                                    security::ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPRoleMappingEntity> > > listLDAPRoleMapping(
        security::ISecurityToken const& rpToken) const override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > listLDAPRoleMapping(
        security::ISecurityToken const& rpToken, WXNString text) const override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > listLDAPRoleMapping(
        WXNString const& rLDAPConfigName,
        security::ILDAPRoleMappingEntity::RoleMappingType const& rType, WXNString const& rName,
        security::ISecurityToken const& rpToken) const override;
    void updateLDAPRoleMapping(unsigned int roleMappingID, WXNString const& rLDAPConfigName,
                               security::ILDAPRoleMappingEntity::RoleMappingType type,
                               WXNString const& rName, WXNString const& rMappedQumoRole,
                               security::ISecurityToken const& rpToken) override;
    void updateLDAPRoleMapping(WXNString const& rLDAPConfigName,
                               security::ILDAPRoleMappingEntity::RoleMappingType type,
                               WXNString const& rName, WXNString const& rMappedQumoRole,
                               security::ISecurityToken const& rpToken) override;
    void deleteLDAPRoleMapping(unsigned int roleMappingID,
                               security::ISecurityToken const& rpToken) override;
    void deleteLDAPRoleMapping(WXNString const& rLDAPConfigName,
                               security::ILDAPRoleMappingEntity::RoleMappingType type,
                               WXNString const& rName, WXNString const& rMappedQumoRole,
                               security::ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(WXNString const& rLDAPConfigName,
                                                security::ISecurityToken const& rpToken) const override;
    WXNSmrPtr<WXNValSlist<WXNString> > listGroups(
        WXNString const& rLDAPConfigName, security::ISecurityToken const& rpToken) const override;

private:
    LegacyConfigurationManager(const LegacyConfigurationManager&);
    LegacyConfigurationManager& operator=(const LegacyConfigurationManager&);

    // Appends "why" to rReason and sets rLocation and rErrorCode; a missing
    // part raises the shared pointer's null-pointer exception.
    void getInvocationErrorParams(WXNSmrPtr<IWexaObject> const& rObject, WXNString& rReason,
                                  WXNString& rLocation, WXNString& rErrorCode) const;

    LegacySecurityManager* m_pSecurityManager;
};

}  // namespace qumo

#endif
