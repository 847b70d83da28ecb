// qumo::security::KestoOSLoginConfigurationManager: maps operating-system
// users and groups ("account" or "domain\account") to the server's roles.
// A mapping is the membership of the account's toolkit identity in a
// toolkit role; the toolkit's role store is the only record. An account
// holds at most one role this way.
//
// Owned by KestoSecurityManager. Thread-safety: shared by every request
// thread; changes run their checks and writes, and reads their listing,
// under one lock of the manager, so two administrators cannot both give an
// account its one role.
#ifndef QUMO_KESTO_KESTOOSLOGINCONFIGURATIONMANAGER_H
#define QUMO_KESTO_KESTOOSLOGINCONFIGURATIONMANAGER_H

#include <mutex>

#include "IOSLoginConfigurationManager.h"
#include "Kespa.h"
#include "KestoRank.h"

namespace qumo {
namespace security {

class KestoSecurityManager;

class KestoOSLoginConfigurationManager : public IOSLoginConfigurationManager {
public:
    static const WXNString g_sNamespace;  // "root/vantor/qumo"
    static const WXNString g_sAuthType;   // "method"

    explicit KestoOSLoginConfigurationManager(KestoSecurityManager* pSecurityManager);
    ~KestoOSLoginConfigurationManager() override;

    void addOSLoginRoleMapping(WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType,
                               WXNString const& rQumoRole, ISecurityToken const& rpToken) override;
    void updateOSLoginRoleMapping(WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                  WXNString const& rQumoRole, ISecurityToken const& rpToken) override;
    void deleteOSLoginRoleMapping(WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                  WXNString const& rQumoRole, ISecurityToken const& rpToken) override;
    WXNSmrPtr<WXNValSlist<WXNString> > getRoles(WXNString const& rName,
                                               ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                               ISecurityToken const& rpToken) const override;
    // OperationFailedException when the toolkit offers no OS-login authority.
    WXNString getAuthorityName() const override;

private:
    KestoOSLoginConfigurationManager(const KestoOSLoginConfigurationManager&) = delete;
    KestoOSLoginConfigurationManager& operator=(const KestoOSLoginConfigurationManager&) = delete;

    bool authorize(const WXNString& sResourceName, ISecurityToken const& rpToken) const;
    WXNString getUser(ISecurityToken const& rpToken) const;
    bool doesRoleExist(const WXNString& role) const;
    // The caller's rank, which may give the role, for the rest of the change.
    KestoRank beginChange(const char* right, const char* operation, const WXNString& role,
                          ISecurityToken const& rpToken, std::unique_lock<std::mutex>& guard);
    KESPA::RT::SmartPointer<KESPA::IAuthorityId> getOSAuthorityId() const;
    KESPA::AUTHN::Identity createIdentity(ILDAPRoleMappingEntity::RoleMappingType type,
                                          const WXNString& name) const;
    static WXNString getOSAccountName(const KESPA::AUTHN::Identity& identity);

    KestoSecurityManager* m_pSecurityManager;
    mutable std::mutex m_lock;
};

}  // namespace security
}  // namespace qumo

#endif
