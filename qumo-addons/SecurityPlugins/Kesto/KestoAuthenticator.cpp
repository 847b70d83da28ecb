#include "KestoAuthenticator.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <utility>
#include <typeinfo>

#include "AccessDenials.h"
#include "GSS.h"
#include "IStringCredential.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IPFiltering.h"
#include "KestoCertificateManager.h"
#include "KestoCertificateRoleMappingManager.h"
#include "KestoConfigurationManager.h"
#include "KestoContext.h"
#include "KestoCredentialsProvider.h"
#include "KestoGSSConfigurationManager.h"
#include "KestoException.h"
#include "KestoSecurityManager.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "LocalIPFiltering.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNEntropy.h"

namespace qumo {
namespace security {

WXNCriticalSection _authenticationCacheMapLock;
WXNCriticalSection _cacheMapLock;

namespace {

const char kSource[] = "KestoAuthenticator";
const size_t kCacheKeyBytes = 32;

void log(const WXNString& text, WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity)
{
    QumoSecurityHelper::log(kSource, text, severity, verbosity);
}

WXNString localAuthority(KestoSecurityManager* manager)
{
    WXNSmrPtr<KestoConfigurationManager> configuration;
    ForceCopySmrPtr(configuration, manager->getConfigurationManager());
    return configuration->getLocalDirectoryAuthority();
}

}  // namespace

KestoAuthenticator::KestoAuthenticator(KestoSecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager), m_iCacheMapValidityTimeSecs(0, 0),
      m_iCacheCreationTime(), _cacheKey(kCacheKeyBytes)
{
    uint32_t seconds = 0;
    if (QumoConfigManager::getInstance()->getUint32("Security", "KestoAuthenticationCacheRefresh", seconds))
        m_iCacheMapValidityTimeSecs = CI_RelTime(static_cast<int32_t>(seconds), 0);
    // The digest key lives only in this process: a cache key tells nothing
    // of the password outside it.
    WXNEntropy random;
    WXNSecureBuffer bytes = random.entropy(kCacheKeyBytes);
    if (bytes.size() != kCacheKeyBytes)
        throw OperationFailedException("qumo-addons/SecurityPlugins/Kesto/KestoAuthenticator", kSource,
                                       "No random key could be made for the sign-in cache");
    for (size_t i = 0; i < kCacheKeyBytes; ++i)
        _cacheKey[i] = static_cast<unsigned char>(bytes.buffer()[i]);
}

KestoAuthenticator::~KestoAuthenticator()
{
    OPENSSL_cleanse(_cacheKey.data(), _cacheKey.size());
}

std::string KestoAuthenticator::_digest(const WXNString& password) const
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::string text = toStd(password);
    HMAC(EVP_sha256(), _cacheKey.data(), static_cast<int>(_cacheKey.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[mac[i] >> 4];
        out += hex[mac[i] & 15];
    }
    return out;
}

WXNSmrPtr<ISecurityToken> KestoAuthenticator::authenticate(WXNString const& rUserInfo,
                                                           WXNString const& rPassword,
                                                           WXNString const& rUserHostID) const
{
    const std::string key =
        toStd(localAuthority(m_pSecurityManager)) + "/" + toStd(rUserInfo) + ":" + _digest(rPassword);
    const bool caching = m_iCacheMapValidityTimeSecs != CI_RelTime(0, 0);
    if (caching) {
        WXNCriticalSectionGuard guard(_authenticationCacheMapLock);
        CI_AbsTime expiry = m_iCacheCreationTime;
        expiry += m_iCacheMapValidityTimeSecs;
        const CI_AbsTime now;
        if (!(expiry > now)) {
            m_iAuthenticatedUsersCache.clear();
            m_iCacheCreationTime = now;
            log("Security token cache expired. Clearing cache map.", WexaTraceLog::WEXA_TRACE,
                WexaTraceLog::WEXA_DEBUG_HIGH);
        } else {
            auto found = m_iAuthenticatedUsersCache.find(key);
            if (found != m_iAuthenticatedUsersCache.end()) {
                log("Returning cached security token", WexaTraceLog::WEXA_TRACE,
                    WexaTraceLog::WEXA_DEBUG_HIGH);
                return found->second;
            }
        }
    }

    KestoCredentialsProvider provider(rUserInfo, rPassword, m_pSecurityManager);
    WXNSmrPtr<ISecurityToken> result;
    try {
        KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationService> service =
            m_pSecurityManager->getKestoAuthSvc();
        log(WXNString("Authenticating user \"") + rUserInfo + "\" from host \"" + rUserHostID + "\"...",
            WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        KESPA::TOKEN::Token token =
            service->authenticate(KESPA::AUTHN::CredentialVector(), provider, KESPA::AttributeVector());
        // A failure is summed by the login throttle, not logged one by one.
        if (!token) {
            log("Authentication failed", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
        } else {
            result = new KestoSecurityToken(m_pSecurityManager, token);
            log("Authentication succeeded", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        }
        if (caching) {
            WXNCriticalSectionGuard guard(_authenticationCacheMapLock);
            // A flood of distinct guesses must not grow the cache for ever.
            if (m_iAuthenticatedUsersCache.size() >= MAXIMUM_CACHE_ENTRIES &&
                m_iAuthenticatedUsersCache.count(key) == 0) {
                m_iAuthenticatedUsersCache.clear();
                m_iCacheCreationTime = CI_AbsTime();
                log("Security token cache expired. Clearing cache map.", WexaTraceLog::WEXA_TRACE,
                    WexaTraceLog::WEXA_DEBUG_HIGH);
            }
            m_iAuthenticatedUsersCache[key] = result;
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        if (provider.isPasswordExpired()) {
            const char* text = "The KESTO credentials provided has expired. Please reset the expired "
                               "password and try authenticating again.";
            log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
            throw PasswordExpiredException("qumo-addons/SecurityPlugins/Kesto/KestoAuthenticator", kSource,
                                           text);
        }
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
        return WXNSmrPtr<ISecurityToken>();
    }
    return result;
}

void KestoAuthenticator::deleteAuthenticatedUserFromCache(const WXNString& rUserInfo,
                                                          const WXNString& rPassword)
{
    if (m_iCacheMapValidityTimeSecs == CI_RelTime(0, 0))
        return;
    const std::string key = toStd(rUserInfo) + ":" + _digest(rPassword);
    WXNCriticalSectionGuard guard(_authenticationCacheMapLock);
    m_iAuthenticatedUsersCache.erase(key);
}

void KestoAuthenticator::deleteAuthenticatedUserFromCache(const WXNString& rUserInfo)
{
    if (m_iCacheMapValidityTimeSecs == CI_RelTime(0, 0))
        return;
    const std::string prefix = toStd(rUserInfo) + ":";
    std::vector<std::pair<std::string, WXNSmrPtr<ISecurityToken> > > others;
    {
        WXNCriticalSectionGuard guard(_authenticationCacheMapLock);
        for (auto it = m_iAuthenticatedUsersCache.begin(); it != m_iAuthenticatedUsersCache.end();) {
            if (it->first.compare(0, prefix.size(), prefix) == 0) {
                it = m_iAuthenticatedUsersCache.erase(it);
                continue;
            }
            if (!it->second.IsNull())
                others.push_back(*it);
            ++it;
        }
    }
    // The same user signs in under other user texts too ("user@authority",
    // "domain\user", the authority in other case): their keys differ, but
    // their tokens name the user. The toolkit is asked outside the lock.
    const std::string userKey = toStd(rUserInfo);
    const size_t slash = userKey.find('/');
    if (slash == std::string::npos || others.empty())
        return;
    const std::string authority = userKey.substr(0, slash);
    const std::string account = userKey.substr(slash + 1);
    KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> tokens = m_pSecurityManager->getKestoTokenSvc();
    std::vector<std::pair<std::string, WXNSmrPtr<ISecurityToken> > > dropped;
    for (const auto& entry : others) {
        const KestoSecurityToken* token = dynamic_cast<const KestoSecurityToken*>(entry.second.Get());
        if (token == nullptr || token->getAuthType() != KestoSecurityToken::USER_AUTH)
            continue;
        try {
            const KESPA::AUTHN::Identity principal = tokens->retrievePrincipal(token->getToken());
            if (principal->getAccountName() == account && principal->getAuthorityName() == authority)
                dropped.push_back(entry);
        } catch (KESPA::EXCEPTIONS::KespaException&) {
            // A token that cannot be read cannot be told apart: drop it.
            dropped.push_back(entry);
        }
    }
    WXNCriticalSectionGuard guard(_authenticationCacheMapLock);
    for (const auto& entry : dropped) {
        auto found = m_iAuthenticatedUsersCache.find(entry.first);
        if (found != m_iAuthenticatedUsersCache.end() && found->second.Get() == entry.second.Get())
            m_iAuthenticatedUsersCache.erase(found);
    }
}

WXNString KestoAuthenticator::accountGeneration(const WXNString& userInfo) const
{
    WXNString user;
    WXNString authority;
    WXNString domain;
    QumoSecurityHelper::getInstance()->parseUserInfo(userInfo, user, authority, domain);
    const WXNString local = localAuthority(m_pSecurityManager);
    if (!authority.isNull() && !authority.equals(local))
        return WXNString();
    try {
        return toWXN(m_pSecurityManager->getKestoUserMgmtSvc()->retrieveUser(toStd(user))->getGeneration());
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        return WXNString();
    }
}

bool KestoAuthenticator::isCurrent(ISecurityToken const& rpSecurityToken) const
{
    const KestoSecurityToken* token = dynamic_cast<const KestoSecurityToken*>(&rpSecurityToken);
    if (token == nullptr || token->getAuthType() != KestoSecurityToken::USER_AUTH)
        return true;
    try {
        return m_pSecurityManager->getKestoTokenSvc()
                   ->checkValidity(token->getToken(), KESPA::Attributes::Empty)
                   ->getValidationStatus() != KESPA::TOKEN::KESPA_TokenPrincipalUnknown;
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
}

WXNSmrPtr<ISecurityToken> KestoAuthenticator::authenticate_digest(WXNString const&, WXNString const&) const
{
    log("Unimplemented authenticate_digest method call in KestoSecurityPlugin.", WexaTraceLog::WEXA_WARNING,
        WexaTraceLog::WEXA_DEBUG_LOW);
    return WXNSmrPtr<ISecurityToken>();
}

WXNSmrPtr<ISecurityToken> KestoAuthenticator::authenticate_certificate(ICertificate const& cert) const
{
    WXNSmrPtr<ISecurityToken> result;
    WXNSmrPtr<KestoCertificateManager> certificates(new KestoCertificateManager(m_pSecurityManager));
    if (certificates->validateCertificate(cert)) {
        const KestoCertificateInfo info = certificates->toCertEntry(cert.getPKIData(), SEC_PKI_DATA_FORMAT_BINARY);
        result = new KestoSecurityToken(m_pSecurityManager, info.getCertificateId());
        log("Authentication succeeded", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        return result;
    }
    log("Authentication failed", WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    return result;
}

bool KestoAuthenticator::validateCertificate(ICertificate const& cert) const
{
    WXNSmrPtr<KestoCertificateManager> certificates(new KestoCertificateManager(m_pSecurityManager));
    return certificates->validateCertificate(cert);
}

bool KestoAuthenticator::_roleGrants(ISecurityToken const& token, const WXNString& key,
                                     const WXNString& role, const WXNString& resource,
                                     const WXNString& resourceType) const
{
    WXNSmrPtr<WXNValMap<WXNString, bool> > cache =
        const_cast<KestoSecurityToken&>(dynamic_cast<const KestoSecurityToken&>(token)).getAuthorizationCache();
    if (cache.IsNull())
        return QumoSecurityHelper::getInstance()->canRoleAccess(role, resource, resourceType);
    {
        WXNCriticalSectionGuard guard(_cacheMapLock);
        bool cached = false;
        if (cache->find(key, cached))
            return cached;
    }
    const bool granted = QumoSecurityHelper::getInstance()->canRoleAccess(role, resource, resourceType);
    WXNCriticalSectionGuard guard(_cacheMapLock);
    cache->insert(key, granted);
    return granted;
}

std::vector<WXNString> KestoAuthenticator::_certificateRoles(const KestoSecurityToken& token) const
{
    std::vector<WXNString> roles;
    WXNSmrPtr<WXNValSlist<WXNString> > mapped =
        KestoCertificateRoleMappingManager::getInstance()->getQumoRoles(token.getCertToken());
    for (uint64_t i = 0; !mapped.IsNull() && i < mapped->entries(); ++i)
        roles.push_back(mapped->at(i));
    return roles;
}

std::vector<WXNString> KestoAuthenticator::_signedInRoles(const KestoSecurityToken& token, WXNString& who) const
{
    KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> tokens = m_pSecurityManager->getKestoTokenSvc();
    const KESPA::TOKEN::Token kespaToken = token.getToken();
    const KESPA::AUTHN::Identity principal = tokens->retrievePrincipal(kespaToken);
    who = toWXN(principal->getAuthorityName()) + ":" + toWXN(principal->getAccountName());
    const std::string type = principal->getAuthorityType();
    KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roleService = m_pSecurityManager->getKestoRoleMgmtSvc();
    std::vector<std::string> names;
    if (type == "LocalDirectory") {
        roleService->listRoleNames(kespaToken, names);
    } else if (type == "LDAP" || type == "OSLogin") {
        const KESPA::Set<KESPA::AUTHN::Identity> groups = tokens->retrieveGroups(kespaToken, KESPA::Attributes::Empty);
        std::vector<std::string> some;
        for (const KESPA::AUTHN::Identity& group : groups) {
            roleService->listRoleNames(group, some);
            names.insert(names.end(), some.begin(), some.end());
        }
        roleService->listRoleNames(principal, some);
        names.insert(names.end(), some.begin(), some.end());
    }
    std::vector<WXNString> roles;
    for (const std::string& name : names)
        roles.push_back(toWXN(name));
    return roles;
}

std::vector<WXNString> KestoAuthenticator::rolesOf(ISecurityToken const& rpSecurityToken) const
{
    if (const gss::GSSSecurityToken* gssToken = dynamic_cast<const gss::GSSSecurityToken*>(&rpSecurityToken)) {
        WXNSmrPtr<KestoGSSConfigurationManager> authorizer;
        ForceCopySmrPtr(authorizer, m_pSecurityManager->getGSSAuthorizer());
        return authorizer->rolesOf(gssToken->getUserName(), gssToken->getUserGroups());
    }
    const KestoSecurityToken* token = dynamic_cast<const KestoSecurityToken*>(&rpSecurityToken);
    if (token == nullptr)
        return std::vector<WXNString>();
    if (token->getAuthType() == KestoSecurityToken::CERT_AUTH)
        return _certificateRoles(*token);
    try {
        WXNString who;
        return _signedInRoles(*token, who);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return std::vector<WXNString>();
    }
}

bool KestoAuthenticator::authorize(WXNString const& rNamespace, WXNString const& rResourceName,
                                   WXNString const& rResourceType,
                                   ISecurityToken const& rpSecurityToken) const
{
    bool enabled = true;
    // Without class authorization every caller may use every class, but a
    // token of a changed account is no caller.
    if (QumoConfigManager::getInstance()->getBool("Security", "ClassAuthorizationEnabled", enabled) &&
        !enabled)
        return isCurrent(rpSecurityToken);

    const WXNString resource = rNamespace + ":" + rResourceName;
    if (const gss::GSSSecurityToken* gssToken = dynamic_cast<const gss::GSSSecurityToken*>(&rpSecurityToken)) {
        WXNSmrPtr<KestoGSSConfigurationManager> authorizer;
        ForceCopySmrPtr(authorizer, m_pSecurityManager->getGSSAuthorizer());
        const bool granted =
            authorizer->isAuthorized(gssToken->getUserName(), gssToken->getUserGroups(), resource, rResourceType);
        if (!granted)
            AccessDenials::refusedTo(gssToken->getUserName(), rpSecurityToken, rResourceType, resource);
        return granted;
    }
    bool granted = false;
    const KestoSecurityToken* token = nullptr;
    try {
        token = &dynamic_cast<const KestoSecurityToken&>(rpSecurityToken);
    } catch (const std::bad_cast& e) {
        log(WXNString("Invalid casting in KestoAuthenticator::authorize().  ") + e.what(),
            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        throw;
    }

    // Every refusal is summed under the account (a certificate's id).
    const auto refused = [&] {
        WXNString user;
        try {
            token->getUserID(user);
        } catch (KESPA::EXCEPTIONS::KespaException&) {
            // A token the toolkit no longer knows names nobody.
        }
        AccessDenials::refusedTo(user, rpSecurityToken, rResourceType, resource);
        return false;
    };
    if (token->getAuthType() == KestoSecurityToken::CERT_AUTH) {
        for (const WXNString& role : _certificateRoles(*token))
            if (QumoSecurityHelper::getInstance()->canRoleAccess(role, resource, rResourceType))
                return true;
        return refused();
    }
    try {
        WXNString who;
        for (const WXNString& role : _signedInRoles(*token, who)) {
            const WXNString key = who + ":" + resource + ":" + role;
            if (_roleGrants(rpSecurityToken, key, role, resource, rResourceType)) {
                granted = true;
                break;
            }
        }
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(KestoException::getMessage(e), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        granted = false;
    }
    log(WXNString("Authorization for resource  ") + resource + (granted ? " succeeded." : " failed."),
        WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    return granted || refused();
}

bool KestoAuthenticator::authorize(WXNSmrPtr<IWexaInstanceName> const& rInstanceName,
                                   WXNSmrPtr<ISecurityToken> const& rpSecurityToken,
                                   WXNSmrPtr<IWexaOperation> const&) const
{
    const WXNString nameSpace = rInstanceName->getNameSpacePath()->getLocalNameSpacePath();
    return authorize(nameSpace, rInstanceName->getClassname(), "class", *rpSecurityToken);
}

const ClientAdmission::Rules KestoAuthenticator::ClientFilterRules = {true, true};

bool KestoAuthenticator::authorizeClient(WXNString const& peerIP, WXNString const& myIP, bool isPPP,
                                         bool isLoopback) const
{
    const ClientAdmission::Reason reason = ClientAdmission::decide(
        ClientFilterRules, ClientAdmission::InForce(), ClientAdmission::Connection{peerIP, myIP, isPPP, isLoopback});
    if (reason == ClientAdmission::Reason::PointToPoint)
        QumoSecurityHelper::log("authorizeClient", "Allowed a connection over PPP interface",
                                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    else if (reason == ClientAdmission::Reason::LoopbackUnfiltered)
        QumoSecurityHelper::log("authorizeClient", "Allowed a connection over Loopback interface",
                                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    return ClientAdmission::admits(reason);
}

WXNSmrPtr<IContext> KestoAuthenticator::startAuthentication(WXNString const&, CredentialsVector& credentialList)
{
    KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationService> service = m_pSecurityManager->getKestoAuthSvc();
    KESPA::AttributeVector attributes;
    KESPA::AUTHN::CredentialVector credentials;
    KestoCredentialsProvider::cvtCredsQumo2Kespa(credentialList, credentials);
    const KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse> response =
        service->startAuthentication("myrequest", credentials, attributes);
    return WXNSmrPtr<IContext>(new KestoContext(m_pSecurityManager, response));
}

IContext::AuthenticationStatus KestoAuthenticator::continueAuthentication(WXNSmrPtr<IContext>& ctx)
{
    // A context of another sign-in stays null and is refused when used.
    WXNSmrPtr<KestoContext> context;
    if (dynamic_cast<KestoContext*>(ctx.Get()) != nullptr)
        ForceCopySmrPtr(context, ctx);
    KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationService> service = m_pSecurityManager->getKestoAuthSvc();
    const KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse> response =
        service->continueAuthentication(context->getResponse());
    context->setResponse(response);
    return KestoContext::cvtStatusKespa2Qumo(response->getAuthenticationStatus());
}

WXNSmrPtr<IContext> KestoAuthenticator::startGssAuthentication(IStringCredential const& cred)
{
    gss::CredentialRef credential(new gss::GSSCredential(WXNBuffer()));
    credential->setValue(cred.getValue());
    gss::GSSRef mechanism = gss::GSS::getInstance();
    WXNSmrPtr<IContext> context;
    if (mechanism.IsNull()) {
        log("No GSS mechanism is available: the Negotiate sign-in is refused", WexaTraceLog::WEXA_TRACE,
            WexaTraceLog::WEXA_DEBUG_LOW);
        return context;
    }
    CopySmrPtr(context, mechanism->acceptSecurityContext(credential));
    return context;
}

IContext::AuthenticationStatus KestoAuthenticator::continueGssAuthentication(WXNSmrPtr<IContext>& ctx)
{
    gss::SecurityContextRef context;
    if (dynamic_cast<gss::GSSContext*>(ctx.Get()) != nullptr)
        ForceCopySmrPtr(context, ctx);
    gss::GSSRef mechanism = gss::GSS::getInstance();
    if (context.IsNull() || mechanism.IsNull())
        return IContext::AUTH_FAILED;
    mechanism->acceptSecurityContext(context);
    return context->getAuthenticationStatus();
}

}  // namespace security
}  // namespace qumo
