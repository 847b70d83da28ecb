#include "KestoCredentialsProvider.h"

#include "KestoConfigurationManager.h"
#include "KestoSecurityManager.h"
#include "KestoText.h"
#include "QumoChoiceCredential.h"
#include "QumoEncryptedCredential.h"
#include "QumoSecurityHelper.h"
#include "QumoStringCredential.h"
#include "SecurityException.h"

namespace qumo {
namespace security {

const WXNString KestoCredentialsProvider::g_iUserNameStr = "UserNameCredential";
const WXNString KestoCredentialsProvider::g_iPasswordStr = "PasswordCredential";
const WXNString KestoCredentialsProvider::g_iNewPasswordStr = "NewPasswordCredential";
const WXNString KestoCredentialsProvider::g_iDomainStr = "DomainCredential";

namespace {
const char kSource[] = "KestoCredentialsProvider";

void log(const char* source, const WXNString& text, WexaTraceLog::Severity severity,
         WexaTraceLog::Verbosity verbosity)
{
    QumoSecurityHelper::log(source, text, severity, verbosity);
}
}  // namespace

KestoCredentialsProvider::KestoCredentialsProvider(const WXNString& userInfo, const WXNString& password,
                                                   KestoSecurityManager* pSecurityManager)
    : m_sUserinfo(userInfo), m_sPassword(password), m_bPasswordExpired(false),
      m_pSecurityManager(pSecurityManager)
{
    QumoSecurityHelper::getInstance()->parseUserInfo(m_sUserinfo, m_sUsername, m_sAuthority, m_sDomain);
    if (m_sAuthority.isNull()) {
        WXNSmrPtr<KestoConfigurationManager> configuration;
        ForceCopySmrPtr(configuration, m_pSecurityManager->getConfigurationManager());
        m_sAuthority = configuration->getLocalDirectoryAuthority();
    }
    if (m_sAuthority.equalsIgnoreCase("OSLogin"))
        m_sAuthority = getOSLoginAuthority();
    if (m_sDomain.isNull())
        m_sDomain = ".";
}

KestoCredentialsProvider::~KestoCredentialsProvider() {}

// Without an OS-login authority the name stays "OSLogin", which no
// authority choice then offers.
WXNString KestoCredentialsProvider::getOSLoginAuthority() const
{
    WXNSmrPtr<IOSLoginConfigurationManager> osLogin = m_pSecurityManager->getOSLoginConfigurationManager();
    if (osLogin.Get() == nullptr)
        return m_sAuthority;
    try {
        return osLogin->getAuthorityName();
    } catch (SecurityException&) {
        return m_sAuthority;
    }
}

bool KestoCredentialsProvider::obtainCredentials(KESPA::AUTHN::CredentialVector& credentials) const
{
    bool answered = true;
    for (const KESPA::AUTHN::Credential& credential : credentials) {
        answered = obtainCredential(credential);
        if (!answered)
            break;
    }
    return answered;
}

bool KestoCredentialsProvider::obtainCredential(const KESPA::AUTHN::Credential& credential) const
{
    const std::string kind = credential->retrieveCredentialType();
    if (kind == "Message")
        log("QUMO", toWXN(credential->retrievePromptText()), WexaTraceLog::WEXA_TRACE,
            WexaTraceLog::WEXA_DEBUG_HIGH);
    else if (kind == "Choice")
        obtainChoiceCredential(credential);
    else if (kind == "String")
        obtainStringCredential(credential);
    else if (kind == "Encrypted")
        obtainEncryptedCredential(credential);
    return credential->assigned();
}

void KestoCredentialsProvider::obtainStringCredential(const KESPA::AUTHN::Credential& credential) const
{
    const WXNString name = toWXN(credential->retrieveCredentialName());
    log("QUMO", WXNString("Callback for getting string credential: ") + name, WexaTraceLog::WEXA_TRACE,
        WexaTraceLog::WEXA_DEBUG_HIGH);
    if (name.equals(g_iUserNameStr))
        credential->assignValue(toStd(m_sUsername));
    else if (name.equals(g_iDomainStr))
        credential->assignValue(toStd(m_sDomain));
}

void KestoCredentialsProvider::obtainEncryptedCredential(const KESPA::AUTHN::Credential& credential) const
{
    const WXNString name = toWXN(credential->retrieveCredentialName());
    if (name.equals(g_iPasswordStr)) {
        credential->assignValue(toStd(m_sPassword));
    } else if (name.equals(g_iNewPasswordStr)) {
        m_bPasswordExpired = true;
        throw PasswordExpiredException("qumo-addons/SecurityPlugins/Kesto/KestoCredentialsProvider", kSource,
                                       "The KESTO credentials provided has expired. Please reset the "
                                       "expired password and try authenticating again.");
    } else {
        log(kSource, "Credentials call back from KESTO didnt match expected values.",
            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    }
}

void KestoCredentialsProvider::obtainChoiceCredential(const KESPA::AUTHN::Credential& credential) const
{
    WXNString text = "List of authentication Authorities: [";
    bool chosen = false;
    WXNString choice;
    const size_t count = credential->choiceCount();
    for (size_t i = 0; !chosen && i < count; ++i) {
        const WXNString entry = toWXN(credential->retrieveChoiceAt(i));
        text += entry;
        if (i + 1 < count)
            text += ",";
        if (!m_sAuthority.isNull() && entry.length() >= m_sAuthority.length() &&
            entry.left(m_sAuthority.length()).equalsIgnoreCase(m_sAuthority)) {
            credential->assignChoice(i);
            chosen = true;
            choice = entry;
        }
    }
    text += "]";
    log(kSource, text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    if (chosen)
        log(kSource, WXNString("Assigned choice credential: ") + choice, WexaTraceLog::WEXA_TRACE,
            WexaTraceLog::WEXA_DEBUG_HIGH);
    else
        log(kSource, "None of the choices credentials matched", WexaTraceLog::WEXA_WARNING,
            WexaTraceLog::WEXA_DEBUG_LOW);
}

void KestoCredentialsProvider::cvtCredsKespa2Qumo(const KESPA::AUTHN::CredentialVector& kespaCreds,
                                                  CredentialsVector& qumoCreds)
{
    for (const KESPA::AUTHN::Credential& credential : kespaCreds) {
        const std::string name = credential->retrieveCredentialName();
        const WXNString prompt = toWXN(credential->retrievePromptText());
        WXNSmrPtr<ICredential> converted;
        if (credential->instanceOf("Choice")) {
            std::vector<std::string> choices;
            for (size_t i = 0; i < credential->choiceCount(); ++i)
                choices.push_back(credential->retrieveChoiceAt(i));
            converted = new QumoChoiceCredential(toWXN(name), prompt, choices);
        } else if (credential->instanceOf("String")) {
            converted = new QumoStringCredential(toWXN(name), prompt);
        } else if (credential->instanceOf("Encrypted")) {
            converted = new QumoEncryptedCredential(toWXN(name), prompt);
        } else {
            throw 1;
        }
        qumoCreds.insert(std::make_pair(name, converted));
    }
}

void KestoCredentialsProvider::cvtCredsQumo2Kespa(const CredentialsVector& qumoCreds,
                                                  KESPA::AUTHN::CredentialVector&)
{
    for (const auto& entry : qumoCreds)
        (void)entry;
}

}  // namespace security
}  // namespace qumo
