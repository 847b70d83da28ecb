#include "KestoOSLoginConfigurationManager.h"

#include <string>
#include <vector>

#include "KestoException.h"
#include "KestoRank.h"
#include "KestoSecurityManager.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "SecurityException.h"

namespace qumo {
namespace security {

const WXNString KestoOSLoginConfigurationManager::g_sNamespace = "root/vantor/qumo";
const WXNString KestoOSLoginConfigurationManager::g_sAuthType = "method";

namespace {

const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoOSLoginConfigurationManager";
const char kWho[] = "KestoOSLoginConfigurationManager";
const char kAuthorityType[] = "OSLogin";

void log(const WXNString& text, WexaTraceLog::Severity severity)
{
    QumoSecurityHelper::log(kWho, text, severity, WexaTraceLog::WEXA_DEBUG_LOW);
}

template <class T>
[[noreturn]] void report(const WXNString& text, WexaTraceLog::Severity severity = WexaTraceLog::WEXA_WARNING)
{
    log(text, severity);
    throw T(kWhere, kWho, text);
}

WXNString quoted(const WXNString& text)
{
    return WXNString("\"") + text + "\"";
}

// An OS account or group as a change line names it.
WXNString mapped(ILDAPRoleMappingEntity::RoleMappingType type, const WXNString& name)
{
    return WXNString(type == ILDAPRoleMappingEntity::GROUP ? "OS-login group " : "OS-login user ") +
           SecurityChangeLog::quoted(name);
}

[[noreturn]] void deny(const char* operation, const WXNString& user)
{
    report<AccessDeniedException>(WXNString(operation) + " failed: Access denied for user " + quoted(user) +
                                  " to perform this operation.");
}

// Refuses the change with why, unless why is empty.
void requireRank(const char* operation, const WXNString& why)
{
    if (!why.isNull())
        report<AccessDeniedException>(WXNString(operation) + " failed: Access Denied: " + why);
}

// The toolkit's failures of a change: a missing entity, or any other.
[[noreturn]] void changeFailed(KESPA::EXCEPTIONS::KespaException& e)
{
    if (dynamic_cast<KESPA::EXCEPTIONS::ObjectNotFoundException*>(&e) != nullptr)
        report<OperationFailedException>(WXNString("Map OSLogin Role failed: ") + KestoException::inWords(e),
                                         WexaTraceLog::WEXA_TRACE);
    report<OperationFailedException>(WXNString("Map OSLogin Role failed: ") + KestoException::inWords(e));
}

KESPA::Set<KESPA::AUTHN::Identity> only(const KESPA::AUTHN::Identity& identity)
{
    KESPA::Set<KESPA::AUTHN::Identity> set;
    set.insert(identity);
    return set;
}

}  // namespace

KestoOSLoginConfigurationManager::KestoOSLoginConfigurationManager(KestoSecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager)
{
}

KestoOSLoginConfigurationManager::~KestoOSLoginConfigurationManager() {}

bool KestoOSLoginConfigurationManager::authorize(const WXNString& sResourceName,
                                                 ISecurityToken const& rpToken) const
{
    return authorizeAdministration(*m_pSecurityManager, g_sNamespace, sResourceName, g_sAuthType, rpToken);
}

WXNString KestoOSLoginConfigurationManager::getUser(ISecurityToken const& rpToken) const
{
    return callerName(rpToken, kWho, "Invalid casting in KestoOSLoginConfigurationManager::getUser() ");
}

bool KestoOSLoginConfigurationManager::doesRoleExist(const WXNString& role) const
{
    std::vector<std::string> names;
    m_pSecurityManager->getKestoRoleMgmtSvc()->listRoleNames(names);
    const std::string wanted = toStd(role);
    for (const std::string& name : names)
        if (name == wanted)
            return true;
    return false;
}

KESPA::RT::SmartPointer<KESPA::IAuthorityId> KestoOSLoginConfigurationManager::getOSAuthorityId() const
{
    const KESPA::Vector<KESPA::RT::SmartPointer<KESPA::IAuthorityId> > authorities =
        m_pSecurityManager->getKestoAuthSvc()->listAuthorities(KESPA::AttributeVector());
    for (const KESPA::RT::SmartPointer<KESPA::IAuthorityId>& authority : authorities)
        if (toWXN(authority->getAuthorityType()).equalsIgnoreCase(kAuthorityType))
            return authority;
    report<OperationFailedException>(
        "No OS-login authority is configured: the machine's accounts sign in through the PAM service that the "
        "setting KestoOSLoginPAMService names (\"qumo\" when it is not set), and that service is not installed "
        "(no file of its name in /etc/pam.d).");
}

KESPA::AUTHN::Identity KestoOSLoginConfigurationManager::createIdentity(
    ILDAPRoleMappingEntity::RoleMappingType type, const WXNString& name) const
{
    KESPA::AUTHN::IAccountId::Kind kind;
    if (type == ILDAPRoleMappingEntity::USER)
        kind = KESPA::AUTHN::IAccountId::USER;
    else if (type == ILDAPRoleMappingEntity::GROUP)
        kind = KESPA::AUTHN::IAccountId::GROUP;
    else
        report<InvalidArgumentException>(WXNString("Invalid account type: ") +
                                         WXNString(std::to_string(static_cast<int>(type)).c_str()));
    WXNString account, domain;
    QumoSecurityHelper::getInstance()->getUserNameAndDomain(name, account, domain);
    const KESPA::RT::SmartPointer<KESPA::IAuthorityId> authority =
        domain.isNull() || domain.length() == 0 ? getOSAuthorityId()
                                                : KESPA::createAuthorityId(toStd(domain), kAuthorityType);
    return KESPA::createIdentity(authority, KESPA::AUTHN::createAccountId(toStd(account), kind));
}

WXNString KestoOSLoginConfigurationManager::getOSAccountName(const KESPA::AUTHN::Identity& identity)
{
    return toWXN(identity->getAccountName() + "@" + identity->getAuthorityName() + ":" +
                 identity->getAuthorityType());
}

// The right is asked before the lock is taken; the role is looked up under
// it, so that the change sees the roles its checks saw.
KestoRank KestoOSLoginConfigurationManager::beginChange(const char* right, const char* operation,
                                                        const WXNString& role, ISecurityToken const& rpToken,
                                                        std::unique_lock<std::mutex>& guard)
{
    const bool allowed = authorize(right, rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny(operation, caller);
    guard.lock();
    if (!doesRoleExist(role))
        report<OperationFailedException>(WXNString(operation) + " failed: Cannot find " + quoted(role) +
                                         " role.");
    KestoRank rank(*m_pSecurityManager, rpToken, caller);
    requireRank(operation, rank.whyNotGiver(role));
    return rank;
}

void KestoOSLoginConfigurationManager::addOSLoginRoleMapping(WXNString const& rName,
                                                             ILDAPRoleMappingEntity::RoleMappingType const& rType,
                                                             WXNString const& rQumoRole,
                                                             ISecurityToken const& rpToken)
{
    std::unique_lock<std::mutex> guard(m_lock, std::defer_lock);
    const KestoRank rank = beginChange("AddOSLoginRoleMapping", "Add OSLogin Role Mapping", rQumoRole, rpToken, guard);
    const WXNString& caller = rank.name();
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    try {
        const KESPA::AUTHN::Identity identity = createIdentity(rType, rName);
        std::vector<std::string> held;
        roles->listRoleNames(identity, held);
        if (!held.empty())
            report<ObjectAlreadyExistsException>(WXNString("Add OSLogin Role Mapping failed: Role ") +
                                                 quoted(toWXN(held.front())) + " already associated to account " +
                                                 getOSAccountName(identity));
        if (roles->checkRole(identity, toStd(rQumoRole)))
            report<ObjectAlreadyExistsException>(WXNString("Add OSLogin Role Mapping failed: Role ") +
                                                 quoted(rQumoRole) + " already associated to account " +
                                                 getOSAccountName(identity));
        roles->addIdentities(toStd(rQumoRole), only(identity));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        changeFailed(e);
    }
    SecurityChangeLog::record(mapped(rType, rName) + " mapped to the role " + SecurityChangeLog::quoted(rQumoRole),
                              caller);
}

void KestoOSLoginConfigurationManager::updateOSLoginRoleMapping(
    WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType, WXNString const& rQumoRole,
    ISecurityToken const& rpToken)
{
    std::unique_lock<std::mutex> guard(m_lock, std::defer_lock);
    const KestoRank rank = beginChange("UpdateOSLoginRoleMapping", "Update OSLogin Role Mapping", rQumoRole, rpToken, guard);
    const WXNString& caller = rank.name();
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    std::string previous;
    try {
        const KESPA::AUTHN::Identity identity = createIdentity(rType, rName);
        std::vector<std::string> held;
        roles->listRoleNames(identity, held);
        if (held.empty())
            report<ObjectDoesntExistException>(WXNString("Update OSLogin Role Mapping failed: No roles exist for user ") +
                                               getOSAccountName(identity));
        const std::string old = held.front();
        previous = old;
        requireRank("Update OSLogin Role Mapping", rank.whyNotHolder({toWXN(old)}, getOSAccountName(identity)));
        if (toWXN(old).equalsIgnoreCase(rQumoRole))
            report<ObjectAlreadyExistsException>(WXNString("Update OSLogin Role Mapping failed: Role ") +
                                                 quoted(rQumoRole) + " already associated to account " +
                                                 getOSAccountName(identity));
        roles->removeIdentities(old, only(identity));
        try {
            roles->addIdentities(toStd(rQumoRole), only(identity));
        } catch (KESPA::EXCEPTIONS::KespaException&) {
            // The account keeps the role it had.
            try {
                roles->addIdentities(old, only(identity));
            } catch (KESPA::EXCEPTIONS::KespaException& again) {
                log(KestoException::getMessage(again), WexaTraceLog::WEXA_WARNING);
            }
            throw;
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        changeFailed(e);
    }
    SecurityChangeLog::record(mapped(rType, rName) + " mapped to the role " + SecurityChangeLog::quoted(rQumoRole) +
                                  " instead of " + SecurityChangeLog::quoted(toWXN(previous)),
                              caller);
}

void KestoOSLoginConfigurationManager::deleteOSLoginRoleMapping(
    WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType, WXNString const& rQumoRole,
    ISecurityToken const& rpToken)
{
    std::unique_lock<std::mutex> guard(m_lock, std::defer_lock);
    const KestoRank rank = beginChange("DeleteOSLoginRoleMapping", "Delete OSLogin Role Mapping", rQumoRole, rpToken, guard);
    const WXNString& caller = rank.name();
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
    try {
        const KESPA::AUTHN::Identity identity = createIdentity(rType, rName);
        if (!roles->checkRole(identity, toStd(rQumoRole)))
            report<ObjectDoesntExistException>(WXNString("Delete OSLogin Role Mapping failed: Role ") +
                                               quoted(rQumoRole) + " is not associated to account " +
                                               getOSAccountName(identity));
        roles->removeIdentities(toStd(rQumoRole), only(identity));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        changeFailed(e);
    }
    SecurityChangeLog::record("Mapping of the " + mapped(rType, rName) + " to the role " +
                                  SecurityChangeLog::quoted(rQumoRole) + " deleted",
                              caller);
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoOSLoginConfigurationManager::getRoles(
    WXNString const& rName, ILDAPRoleMappingEntity::RoleMappingType const& rType,
    ISecurityToken const& rpToken) const
{
    const bool allowed = authorize("GetOSLoginRoles", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Get OSLogin Roles", caller);
    WXNSmrPtr<WXNValSlist<WXNString> > result(new WXNValSlist<WXNString>());
    // A read never sees a change half done.
    std::lock_guard<std::mutex> guard(m_lock);
    try {
        const KESPA::AUTHN::Identity identity = createIdentity(rType, rName);
        KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
        std::vector<std::string> held;
        roles->listRoleNames(identity, held);
        for (const std::string& name : held)
            result->append(toWXN(name));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        report<OperationFailedException>(WXNString("Get OSLogin Role Mapping Operation failed: ") +
                                         KestoException::inWords(e));
    }
    return result;
}

WXNString KestoOSLoginConfigurationManager::getAuthorityName() const
{
    try {
        return toWXN(getOSAuthorityId()->getAuthorityName());
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        report<OperationFailedException>(WXNString("Get OSLogin Authority Name Operation failed: ") +
                                         KestoException::inWords(e));
    }
}

}  // namespace security
}  // namespace qumo
