#include "KestoUserManager.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "AccountName.h"
#include "AccountSessions.h"
#include "ICertificateInfo.h"
#include "KestoAuthenticator.h"
#include "KestoCertificateRoleMappingManager.h"
#include "KestoConfigurationManager.h"
#include "KestoException.h"
#include "KestoRank.h"
#include "KestoSecurityManager.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "KestoUserManagerSupport.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"

namespace qumo {
namespace security {

const WXNString KestoUserManager::g_sNamespace = "root/vantor/qumo";
const WXNString KestoUserManager::g_sAuthType = "method";
WXNReaderWriterLock KestoUserManager::m_certLock;

using namespace usermanager;

namespace {

// Deletes a half-created user unless the creation finished.
class Finalizer {
public:
    Finalizer(const char* p_username,
              const KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService>& p_userMgmtSvc)
        : finishedOk(false), username(p_username), userMgmtSvc(p_userMgmtSvc)
    {
    }
    ~Finalizer()
    {
        if (finishedOk)
            return;
        try {
            userMgmtSvc->deleteUser(username);
        } catch (...) {
            // The first failure is the one reported.
        }
    }
    void allRight() { finishedOk = true; }

private:
    bool finishedOk;
    std::string username;
    const KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService>& userMgmtSvc;
};

KESPA::Set<KESPA::AUTHN::Identity> setOf(const KESPA::AUTHN::Identity& identity)
{
    KESPA::Set<KESPA::AUTHN::Identity> set;
    set.insert(identity);
    return set;
}

KESPA::AttributeVector allEntries()
{
    KESPA::Attribute maximum = KESPA::Attributes::createAttribute("KESPA_UAM_MAX_ENTRIES", "");
    maximum->addValue("-1");
    return KESPA::AttributeVector{maximum};
}

}  // namespace

KestoUserManager::KestoUserManager(KestoSecurityManager* pSecurityManager, ApplicationId pAppId)
    : m_pSecurityManager(pSecurityManager), m_pAppId(pAppId)
{
}

KestoUserManager::~KestoUserManager() {}

bool KestoUserManager::authorize(WXNString sResourceName, ISecurityToken const& rpToken) const
{
    return authorizeAdministration(*m_pSecurityManager, g_sNamespace, sResourceName, g_sAuthType, rpToken);
}

WXNString KestoUserManager::getUser(ISecurityToken const& rpToken) const
{
    return callerName(rpToken, kWho, "Invalid casting in KestoUserManager::getUser() ");
}

bool KestoUserManager::doesUserExist(const WXNString& rUser) const
{
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users = m_pSecurityManager->getKestoUserMgmtSvc();
    KESPA::Set<KESPA::AUTHN::Identity> identities;
    users->listUsers(allEntries(), identities);
    const std::string name = toStd(rUser);
    for (const KESPA::AUTHN::Identity& identity : identities)
        if (identity->getAccountName() == name)
            return true;
    return false;
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoUserManager::listUsers() const
{
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users = m_pSecurityManager->getKestoUserMgmtSvc();
    KESPA::Set<KESPA::AUTHN::Identity> identities;
    users->listUsers(allEntries(), identities);
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
    for (const KESPA::AUTHN::Identity& identity : identities)
        names->append(toWXN(identity->getAccountName()));
    return names;
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoUserManager::listUsers(ISecurityToken const& rpToken) const
{
    const bool allowed = authorize("ListUsers", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("List users operation failed: Access Denied for user ", caller);
    return listUsers();
}

bool KestoUserManager::doesRoleExist(const WXNString& rRoleName) const
{
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    std::vector<std::string> names;
    roles->listRoleNames(names);
    const std::string name = toStd(rRoleName);
    for (const std::string& role : names)
        if (role == name)
            return true;
    return false;
}

void KestoUserManager::createRole(const WXNString& rRole)
{
    const char* prefix = "[KestoUserManager]: Create role failed: ";
    try {
        m_pSecurityManager->getKestoRoleMgmtSvc()->createRole(toStd(rRole));
    } catch (KESPA::EXCEPTIONS::ObjectAlreadyExistsException& e) {
        ThrowException<ObjectAlreadyExistsException>(e, prefix, "QUMO");
    } catch (KESPA::EXCEPTIONS::InvalidArgumentException& e) {
        ThrowException<InvalidArgumentException>(e, prefix, "QUMO");
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        ThrowException<OperationFailedException>(e, prefix, "QUMO");
    }
}

void KestoUserManager::createUserRole(WXNString const& rRole, ISecurityToken const& rpInvokerToken)
{
    const bool allowed = authorize("CreateUserRole", rpInvokerToken);
    const WXNString caller = getUser(rpInvokerToken);
    if (!allowed)
        deny("Create user role failed: Access Denied for user ", caller);
    createRole(rRole);
    changed(named("Role", rRole) + " created", caller);
}

void KestoUserManager::createUser(const WXNString& rNewUser, const WXNString& rNewUserPassword,
                                  const WXNString& rNewUserRole, int passwordAge)
{
    const char* prefix = "Create user failed: ";
    // One creation at a time: the names looked at are those there when it
    // is made.
    std::lock_guard<std::mutex> creating(m_createLock);
    const WXNString form = AccountName::formRefusal(rNewUser);
    if (!form.isNull())
        ThrowException<InvalidArgumentException>(WXNString(prefix) + form + ".");
    const WXNString taken = AccountName::refusal(rNewUser, namesOf(listUsers()));
    if (!taken.isNull())
        ThrowException<ObjectAlreadyExistsException>(WXNString(prefix) + taken + ".");
    try {
        KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users =
            m_pSecurityManager->getKestoUserMgmtSvc();
        KESPA::UAM::User user = users->createUser(toStd(rNewUser), toStd(rNewUserPassword));
        const std::string name = toStd(rNewUser);
        Finalizer guard(name.c_str(), users);
        if (passwordAge == 0) {
            try {
                user->setAttributes(
                    KESPA::AttributeVector{KESPA::Attributes::createAttribute("KESPA_PSWD_NEVER_EXPIRE", "")});
                users->saveUser(user);
            } catch (KESPA::EXCEPTIONS::KespaException& e) {
                ThrowException<OperationFailedException>(e, "Create user failed: the password could not be set never "
                                                            "to expire: ");
            }
        } else if (passwordAge > 0) {
            ThrowException<InvalidArgumentException>(WXNString("Create user failed: ") + OwnAgeRefused);
        }
        try {
            KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
            roles->addIdentities(toStd(rNewUserRole), setOf(user->getIdentity()));
        } catch (KESPA::EXCEPTIONS::ObjectNotFoundException& e) {
            ThrowException<ObjectDoesntExistException>(e, prefix);
        } catch (KESPA::EXCEPTIONS::InvalidArgumentException& e) {
            ThrowException<InvalidArgumentException>(e, prefix);
        } catch (KESPA::EXCEPTIONS::KespaException& e) {
            ThrowException<OperationFailedException>(e, "Create user failed: the role could not be given: ");
        }
        guard.allRight();
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        translateToolkitFailure(prefix, ALREADY_EXISTS | INVALID_ARGUMENT | POLICY);
    }
}

void KestoUserManager::createUser(WXNString const& rNewUser, WXNString const& rNewUserPassword,
                                  WXNString const& rNewUserRole, ISecurityToken const& rpToken,
                                  int passwordAge)
{
    const bool allowed = authorize("CreateUser", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Create user failed: Access Denied for user ", caller);
    requireGives(rpToken, caller, rNewUserRole, "Create user failed: ");
    createUser(rNewUser, rNewUserPassword, rNewUserRole, passwordAge);
    changed(named("Account", rNewUser) + " created with " + named("the role", rNewUserRole) +
                (passwordAge == 0 ? ", its password never to expire" : ""),
            caller);
}

void KestoUserManager::deleteUser(WXNString const& rDeleteUser, ISecurityToken const& rpToken)
{
    const bool allowed = authorize("DeleteUser", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Delete user failed: Access Denied for user ", caller);
    const char* prefix = "Delete user failed: ";
    try {
        KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users =
            m_pSecurityManager->getKestoUserMgmtSvc();
        if (rDeleteUser.equalsIgnoreCase("admin"))
            ThrowException<OperationFailedException>(
                "Delete user failed: \"admin\" is the default administrator account, which is never deleted.");
        requireActsOn(rpToken, caller, rDeleteUser, prefix, "an account cannot remove itself");
        const std::string name = toStd(rDeleteUser);
        KESPA::UAM::User user = users->retrieveUser(name);
        const KESPA::Set<KESPA::AUTHN::Identity> identity = setOf(user->getIdentity());
        KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
        std::vector<std::string> held;
        roles->listRoleNames(user->getIdentity(), held);
        for (const std::string& role : held)
            roles->removeIdentities(role, identity);
        try {
            users->deleteUser(name);
        } catch (KESPA::EXCEPTIONS::KespaException& e) {
            for (const std::string& role : held)
                roles->addIdentities(role, identity);
            ThrowException<OperationFailedException>(e, prefix);
        }
    } catch (KESPA::EXCEPTIONS::ObjectNotFoundException& e) {
        ThrowException<ObjectDoesntExistException>(e, prefix);
    } catch (KESPA::EXCEPTIONS::InvalidArgumentException& e) {
        ThrowException<InvalidArgumentException>(e, prefix);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        ThrowException<OperationFailedException>(e, prefix);
    }
    changed(named("Account", rDeleteUser) + " deleted", caller);
    forgetSignIns(rDeleteUser);
}

void KestoUserManager::forgetSignIns(const WXNString& rUserId) const
{
    WXNSmrPtr<KestoConfigurationManager> configuration;
    ForceCopySmrPtr(configuration, m_pSecurityManager->getConfigurationManager());
    const WXNString key = configuration->getLocalDirectoryAuthority() + "/" + rUserId;
    WXNSmrPtr<KestoAuthenticator> authenticator;
    ForceCopySmrPtr(authenticator, m_pSecurityManager->getAuthenticator());
    authenticator->deleteAuthenticatedUserFromCache(key);
    AccountSessions::ended(rUserId);
}

void KestoUserManager::requireCurrent(ISecurityToken const& rpToken, const WXNString& caller,
                                      const char* prefix) const
{
    WXNSmrPtr<KestoAuthenticator> authenticator;
    ForceCopySmrPtr(authenticator, m_pSecurityManager->getAuthenticator());
    if (authenticator.IsNull() || !authenticator->isCurrent(rpToken))
        refuse(prefix, "the account " + SecurityChangeLog::quoted(caller) + " changed after this login: log in again");
}

void KestoUserManager::changeUserRole(WXNString const& rUserId, WXNString const& rNewUserRole,
                                      ISecurityToken const& rpToken)
{
    const bool allowed = authorize("ChangeUserRole", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Change user role failed: Access Denied for user ", caller);
    const char* prefix = "Change role failed: ";
    std::string previous;
    try {
        const KestoRank rank(*m_pSecurityManager, rpToken, caller);
        if (rank.name().equalsIgnoreCase(rUserId))
            refuse(prefix, "an account cannot change its own role");
        // Both sides, the role asked for first.
        const WXNString why = rank.whyNotChanger(
            {rNewUserRole}, doesUserExist(rUserId) ? namesOf(getUserRoles(rUserId)) : std::vector<WXNString>(), rUserId);
        if (!why.isNull())
            refuse(prefix, why);
        KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users =
            m_pSecurityManager->getKestoUserMgmtSvc();
        KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
        const std::string newRole = toStd(rNewUserRole);
        std::vector<std::string> all;
        roles->listRoleNames(all);
        bool known = false;
        for (const std::string& role : all)
            known = known || role == newRole;
        if (!known)
            throw KESPA::EXCEPTIONS::ObjectNotFoundException(
                "", newRole, "Role", -1, "", ("The role " + newRole + " does not exist").c_str(), __FILE__, __LINE__,
                "qumo::security::KestoUserManager::changeUserRole ()");
        KESPA::UAM::User user = users->retrieveUser(toStd(rUserId));
        std::vector<std::string> held;
        roles->listRoleNames(user->getIdentity(), held);
        const KESPA::Set<KESPA::AUTHN::Identity> identity = setOf(user->getIdentity());
        if (!held.empty()) {
            previous = held.front();
            roles->removeIdentities(held.front(), identity);
        }
        try {
            roles->addIdentities(newRole, identity);
        } catch (KESPA::EXCEPTIONS::KespaException&) {
            // The role given up is given back, so the user is never left
            // with fewer roles than before.
            if (!held.empty())
                roles->addIdentities(held.front(), identity);
            throw;
        }
    } catch (KESPA::EXCEPTIONS::ObjectNotFoundException& e) {
        ThrowException<ObjectDoesntExistException>(e, prefix);
    } catch (KESPA::EXCEPTIONS::InvalidArgumentException& e) {
        ThrowException<InvalidArgumentException>(e, prefix);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        ThrowException<OperationFailedException>(e, prefix);
    }
    changed(WXNString("Role of ") + named("account", rUserId) +
                (previous.empty() ? WXNString(" set to ") : " changed from " + SecurityChangeLog::quoted(toWXN(previous)) + " to ") +
                SecurityChangeLog::quoted(rNewUserRole),
            caller);
    forgetSignIns(rUserId);
}

void KestoUserManager::requireActsOn(ISecurityToken const& rpToken, const WXNString& caller,
                                     const WXNString& rUserId, const char* prefix, const char* self) const
{
    requireActsOn(KestoRank(*m_pSecurityManager, rpToken, caller), rUserId, prefix, self);
}

void KestoUserManager::requireGives(ISecurityToken const& rpToken, const WXNString& caller, const WXNString& rRole,
                                    const char* prefix) const
{
    requireGives(KestoRank(*m_pSecurityManager, rpToken, caller), rRole, prefix);
}

void KestoUserManager::requireActsOn(const KestoRank& rank, const WXNString& rUserId, const char* prefix,
                                     const char* self) const
{
    if (self != nullptr && rank.name().equalsIgnoreCase(rUserId))
        refuse(prefix, self);
    if (!doesUserExist(rUserId))
        return;
    const WXNString why = rank.whyNotHolder(namesOf(getUserRoles(rUserId)), rUserId);
    if (!why.isNull())
        refuse(prefix, why);
}

void KestoUserManager::requireGives(const KestoRank& rank, const WXNString& rRole, const char* prefix) const
{
    const WXNString why = rank.whyNotGiver(rRole);
    if (!why.isNull())
        refuse(prefix, why);
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoUserManager::getUserRoles(const WXNString& rUserId) const
{
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users = m_pSecurityManager->getKestoUserMgmtSvc();
    WXNSmrPtr<WXNValSlist<WXNString> > result(new WXNValSlist<WXNString>());
    const char* prefix = "Get user roles failed: ";
    try {
        KESPA::UAM::User user = users->retrieveUser(toStd(rUserId));
        KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
        std::vector<std::string> names;
        roles->listRoleNames(user->getIdentity(), names);
        for (const std::string& name : names)
            result->append(toWXN(name));
    } catch (KESPA::EXCEPTIONS::ObjectNotFoundException& e) {
        ThrowException<ObjectDoesntExistException>(e, prefix);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        ThrowException<OperationFailedException>(e, prefix);
    }
    return result;
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoUserManager::getUserRoles(WXNString const& rUserId,
                                                                 ISecurityToken const& rpToken) const
{
    const KestoSecurityToken* token = nullptr;
    try {
        token = &dynamic_cast<const KestoSecurityToken&>(rpToken);
    } catch (const std::bad_cast& e) {
        logFailure(kWho, WXNString("Invalid casting in KestoUserManager::getUserRoles()  ") + e.what());
        throw;
    }
    if (token->getAuthType() == KestoSecurityToken::CERT_AUTH)
        return extractRolesFromCert(rpToken);
    const std::string own =
        m_pSecurityManager->getKestoTokenSvc()->retrievePrincipal(token->getToken())->getAccountName();
    const bool self = toStd(rUserId) == own;
    const bool allowed = self || authorize("GetUserRoles", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("List user roles operation failed: Access Denied for user ", caller);
    if (self)
        requireCurrent(rpToken, caller, "List user roles operation failed: ");
    return getUserRoles(rUserId);
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoUserManager::extractRolesFromCert(ISecurityToken const& rpToken) const
{
    const KestoSecurityToken& token = dynamic_cast<const KestoSecurityToken&>(rpToken);
    return KestoCertificateRoleMappingManager::getInstance()->getQumoRoles(token.getCertToken());
}

}  // namespace security
}  // namespace qumo
