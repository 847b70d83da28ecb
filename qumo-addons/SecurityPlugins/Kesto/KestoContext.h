// qumo::security::KestoContext: one interactive sign-in through the
// toolkit, from startAuthentication until its status is no longer
// AUTH_CONT. It holds the toolkit's latest answer, whose wanted
// credentials it hands out (without values) and fills from the caller's.
//
// Owned by the caller (the WS-Trust service keeps it between exchanges);
// used by one request at a time, takes no lock.
#ifndef QUMO_KESTO_KESTOCONTEXT_H
#define QUMO_KESTO_KESTOCONTEXT_H

#include "IContext.h"
#include "Kespa.h"

namespace qumo {
namespace security {

class KestoSecurityManager;

class KestoContext : public IContext {
public:
    KestoContext(KestoSecurityManager* securityManager,
                 const KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse>& response);
    ~KestoContext() override;

    AuthenticationStatus getAuthenticationStatus() const override;
    // A new user token for every call once the sign-in succeeded, else null.
    WXNSmrPtr<ISecurityToken> getToken() const override;
    CredentialsVector getCredentials() const override;
    // InvalidArgumentException for a wanted credential that is missing or
    // of the wrong kind; those assigned before it stay assigned.
    void update(CredentialsVector const& credMap) override;

    KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse> getResponse() const { return _resp; }
    void setResponse(const KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse>& response)
    {
        _resp = response;
    }

    // InvalidArgumentException for a status outside the toolkit's three.
    static AuthenticationStatus cvtStatusKespa2Qumo(KESPA::AUTHN::KESPA_AuthenticationStatus status);

private:
    KestoContext(const KestoContext&) = delete;
    KestoContext& operator=(const KestoContext&) = delete;

    CredentialsVector cv;
    KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse> _resp;
    KestoSecurityManager* _securityManager;
};

}  // namespace security
}  // namespace qumo

#endif
