// CI_ClientAuth: a client's request for credentials and the identify
// authority's answer (CI_Authority::Get_Credentials). The password is kept
// encrypted under the authority's secure application key.
// Thread-safety: one record is used by one call at a time.
#ifndef CI_CLIENTAUTH_H
#define CI_CLIENTAUTH_H

#include "CI_BlackString_U.h"
#include "CI_String.h"
#include "dv_si_types.h"

class CI_ClientAuth {
public:
    CI_ClientAuth(char const* localhost, char const* target, char const* user, dv_bool_t canask);

    CI_String const& getMXuser() const { return _mx_user; }
    CI_BlackString_U getMXpassword() const { return _mx_password; }
    dv_bool_t isInteractive() const { return _interactive; }
    long getCookie() const { return _cookie; }

private:
    friend class CI_Authority;

    CI_String _localhost;
    CI_String _user;
    CI_String _target;
    dv_bool_t _canask;
    dv_bool_t _reuse;
    CI_String _mx_user;
    CI_BlackString_U _mx_password;
    dv_bool_t _interactive;
    long _cookie;
};

#endif
