// CI_ServerAuth: credentials for the authenticate authority to check
// (CI_Authority::Validate_Credentials), with facts about the client for the
// log, and the capability the authority grants.
// Thread-safety: one record is used by one call at a time.
#ifndef CI_SERVERAUTH_H
#define CI_SERVERAUTH_H

#include "CI_BlackString_U.h"
#include "CI_String.h"
#include "dv_si_types.h"

struct sockaddr;

class CI_ServerAuth {
public:
    // password is encrypted under the authority's secure application key;
    // clientAddr (may be null) is shown as a.b.c.d[:port], or as
    // "---.---.---.---" for anything but IPv4.
    CI_ServerAuth(CI_String const& target, CI_String const& user,
                  CI_BlackString_U const& password, CI_String const& clientHost,
                  CI_String const& clientUser, CI_String const& clientPid,
                  CI_String const& clientDescription, struct sockaddr const* clientAddr);
    virtual ~CI_ServerAuth();

    virtual dv_bool_t isStdCapability() const { return _StdCapability; }
    virtual dv_bool_t logAsError() const { return _logError; }
    // The privilege of a standard capability, else 0.
    virtual int getStdCapability() const { return _StdCapability ? _priv : 0; }
    // "None", "All", "Monitor" and "Ping" are the standard capabilities.
    virtual void setCapability(CI_String const& capability);

    CI_String const& getCapability() const { return _capability; }
    CI_String const& getClientIP() const { return _clientIP; }

private:
    friend class CI_Authority;

    CI_String _target;
    CI_String _mx_user;
    CI_BlackString_U _mx_password;
    CI_String _clientHost;
    CI_String _clientUser;
    CI_String _clientPid;
    CI_String _clientDescription;
    CI_String _clientIP;
    CI_String _capability;
    int _priv;
    dv_bool_t _StdCapability;
    dv_bool_t _logError;
};

#endif
