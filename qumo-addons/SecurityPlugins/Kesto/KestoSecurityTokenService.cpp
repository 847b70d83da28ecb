#include "KestoSecurityTokenService.h"

#include <cstring>
#include <typeinfo>
#include <vector>

#include "IAuthenticator.h"
#include "KestoCertificateRoleMappingManager.h"
#include "KestoException.h"
#include "KestoSecurityManager.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"

namespace qumo {
namespace security {

const WXNString KestoSecurityTokenService::g_sNamespace = "root/vantor/qumo";
const WXNString KestoSecurityTokenService::g_sAuthType = "method";

namespace {

const char kSource[] = "KestoSecurityTokenService";
const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoSecurityTokenService";

void warn(const WXNString& text)
{
    QumoSecurityHelper::log(kSource, text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

template <class T>
[[noreturn]] void report(const WXNString& text)
{
    warn(text);
    throw T(kWhere, kSource, text);
}

[[noreturn]] void failed(const char* prefix, KESPA::EXCEPTIONS::KespaException& e)
{
    report<OperationFailedException>(WXNString(prefix) + KestoException::inWords(e));
}

// The downcast of the asked-about token, logged when it fails.
const KestoSecurityToken& asKesto(ISecurityToken const& token, const char* logText)
{
    try {
        return dynamic_cast<const KestoSecurityToken&>(token);
    } catch (const std::bad_cast& e) {
        if (logText != nullptr)
            warn(WXNString(logText) + e.what());
        throw;
    }
}

}  // namespace

KestoSecurityTokenService::KestoSecurityTokenService(KestoSecurityManager* pSecurityManager)
    : m_pSecurityManager(pSecurityManager)
{
}

KestoSecurityTokenService::~KestoSecurityTokenService() {}

bool KestoSecurityTokenService::authorize(WXNString resourceName, ISecurityToken const& rpToken) const
{
    return authorizeAdministration(*m_pSecurityManager, g_sNamespace, resourceName, g_sAuthType, rpToken);
}

WXNString KestoSecurityTokenService::getUser(ISecurityToken const& rpToken) const
{
    return callerName(rpToken, kSource, "Invalid casting in KestoSecurityTokenService::getUser(). ");
}

WXNSmrPtr<WXNValSlist<WXNString> > KestoSecurityTokenService::getRoles(
    ISecurityToken const& pUserToken, ISecurityToken const& rpMethodInvokerToken) const
{
    if (&pUserToken != &rpMethodInvokerToken && !authorize("GetRoles", rpMethodInvokerToken))
        report<AccessDeniedException>(WXNString("Get roles operation failed: Access denied for user \"") +
                                      getUser(rpMethodInvokerToken) + "\" to perform this operation.");
    WXNSmrPtr<WXNValSlist<WXNString> > result(new WXNValSlist<WXNString>());
    const KestoSecurityToken& token =
        asKesto(pUserToken, "Invalid casting in KestoSecurityTokenService::getRoles(). ");
    if (token.getAuthType() == KestoSecurityToken::CERT_AUTH) {
        WXNSmrPtr<WXNValSlist<WXNString> > mapped =
            KestoCertificateRoleMappingManager::getInstance()->getQumoRoles(token.getCertToken());
        result->append(*mapped);
        return result;
    }
    try {
        KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> tokens = m_pSecurityManager->getKestoTokenSvc();
        const KESPA::AUTHN::Identity principal = tokens->retrievePrincipal(token.getToken());
        const std::string type = principal->getAuthorityType();
        KESPA::RT::SmartPointer<KESPA::ROLE::IRoleManagement> roles = m_pSecurityManager->getKestoRoleMgmtSvc();
        std::vector<std::string> names, all;
        if (type == "LocalDirectory") {
            roles->listRoleNames(token.getToken(), all);
        } else if (type == "LDAP" || type == "OSLogin") {
            for (const KESPA::AUTHN::Identity& group :
                 tokens->retrieveGroups(token.getToken(), KESPA::Attributes::Empty)) {
                roles->listRoleNames(group, names);
                all.insert(all.end(), names.begin(), names.end());
            }
            roles->listRoleNames(principal, names);
            all.insert(all.end(), names.begin(), names.end());
        }
        for (const std::string& name : all)
            result->append(toWXN(name));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("GetRoles failed: ", e);
    }
    return result;
}

WXNString KestoSecurityTokenService::getIdentityName(ISecurityToken const& pUserToken,
                                                     ISecurityToken const& rpMethodInvokerToken) const
{
    if (&pUserToken != &rpMethodInvokerToken && !authorize("GetIdentityName", rpMethodInvokerToken))
        report<AccessDeniedException>(
            WXNString("Get identity name operation failed: Access denied for user \"") +
            getUser(rpMethodInvokerToken) + "\" to perform this operation.");
    const KestoSecurityToken& token =
        asKesto(pUserToken, "Invalid casting in KestoSecurityTokenService::getIdentityName(). ");
    try {
        return toWXN(m_pSecurityManager->getKestoTokenSvc()->retrievePrincipal(token.getToken())->getAccountName());
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("Get identity name operation failed: ", e);
    }
}

WXNString KestoSecurityTokenService::getAuthorityName(ISecurityToken const& pUserToken,
                                                      ISecurityToken const& rpMethodInvokerToken) const
{
    if (&pUserToken != &rpMethodInvokerToken && !authorize("GetAuthorityName", rpMethodInvokerToken))
        report<AccessDeniedException>(
            WXNString("getAuthorityName operation failed: Access denied for user \"") +
            getUser(rpMethodInvokerToken) + "\" to perform this operation.");
    const KestoSecurityToken& token =
        asKesto(pUserToken, "Invalid casting in KestoSecurityTokenService::getAuthorityName(). ");
    try {
        return toWXN(
            m_pSecurityManager->getKestoTokenSvc()->retrievePrincipal(token.getToken())->getAuthorityName());
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("getAuthoritytName operation failed: ", e);
    }
}

WXNSmrPtr<ISecurityToken> KestoSecurityTokenService::exchangeToken(ISecurityToken const& rpUserToken) const
{
    const KestoSecurityToken& token = asKesto(rpUserToken, nullptr);
    try {
        KESPA::TOKEN::Token exchanged = m_pSecurityManager->getKestoTokenSvc()->exchangeToken(
            token.getToken(), "KESPA_TOKEN_TYPE_SAML_2_0", KESPA::Attributes::Empty, KESPA::Attributes::Empty);
        return WXNSmrPtr<ISecurityToken>(new KestoSecurityToken(m_pSecurityManager, exchanged));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("exchangeToken operation failed: ", e);
    }
}

time_t KestoSecurityTokenService::getCreationTime(ISecurityToken const& rpUserToken) const
{
    const KestoSecurityToken& token = asKesto(rpUserToken, nullptr);
    try {
        return m_pSecurityManager->getKestoTokenSvc()->retrieveIssueDate(token.getToken())->getSecondsFromEpoch();
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("getCreationTime operation failed: ", e);
    }
}

time_t KestoSecurityTokenService::getExpirationTime(ISecurityToken const& rpUserToken) const
{
    const KestoSecurityToken& token = asKesto(rpUserToken, nullptr);
    try {
        return m_pSecurityManager->getKestoTokenSvc()->retrieveExpiryDate(token.getToken())->getSecondsFromEpoch();
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("getExpirationTime operation failed: ", e);
    }
}

WXNSmrPtr<ISecurityToken> KestoSecurityTokenService::createToken(WXNString const& tokenStr) const
{
    const char* text = tokenStr.buffer() != nullptr ? tokenStr.buffer() : "";
    const std::string bytes(text, ::strnlen(text, tokenStr.length()));
    try {
        KESPA::TOKEN::Token token =
            m_pSecurityManager->getKestoTokenSvc()->createToken(bytes, KESPA::Attributes::Empty);
        return WXNSmrPtr<ISecurityToken>(new KestoSecurityToken(m_pSecurityManager, token));
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("createToken operation failed: ", e);
    }
}

bool KestoSecurityTokenService::checkValidity(ISecurityToken const& rpUserToken) const
{
    const KestoSecurityToken& token = asKesto(rpUserToken, nullptr);
    try {
        return m_pSecurityManager->getKestoTokenSvc()
                   ->checkValidity(token.getToken(), KESPA::Attributes::Empty)
                   ->getValidationStatus() == KESPA::TOKEN::KESPA_TokenValid;
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        failed("checkValidity operation failed: ", e);
    }
}

}  // namespace security
}  // namespace qumo
