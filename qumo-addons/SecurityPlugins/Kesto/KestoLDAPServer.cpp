#include "KestoLDAPServer.h"

#include "KestoText.h"

namespace qumo {
namespace security {

KestoLDAPServer::KestoLDAPServer(KESPA::RT::SmartPointer<KESPA::CFG::IConfigId> configId, const WXNString&,
                                 KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> optionsManager)
    : m_configId(configId), m_optionsManager(optionsManager), m_cached(false), m_portNumber(0),
      m_ldapTimeout(0), m_ldapDebugLevel(0)
{
}

KestoLDAPServer::~KestoLDAPServer() {}

void KestoLDAPServer::fill() const
{
    if (m_cached)
        return;
    m_configName = toWXN(m_configId->getConfigName());
    m_authorityName = m_configName;
    KESPA::RT::SmartPointer<KESPA::OPTION::IOptions> options =
        m_optionsManager->retrieveOptions(m_configId, KESPA::Attributes::Empty);
    struct Text {
        const char* name;
        WXNString* member;
    };
    const Text texts[] = {
        {"bindDN", &m_bindDN},
        {"serverName", &m_serverName},
        {"userSearchPath", &m_userSearchPath},
        {"groupSearchPath", &m_groupSearchPath},
        {"userObjectClass", &m_userObjectClass},
        {"groupObjectClass", &m_groupObjectClass},
        {"userIdAttribute", &m_userIdAttribute},
        {"groupNameAttribute", &m_groupNameAttribute},
        {"groupMemberAttribute", &m_groupMemberAttribute},
        {"certificateFile", &m_certificateFile},
        {"clientCertificate", &m_clientCertificateFile},
        {"clientKeyFile", &m_clientKeyFile},
    };
    struct Number {
        const char* name;
        int* member;
    };
    const Number numbers[] = {
        {"portNumber", &m_portNumber},
        {"ldapTimeout", &m_ldapTimeout},
        {"ldapDebugLevel", &m_ldapDebugLevel},
    };
    const KESPA::Vector<KESPA::RT::SmartPointer<KESPA::OPTION::ISetting> > settings = options->retrieveSettings();
    for (const KESPA::RT::SmartPointer<KESPA::OPTION::ISetting>& setting : settings) {
        const std::string name = setting->retrieveSettingName();
        for (const Text& text : texts)
            if (name == text.name)
                *text.member = toWXN(KESPA::RT::SmartPointer<KESPA::OPTION::IStringSetting>(setting)->getValue());
        for (const Number& number : numbers)
            if (name == number.name)
                *number.member = KESPA::RT::SmartPointer<KESPA::OPTION::IIntegerSetting>(setting)->getValue();
        if (name == "protocol") {
            KESPA::RT::SmartPointer<KESPA::OPTION::IChoiceSetting> choice(setting);
            m_protocol = toWXN(choice->retrieveChoiceAt(choice->retrieveChoice()));
        }
    }
    m_cached = true;
}

void KestoLDAPServer::getConfigName(WXNString& rConfigName) const
{
    fill();
    rConfigName = m_configName;
}

void KestoLDAPServer::getAuthorityName(WXNString& rAuthorityName) const
{
    fill();
    rAuthorityName = m_authorityName;
}

void KestoLDAPServer::getBindDN(WXNString& rBindDN) const
{
    fill();
    rBindDN = m_bindDN;
}

void KestoLDAPServer::getServerName(WXNString& rServerName) const
{
    fill();
    rServerName = m_serverName;
}

void KestoLDAPServer::getUserSearchPath(WXNString& rUserSearchPath) const
{
    fill();
    rUserSearchPath = m_userSearchPath;
}

void KestoLDAPServer::getGroupSearchPath(WXNString& rGroupSearchPath) const
{
    fill();
    rGroupSearchPath = m_groupSearchPath;
}

void KestoLDAPServer::getUserObjectClass(WXNString& rUserObjectClass) const
{
    fill();
    rUserObjectClass = m_userObjectClass;
}

void KestoLDAPServer::getGroupObjectClass(WXNString& rGroupObjectClass) const
{
    fill();
    rGroupObjectClass = m_groupObjectClass;
}

void KestoLDAPServer::getUserIdAttribute(WXNString& rUserIdAttribute) const
{
    fill();
    rUserIdAttribute = m_userIdAttribute;
}

void KestoLDAPServer::getGroupNameAttribute(WXNString& rGroupNameAttribute) const
{
    fill();
    rGroupNameAttribute = m_groupNameAttribute;
}

void KestoLDAPServer::getGroupMemberAttribute(WXNString& rGroupMemberAttribute) const
{
    fill();
    rGroupMemberAttribute = m_groupMemberAttribute;
}

void KestoLDAPServer::getTrustedCertificatesFile(WXNString& rCertificateFile) const
{
    fill();
    rCertificateFile = m_certificateFile;
}

void KestoLDAPServer::getClientCertificateFile(WXNString& rCertificateFile) const
{
    fill();
    rCertificateFile = m_clientCertificateFile;
}

void KestoLDAPServer::getClientKeyFile(WXNString& rKeyFile) const
{
    fill();
    rKeyFile = m_clientKeyFile;
}

void KestoLDAPServer::getProtocol(WXNString& rProtocol) const
{
    fill();
    rProtocol = m_protocol;
}

int KestoLDAPServer::getPortNumber() const
{
    fill();
    return m_portNumber;
}

int KestoLDAPServer::getLdapTimeout() const
{
    fill();
    return m_ldapTimeout;
}

int KestoLDAPServer::getLdapDebugLevel() const
{
    fill();
    return m_ldapDebugLevel;
}

}  // namespace security
}  // namespace qumo
