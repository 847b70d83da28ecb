// qumo::security::IContext: the state of one multi-step authentication,
// from its start until the status is AUTH_SUCCESS or AUTH_FAILED.
#ifndef QUMO_SECURITY_ICONTEXT_H
#define QUMO_SECURITY_ICONTEXT_H

#include "ICredential.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace security {

class ISecurityToken;

class IContext {
public:
    enum AuthenticationStatus {
        AUTH_CONT = 0,  // more steps needed
        AUTH_SUCCESS = 1,
        AUTH_FAILED = 2
    };

    virtual ~IContext() {}
    virtual AuthenticationStatus getAuthenticationStatus() const = 0;
    virtual WXNSmrPtr<ISecurityToken> getToken() const = 0;
    virtual CredentialsVector getCredentials() const = 0;
    virtual void update(CredentialsVector const& credMap) = 0;
};

}  // namespace security
}  // namespace qumo

#endif
