// qumo::security::KestoLDAPConfigurationManager: the LDAP servers of the
// toolkit (its "LDAP" options) and the roles their users and groups hold
// (memberships of the LDAP identity in a toolkit role). Every operation
// with a caller's token checks the caller's right first and turns toolkit
// failures into the server's security exceptions, each logged first. Once
// at start-up the older role-mapping file is carried over.
//
// Owned by KestoSecurityManager. Thread-safety: keeps no state that
// changes; the toolkit serialises its stores.
#ifndef QUMO_KESTO_KESTOLDAPCONFIGURATIONMANAGER_H
#define QUMO_KESTO_KESTOLDAPCONFIGURATIONMANAGER_H

#include "ILDAPConfigurationManager.h"
#include "Kespa.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

class KestoSecurityManager;

class KestoLDAPConfigurationManager : public ILDAPConfigurationManager {
public:
    typedef KESPA::RT::SmartPointer<KESPA::APP::IApplicationId> ApplicationId;
    typedef ILDAPRoleMappingEntity::RoleMappingType RoleMappingType;
    static const WXNString g_sNamespace;  // "root/vantor/qumo"
    static const WXNString g_sAuthType;   // "method"

    KestoLDAPConfigurationManager(KestoSecurityManager* pManager, ApplicationId appId);
    ~KestoLDAPConfigurationManager() override;

    // An empty bind or client key password keeps the stored one.
    void addLDAPServer(WXNString const& rLDAPConfigName, WXNString const& rProtocol, WXNString const& rServerName,
                       int portNumber, WXNString const& rBindDn, WXNString const& rBindpassword,
                       WXNString const& rUserSearchPath, WXNString const& rGroupSearchPath,
                       WXNString const& rUserIDAttribute, WXNString const& rUserNameAttribute,
                       WXNString const& rGroupNameAttribute, WXNString const& rUserObjectClass,
                       WXNString const& rGroupObjectClass, WXNString const& rGroupMemberAttribute,
                       WXNString const& rCertificateFile, WXNString const& rClientCertificate,
                       WXNString const& rClientKeyFile, WXNString const& rClientKeyPassword, int ldapTimeout,
                       int ldapDebugLevel, ISecurityToken const& rpToken) override;
    void updateLDAPServer(WXNString const& rLDAPConfigName, WXNString const& rNewProtocol,
                          WXNString const& rNewServerName, int newPortNumber, WXNString const& rNewBindDn,
                          WXNString const& rNewBindpassword, WXNString const& rNewUserSearchPath,
                          WXNString const& rNewGroupSearchPath, WXNString const& rNewUserIDAttribute,
                          WXNString const& rNewUserNameAttribute, WXNString const& rNewGroupNameAttribute,
                          WXNString const& rNewUserObjectClass, WXNString const& rNewGroupObjectClass,
                          WXNString const& rNewGroupMemberAttribute, WXNString const& rNewCertificateFile,
                          WXNString const& rNewClientCertificate, WXNString const& rNewClientKeyFile,
                          WXNString const& rNewClientKeyPassword, int newLdapTimeout, int newLdapDebugLevel,
                          ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPServer> > > listLDAPServers(ISecurityToken const& rpToken) const override;
    void deleteLDAPServer(WXNString const& rLDAPConfigName, ISecurityToken const& rpToken) override;

    unsigned int addLDAPRoleMapping(WXNString const& rLDAPConfigName, RoleMappingType roleMappingType,
                                    WXNString const& rName, WXNString const& rMappedQumoRole,
                                    ISecurityToken const& rpToken) override;
    // Withdrawn: always OperationFailedException.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ILDAPRoleMappingEntity> > > listLDAPRoleMapping(
        ISecurityToken const& rpToken) const override;
    // The caller's own roles; the text is not used.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > listLDAPRoleMapping(ISecurityToken const& rpToken,
                                                                             WXNString text) const override;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > listLDAPRoleMapping(
        WXNString const& rLDAPConfigName, RoleMappingType const& rType, WXNString const& rName,
        ISecurityToken const& rpToken) const override;
    // The identifier names no configuration: its decimal text is handed on
    // as the configuration name.
    void updateLDAPRoleMapping(unsigned int roleMappingID, WXNString const& rLDAPConfigName, RoleMappingType type,
                               WXNString const& rName, WXNString const& rMappedQumoRole,
                               ISecurityToken const& rpToken) override;
    void updateLDAPRoleMapping(WXNString const& rLDAPConfigName, RoleMappingType type, WXNString const& rName,
                               WXNString const& rMappedQumoRole, ISecurityToken const& rpToken) override;
    // Withdrawn: always OperationFailedException.
    void deleteLDAPRoleMapping(unsigned int roleMappingID, ISecurityToken const& rpToken) override;
    void deleteLDAPRoleMapping(WXNString const& rLDAPConfigName, RoleMappingType type, WXNString const& rName,
                               WXNString const& rMappedQumoRole, ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(WXNString const& rLDAPConfigName,
                                                ISecurityToken const& rpToken) const override;
    WXNSmrPtr<WXNValSlist<WXNString> > listGroups(WXNString const& rLDAPConfigName,
                                                 ISecurityToken const& rpToken) const override;

    // No right is checked and no success is logged.
    void addLDAPRoleMapping(WXNString const& rLDAPConfigName, RoleMappingType roleMappingType,
                            WXNString const& rName, WXNString const& rMappedQumoRole);
    // Writes the values into the options; nothing is saved.
    void updateLDAPServer(KESPA::RT::SmartPointer<KESPA::OPTION::IOptions>& options, WXNString const& rProtocol,
                          WXNString const& rServerName, int portNumber, WXNString const& rBindDn,
                          WXNString const& rBindpassword, WXNString const& rUserSearchPath,
                          WXNString const& rGroupSearchPath, WXNString const& rUserIDAttribute,
                          WXNString const& rUserNameAttribute, WXNString const& rGroupNameAttribute,
                          WXNString const& rUserObjectClass, WXNString const& rGroupObjectClass,
                          WXNString const& rGroupMemberAttribute, WXNString const& rCertificateFile,
                          WXNString const& rClientCertificate, WXNString const& rClientKeyFile,
                          WXNString const& rClientKeyPassword, int ldapTimeout, int ldapDebugLevel);
    KESPA::RT::SmartPointer<KESPA::AUTHN::IIdentity> getIdentity(WXNString const& rLDAPConfigName,
                                                                WXNString const& rName,
                                                                RoleMappingType const& rType) const;
    WXNString getRoleMappingTypeString(RoleMappingType type) const;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaSecurityRole> > > getRolesList(
        WXNSmrPtr<WXNValSlist<WXNString> > roles) const;

    // Carries the older role-mapping file over into the toolkit; never
    // throws.
    void upgradeRoleMapping();
    bool upgradeIsNeeded(const WXNString& filename, const WXNString& filenameBkp) const;
    void handleOldRoleMappingFile(const bool& no_errors, const WXNString& filename, const WXNString& filenameBkp) const;
    void logUpgradeRoleMappingException(const WXNString& errorMessage, const WXNString& oldRoleMapping) const;
    void postRecord(const int& severity, const WXNString& text) const;

private:
    KestoLDAPConfigurationManager(const KestoLDAPConfigurationManager&) = delete;
    KestoLDAPConfigurationManager& operator=(const KestoLDAPConfigurationManager&) = delete;

    bool authorize(WXNString sResourceName, ISecurityToken const& rpToken) const;
    WXNString getUser(ISecurityToken const& rpToken) const;
    // The access check: raises AccessDeniedException with the label's text.
    WXNString check(const char* resource, const char* label, ISecurityToken const& rpToken) const;
    void findAuthority(WXNString const& rLDAPConfigName) const;
    WXNSmrPtr<WXNValSlist<WXNString> > listAccounts(WXNString const& rLDAPConfigName, bool groups) const;

    KestoSecurityManager* m_pSecurityManager;
    ApplicationId m_appId;
};

}  // namespace security
}  // namespace qumo

#endif
