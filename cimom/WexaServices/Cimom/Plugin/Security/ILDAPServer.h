// qumo::security::ILDAPServer: one configured LDAP server. The bind
// password and the client key pass phrase are not readable through it.
#ifndef QUMO_SECURITY_ILDAPSERVER_H
#define QUMO_SECURITY_ILDAPSERVER_H

#include "WXNString.h"

namespace qumo {
namespace security {

class ILDAPServer {
public:
    virtual ~ILDAPServer() {}
    virtual void getConfigName(WXNString& value) const = 0;
    virtual void getAuthorityName(WXNString& value) const = 0;
    virtual void getBindDN(WXNString& value) const = 0;
    virtual void getServerName(WXNString& value) const = 0;
    virtual void getUserSearchPath(WXNString& value) const = 0;
    virtual void getGroupSearchPath(WXNString& value) const = 0;
    virtual void getUserObjectClass(WXNString& value) const = 0;
    virtual void getGroupObjectClass(WXNString& value) const = 0;
    virtual void getUserIdAttribute(WXNString& value) const = 0;
    virtual void getGroupNameAttribute(WXNString& value) const = 0;
    virtual void getGroupMemberAttribute(WXNString& value) const = 0;
    virtual void getTrustedCertificatesFile(WXNString& value) const = 0;
    virtual void getClientCertificateFile(WXNString& value) const = 0;
    virtual void getClientKeyFile(WXNString& value) const = 0;
    virtual void getProtocol(WXNString& value) const = 0;
    virtual int getPortNumber() const = 0;
    virtual int getLdapTimeout() const = 0;
    virtual int getLdapDebugLevel() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
