// qumo::security::KestoGSSConfigurationManager: the roles of GSS user and
// group names (lower-cased, so letter case never tells two apart), kept as
// memberships of identities of the fixed toolkit authority "GSS"; an
// account may hold any number of roles, written as whole sets. Also
// decides the authorization of GSS callers (isAuthorized). Toolkit
// failures are logged, never raised.
//
// Owned by KestoSecurityManager. Thread-safety: shared by every request
// thread; reads and writes run under one lock of the manager, so
// concurrent writes of one account end in one of the sets written and no
// read sees a write half done.
#ifndef QUMO_KESTO_KESTOGSSCONFIGURATIONMANAGER_H
#define QUMO_KESTO_KESTOGSSCONFIGURATIONMANAGER_H

#include <mutex>
#include <set>
#include <vector>

#include "IGSSConfigurationManager.h"
#include "Kespa.h"

namespace qumo {
namespace security {

class KestoSecurityManager;

class KestoGSSConfigurationManager : public IGSSConfigurationManager {
public:
    explicit KestoGSSConfigurationManager(KestoSecurityManager* pSecurityManager);
    ~KestoGSSConfigurationManager() override;

    void mapUser(WXNString const& username, RoleSet const& roles, ISecurityToken const& token) override;
    void mapGroup(WXNString const& groupname, RoleSet const& roles, ISecurityToken const& token) override;
    void getUserRoles(WXNString const& username, RoleSet& roles, ISecurityToken const& token) const override;
    void getGroupRoles(WXNString const& groupname, RoleSet& roles, ISecurityToken const& token) const override;

    bool isAuthorized(WXNString const& username, std::set<WXNString> const& groupnames,
                      WXNString const& resourceName, WXNString const& resourceType) const;
    // The roles of the user's and its groups' names, each once; a toolkit
    // failure is logged and leaves out what it would have read.
    std::vector<WXNString> rolesOf(WXNString const& username, std::set<WXNString> const& groupnames) const;

private:
    KestoGSSConfigurationManager(const KestoGSSConfigurationManager&) = delete;
    KestoGSSConfigurationManager& operator=(const KestoGSSConfigurationManager&) = delete;

    void authorize(const WXNString& nameSpace, const WXNString& resource, const WXNString& resourceType,
                   ISecurityToken const& token) const;
    void getRoles(const KESPA::AUTHN::Identity& identity, RoleSet& roles) const;
    // Refuses (AccessDeniedException, its message beginning with operation)
    // a set whose change gives or takes a role the caller does not hold.
    void updateRoles(const KESPA::AUTHN::Identity& identity, RoleSet const& roles, const char* operation,
                     ISecurityToken const& token);

    KestoSecurityManager* secMgr;
    mutable std::mutex m_lock;
};

}  // namespace security
}  // namespace qumo

#endif
