#include "KestoGSSConfigurationManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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

namespace {

const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoGSSConfigurationManager";
const char kWho[] = "KestoGSSConfigurationManager";
const char GSS_AUTH_TYPE[] = "GSS";
const char GSS_AUTH_NAME[] = "GSS";
const KESPA::RT::SmartPointer<KESPA::IAuthorityId> GSS_AUTH_ID =
    KESPA::createAuthorityId(GSS_AUTH_NAME, GSS_AUTH_TYPE);

void log(const WXNString& text, WexaTraceLog::Severity severity)
{
    QumoSecurityHelper::log(kWho, text, severity, WexaTraceLog::WEXA_DEBUG_LOW);
}

std::string lower(const WXNString& name)
{
    std::string text = toStd(name);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

KESPA::AUTHN::Identity createUserIdentity(const WXNString& name)
{
    return KESPA::createIdentity(GSS_AUTH_ID, KESPA::AUTHN::createUserAccount(lower(name)));
}

KESPA::AUTHN::Identity createGroupIdentity(const WXNString& name)
{
    return KESPA::createIdentity(GSS_AUTH_ID, KESPA::AUTHN::createGroupAccount(lower(name)));
}

KESPA::Set<KESPA::AUTHN::Identity> only(const KESPA::AUTHN::Identity& identity)
{
    KESPA::Set<KESPA::AUTHN::Identity> set;
    set.insert(identity);
    return set;
}

}  // namespace

KestoGSSConfigurationManager::KestoGSSConfigurationManager(KestoSecurityManager* pSecurityManager)
    : secMgr(pSecurityManager)
{
}

KestoGSSConfigurationManager::~KestoGSSConfigurationManager() {}

void KestoGSSConfigurationManager::authorize(const WXNString& nameSpace, const WXNString& resource,
                                             const WXNString& resourceType, ISecurityToken const& token) const
{
    if (authorizeAdministration(*secMgr, nameSpace, resource, resourceType, token))
        return;
    const WXNString text = resource + " failed: Access denied for token: \"" +
                           callerName(token, kWho, "Invalid casting in KestoGSSConfigurationManager::authorize() ") +
                           "\".";
    log(text, WexaTraceLog::WEXA_WARNING);
    throw AccessDeniedException(kWhere, kWho, text);
}

void KestoGSSConfigurationManager::getRoles(const KESPA::AUTHN::Identity& identity, RoleSet& roles) const
{
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> service = secMgr->getKestoRoleMgmtSvc();
    // A read never sees a write half done.
    std::lock_guard<std::mutex> guard(m_lock);
    try {
        std::vector<std::string> names;
        service->listRoleNames(identity, names);
        for (const std::string& name : names)
            roles.insert(toWXN(name));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING);
    }
}

void KestoGSSConfigurationManager::updateRoles(const KESPA::AUTHN::Identity& identity, RoleSet const& roles,
                                               const char* operation, ISecurityToken const& token)
{
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> service = secMgr->getKestoRoleMgmtSvc();
    const WXNString name = toWXN(identity->getAccountName());
    const WXNString caller =
        callerName(token, kWho, "Invalid casting in KestoGSSConfigurationManager::updateRoles() ");
    const KestoRank rank(*secMgr, token, caller);
    std::lock_guard<std::mutex> guard(m_lock);
    try {
        RoleSet toAdd = roles;
        std::vector<std::string> held;
        service->listRoleNames(identity, held);
        std::vector<std::string> toRemove;
        for (const std::string& role : held) {
            RoleSet::iterator found = toAdd.find(toWXN(role));
            if (found != toAdd.end())
                toAdd.erase(found);
            else
                toRemove.push_back(role);
        }
        // Nothing is changed unless the caller may give every role added
        // and take every role removed.
        std::vector<WXNString> taken;
        for (const std::string& role : toRemove)
            taken.push_back(toWXN(role));
        const WXNString why =
            rank.whyNotChanger(std::vector<WXNString>(toAdd.begin(), toAdd.end()), taken, name);
        if (!why.isNull()) {
            const WXNString text = WXNString(operation) + " failed: Access Denied: " + why;
            log(text, WexaTraceLog::WEXA_WARNING);
            throw AccessDeniedException(kWhere, kWho, text);
        }
        for (const std::string& role : toRemove)
            service->removeIdentities(role, only(identity));
        for (const WXNString& role : toAdd)
            service->addIdentities(toStd(role), only(identity));
        if (toRemove.empty() && toAdd.empty())
            return;
        WXNString what = WXNString(strcmp(operation, "mapGroup") == 0 ? "GSS group " : "GSS user ") +
                         SecurityChangeLog::quoted(name) + " mapped to the roles";
        WXNString separator = " ";
        for (const WXNString& role : roles) {
            what += separator + SecurityChangeLog::quoted(role);
            separator = ", ";
        }
        if (roles.empty())
            what += " none";
        SecurityChangeLog::record(what, caller);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING);
    }
}

void KestoGSSConfigurationManager::mapUser(WXNString const& username, RoleSet const& roles,
                                           ISecurityToken const& token)
{
    authorize("root/vantor/qumo", "mapUser", "method", token);
    updateRoles(createUserIdentity(username), roles, "mapUser", token);
}

void KestoGSSConfigurationManager::mapGroup(WXNString const& groupname, RoleSet const& roles,
                                            ISecurityToken const& token)
{
    authorize("root/vantor/qumo", "mapGroup", "method", token);
    updateRoles(createGroupIdentity(groupname), roles, "mapGroup", token);
}

void KestoGSSConfigurationManager::getUserRoles(WXNString const& username, RoleSet& roles,
                                                ISecurityToken const& token) const
{
    authorize("root/vantor/qumo", "getUserRoles", "method", token);
    getRoles(createUserIdentity(username), roles);
}

void KestoGSSConfigurationManager::getGroupRoles(WXNString const& groupname, RoleSet& roles,
                                                 ISecurityToken const& token) const
{
    authorize("root/vantor/qumo", "getGroupRoles", "method", token);
    getRoles(createGroupIdentity(groupname), roles);
}

bool KestoGSSConfigurationManager::isAuthorized(WXNString const& username, std::set<WXNString> const& groupnames,
                                                WXNString const& resourceName,
                                                WXNString const& resourceType) const
{
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> service = secMgr->getKestoRoleMgmtSvc();
    std::set<std::string> checked;
    auto grants = [&](const KESPA::AUTHN::Identity& identity) {
        std::vector<std::string> names;
        service->listRoleNames(identity, names);
        for (const std::string& name : names) {
            if (checked.count(name) != 0)
                continue;
            if (QumoSecurityHelper::getInstance()->canRoleAccess(toWXN(name), resourceName, resourceType)) {
                log(WXNString("User: ") + username + " is authorized for resource: " + resourceName +
                        " by having role: " + toWXN(name),
                    WexaTraceLog::WEXA_TRACE);
                return true;
            }
            checked.insert(name);
        }
        return false;
    };
    try {
        for (const WXNString& group : groupnames)
            if (grants(createGroupIdentity(group)))
                return true;
        if (grants(createUserIdentity(username)))
            return true;
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING);
        return false;
    }
    WXNString list;
    for (const std::string& name : checked)
        list += toWXN(name) + ",";
    log(WXNString("User: ") + username + " is unauthorized for resource: " + resourceName + " checked roles: [" +
            list + "]",
        WexaTraceLog::WEXA_TRACE);
    return false;
}

std::vector<WXNString> KestoGSSConfigurationManager::rolesOf(WXNString const& username,
                                                             std::set<WXNString> const& groupnames) const
{
    RoleSet found;
    for (const WXNString& group : groupnames)
        getRoles(createGroupIdentity(group), found);
    getRoles(createUserIdentity(username), found);
    return std::vector<WXNString>(found.begin(), found.end());
}

}  // namespace security
}  // namespace qumo
