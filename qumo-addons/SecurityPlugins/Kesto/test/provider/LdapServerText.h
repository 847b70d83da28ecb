// One LDAP server record as text for the tests: its values in getter order
// separated by "|", the three numbers last.
#ifndef KESTO_TEST_LDAP_SERVER_TEXT_H
#define KESTO_TEST_LDAP_SERVER_TEXT_H

#include <string>

#include "ILDAPServer.h"

namespace ktu {

inline std::string ldapServerText(const qumo::security::ILDAPServer& s)
{
    void (qumo::security::ILDAPServer::*const getters[])(WXNString&) const = {
        &qumo::security::ILDAPServer::getConfigName,          &qumo::security::ILDAPServer::getAuthorityName,
        &qumo::security::ILDAPServer::getProtocol,            &qumo::security::ILDAPServer::getServerName,
        &qumo::security::ILDAPServer::getBindDN,              &qumo::security::ILDAPServer::getUserSearchPath,
        &qumo::security::ILDAPServer::getGroupSearchPath,     &qumo::security::ILDAPServer::getUserIdAttribute,
        &qumo::security::ILDAPServer::getGroupNameAttribute,  &qumo::security::ILDAPServer::getUserObjectClass,
        &qumo::security::ILDAPServer::getGroupObjectClass,    &qumo::security::ILDAPServer::getGroupMemberAttribute,
        &qumo::security::ILDAPServer::getTrustedCertificatesFile, &qumo::security::ILDAPServer::getClientCertificateFile,
        &qumo::security::ILDAPServer::getClientKeyFile,
    };
    std::string text;
    for (auto getter : getters) {
        WXNString value;
        (s.*getter)(value);
        text += std::string(value.buffer() != nullptr ? value.buffer() : "", value.length()) + "|";
    }
    return text + std::to_string(s.getPortNumber()) + "|" + std::to_string(s.getLdapTimeout()) + "|" +
           std::to_string(s.getLdapDebugLevel());
}

}  // namespace ktu

#endif
