// qumo::security::IAccountGeneration: what a security manager's
// authenticator may also implement so that what the server hands a client
// for an account (a login device token, LoginDeviceToken.h) ends with the
// account's password and with the account itself. The generation is a
// text that changes whenever the account's password is set and whenever an
// account of that name is made, and tells nothing of the password; empty
// for a name that is no account whose generation the manager knows, which
// is then handed nothing of the kind.
//
// Thread-safety: any thread.
#ifndef QUMO_SECURITY_IACCOUNTGENERATION_H
#define QUMO_SECURITY_IACCOUNTGENERATION_H

#include "WXNString.h"

namespace qumo {
namespace security {

class IAccountGeneration {
public:
    virtual ~IAccountGeneration() {}
    // userInfo: the user text of a login, as authenticate takes it.
    virtual WXNString accountGeneration(const WXNString& userInfo) const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
