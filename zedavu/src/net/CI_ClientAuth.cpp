// CI_ClientAuth: a request for credentials.
#include "CI_ClientAuth.h"

CI_ClientAuth::CI_ClientAuth(char const* localhost, char const* target, char const* user,
                             dv_bool_t canask)
    : _localhost(localhost), _user(user), _target(target), _canask(canask), _reuse(0),
      _mx_user(), _mx_password(CI_String::none), _interactive(0), _cookie(0)
{
}
