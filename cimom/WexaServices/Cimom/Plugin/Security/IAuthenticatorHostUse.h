// qumo::security::IAuthenticatorHostUse: what an authenticator may also
// implement to tell whether it reads the client's host (rUserHostID) in
// authenticate and authenticate_digest. The host's name costs a reverse
// look-up on every new connection; for an authenticator that says it does
// not read it, the server passes the client's address text instead. One
// that does not implement this interface is given the name.
#ifndef QUMO_SECURITY_IAUTHENTICATORHOSTUSE_H
#define QUMO_SECURITY_IAUTHENTICATORHOSTUSE_H

namespace qumo {
namespace security {

class IAuthenticatorHostUse {
public:
    virtual ~IAuthenticatorHostUse() {}
    virtual bool readsUserHostID() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
