#include "LegacyAuthenticator.h"

#include <typeinfo>

#include "AccessDenials.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "LegacySecurityManager.h"
#include "LegacySecurityToken.h"
#include "LegacyUserManager.h"
#include "LocalIPFiltering.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "WXNCriticalSectionGuard.h"

namespace qumo {

namespace security {
WXNCriticalSection _cacheMapLock;
}  // namespace security

namespace {

void warnUnimplemented(const char* method)
{
    QumoSecurityHelper::log("QUMO",
                            WXNString("[LegacyAuthenticator]: Unimplemented ") + method +
                                " method call in QumoSecurityPlugin.",
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

}  // namespace

LegacyAuthenticator::LegacyAuthenticator(LegacySecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager)
{
}

LegacyAuthenticator::~LegacyAuthenticator() {}

WXNSmrPtr<security::ISecurityToken> LegacyAuthenticator::authenticate(
    WXNString const& rUserInfo, WXNString const& rPassword, WXNString const&) const
{
    QumoSecurityHelper* helper = QumoSecurityHelper::getInstance();
    WXNString userName;
    helper->parseUserInfo(rUserInfo, userName);
    WXNString identifier;
    helper->base64Encode(rUserInfo + ":" + rPassword, identifier);
    LegacyUserManager* users = m_pSecurityManager->legacyUserManager();
    WXNString generation;
    if (users == nullptr || !users->authenticate(userName, identifier, &generation))
        return WXNSmrPtr<security::ISecurityToken>();
    return WXNSmrPtr<security::ISecurityToken>(
        new LegacySecurityToken(identifier, users->getRole(identifier), generation));
}

WXNString LegacyAuthenticator::accountGeneration(const WXNString& userInfo) const
{
    WXNString userName;
    QumoSecurityHelper::getInstance()->parseUserInfo(userInfo, userName);
    LegacyUserManager* users = m_pSecurityManager->legacyUserManager();
    // A user text that authenticate never matches names no account.
    if (users == nullptr || !userName.equals(userInfo))
        return WXNString();
    return users->generationOf(userName);
}

WXNSmrPtr<security::ISecurityToken> LegacyAuthenticator::authenticate_digest(WXNString const&,
                                                                             WXNString const&) const
{
    warnUnimplemented("authenticate_digest");
    return WXNSmrPtr<security::ISecurityToken>();
}

WXNSmrPtr<security::ISecurityToken> LegacyAuthenticator::authenticate_certificate(
    security::ICertificate const&) const
{
    warnUnimplemented("authenticate_certificate");
    return WXNSmrPtr<security::ISecurityToken>();
}

bool LegacyAuthenticator::validateCertificate(security::ICertificate const&) const
{
    warnUnimplemented("validateCertificate");
    return false;
}

bool LegacyAuthenticator::authorize(WXNString const& rNamespace, WXNString const& rResourceName,
                                    WXNString const& rResourceType,
                                    security::ISecurityToken const& rpSecurityToken) const
{
    LegacyUserManager* users = m_pSecurityManager->legacyUserManager();
    bool enabled = true;
    // Without class authorization every caller may use every class, but
    // a token of a changed account is no caller.
    if (QumoConfigManager::getInstance()->getBool("Security", "ClassAuthorizationEnabled", enabled) &&
        !enabled) {
        const LegacySecurityToken* own = dynamic_cast<const LegacySecurityToken*>(&rpSecurityToken);
        return own == nullptr || (users != nullptr && users->isCurrent(*own));
    }

    const LegacySecurityToken* token = nullptr;
    try {
        token = &dynamic_cast<const LegacySecurityToken&>(rpSecurityToken);
    } catch (const std::bad_cast& e) {
        QumoSecurityHelper::log("LegacyAuthenticator",
                                WXNString("Invalid casting in LegacyAuthenticator::authorize()  ") +
                                    e.what(),
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        throw;
    }

    // Before the cache: what was granted to the account before its change
    // is granted to nobody after it.
    if (users == nullptr || !users->isCurrent(*token))
        return false;
    WXNSmrPtr<LegacySecurityToken::AuthorizationCache> cache = token->getAuthorizationCache();
    const WXNString identifier = token->getUniqueIdentifier();
    const WXNString key =
        rNamespace + ":" + rResourceName + ":" + rResourceType + ":" + identifier;
    const WXNString fullName = rNamespace + ":" + rResourceName;
    bool granted = false;
    bool cached = false;
    if (!cache.IsNull()) {
        WXNCriticalSectionGuard guard(security::_cacheMapLock);
        cached = cache->find(key, granted);
    }
    if (!cached) {
        granted = QumoSecurityHelper::getInstance()->canRoleAccess(users->roleOf(*token), fullName,
                                                                   rResourceType);
        // A step of every request: a trace line.
        QumoSecurityHelper::log("QUMO",
                                WXNString(granted ? "Authorization succeeded on "
                                                  : "Authorization failed  on ") +
                                    rResourceName,
                                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_MEDIUM);
        if (!cache.IsNull()) {
            WXNCriticalSectionGuard guard(security::_cacheMapLock);
            cache->insert(key, granted);
        }
    }
    // Every refusal is summed, those the cache answers too.
    if (!granted) {
        WXNString user;
        token->getUserID(user);
        AccessDenials::refusedTo(user, rpSecurityToken, rResourceType, fullName);
    }
    return granted;
}

bool LegacyAuthenticator::authorize(WXNSmrPtr<IWexaInstanceName> const& rInstanceName,
                                    WXNSmrPtr<security::ISecurityToken> const& rpSecurityToken,
                                    WXNSmrPtr<IWexaOperation> const&) const
{
    const WXNString nameSpace = rInstanceName->getNameSpacePath()->getLocalNameSpacePath();
    return authorize(nameSpace, rInstanceName->getClassname(), "class", *rpSecurityToken);
}

const ClientAdmission::Rules LegacyAuthenticator::ClientFilterRules = {false, false};

bool LegacyAuthenticator::authorizeClient(WXNString const& peerIP, WXNString const& myIP, bool isPPP,
                                          bool isLoopback) const
{
    const ClientAdmission::Reason reason = ClientAdmission::decide(
        ClientFilterRules, ClientAdmission::InForce(), ClientAdmission::Connection{peerIP, myIP, isPPP, isLoopback});
    if (reason == ClientAdmission::Reason::LoopbackUnfiltered)
        QumoSecurityHelper::log("authorizeClient", "Allowed a connection over Loopback interface",
                                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    return ClientAdmission::admits(reason);
}

WXNSmrPtr<security::IContext> LegacyAuthenticator::startAuthentication(
    WXNString const&, security::CredentialsVector&)
{
    return WXNSmrPtr<security::IContext>();
}

security::IContext::AuthenticationStatus LegacyAuthenticator::continueAuthentication(
    WXNSmrPtr<security::IContext>&)
{
    return security::IContext::AUTH_FAILED;
}

WXNSmrPtr<security::IContext> LegacyAuthenticator::startGssAuthentication(
    security::IStringCredential const&)
{
    return WXNSmrPtr<security::IContext>();
}

security::IContext::AuthenticationStatus LegacyAuthenticator::continueGssAuthentication(
    WXNSmrPtr<security::IContext>&)
{
    return security::IContext::AUTH_FAILED;
}

}  // namespace qumo
