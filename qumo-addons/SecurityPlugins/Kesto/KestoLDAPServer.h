// qumo::security::KestoLDAPServer: a read-only view of one LDAP server
// configuration of the toolkit's options store. It reads nothing until its
// first getter, then every value at once, and keeps them for its life; it
// never holds the bind or client key password.
//
// Thread-safety: none; a listing's records are used by the thread that
// asked for them.
#ifndef QUMO_KESTO_KESTOLDAPSERVER_H
#define QUMO_KESTO_KESTOLDAPSERVER_H

#include "ILDAPServer.h"
#include "Kespa.h"
#include "WXNString.h"

namespace qumo {
namespace security {

class KestoLDAPServer : public ILDAPServer {
public:
    // The name is not used.
    KestoLDAPServer(KESPA::RT::SmartPointer<KESPA::CFG::IConfigId> configId, const WXNString& name,
                    KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> optionsManager);
    ~KestoLDAPServer() override;

    // Toolkit exceptions of the fill pass on; the record then fills again
    // on the next getter.
    void getConfigName(WXNString& rConfigName) const override;
    void getAuthorityName(WXNString& rAuthorityName) const override;
    void getBindDN(WXNString& rBindDN) const override;
    void getServerName(WXNString& rServerName) const override;
    void getUserSearchPath(WXNString& rUserSearchPath) const override;
    void getGroupSearchPath(WXNString& rGroupSearchPath) const override;
    void getUserObjectClass(WXNString& rUserObjectClass) const override;
    void getGroupObjectClass(WXNString& rGroupObjectClass) const override;
    void getUserIdAttribute(WXNString& rUserIdAttribute) const override;
    void getGroupNameAttribute(WXNString& rGroupNameAttribute) const override;
    void getGroupMemberAttribute(WXNString& rGroupMemberAttribute) const override;
    void getTrustedCertificatesFile(WXNString& rCertificateFile) const override;
    void getClientCertificateFile(WXNString& rCertificateFile) const override;
    void getClientKeyFile(WXNString& rKeyFile) const override;
    void getProtocol(WXNString& rProtocol) const override;
    // 0 when the configuration has no such setting.
    int getPortNumber() const override;
    int getLdapTimeout() const override;
    int getLdapDebugLevel() const override;

private:
    KestoLDAPServer(const KestoLDAPServer&) = delete;
    KestoLDAPServer& operator=(const KestoLDAPServer&) = delete;
    void fill() const;

    KESPA::RT::SmartPointer<KESPA::CFG::IConfigId> m_configId;
    KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> m_optionsManager;
    mutable bool m_cached;
    mutable WXNString m_configName;
    mutable WXNString m_authorityName;
    mutable WXNString m_bindDN;
    mutable WXNString m_serverName;
    mutable WXNString m_userSearchPath;
    mutable WXNString m_groupSearchPath;
    mutable WXNString m_userObjectClass;
    mutable WXNString m_groupObjectClass;
    mutable WXNString m_userIdAttribute;
    mutable WXNString m_groupNameAttribute;
    mutable WXNString m_groupMemberAttribute;
    mutable WXNString m_certificateFile;
    mutable WXNString m_clientCertificateFile;
    mutable WXNString m_clientKeyFile;
    mutable WXNString m_protocol;
    mutable int m_portNumber;
    mutable int m_ldapTimeout;
    mutable int m_ldapDebugLevel;
};

}  // namespace security
}  // namespace qumo

#endif
