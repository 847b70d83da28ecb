// qumo::security::IAuthenticator: authentication and authorization of a
// security plug-in. Credentials are refused with a null token, access with
// false. Shared by all request threads; implementations must accept
// concurrent calls.
#ifndef QUMO_SECURITY_IAUTHENTICATOR_H
#define QUMO_SECURITY_IAUTHENTICATOR_H

#include "ICredential.h"
#include "IContext.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;
class IWexaOperation;

namespace qumo {
namespace security {

class ICertificate;
class ISecurityToken;
class IStringCredential;

class IAuthenticator {
public:
    virtual ~IAuthenticator() {}

    // rUserHostID: the client's host as the HTTP layer sees it.
    virtual WXNSmrPtr<ISecurityToken> authenticate(WXNString const& rUserInfo,
                                                   WXNString const& rPassword,
                                                   WXNString const& rUserHostID) const = 0;
    // The HTTP authorization header text and the client's host.
    virtual WXNSmrPtr<ISecurityToken> authenticate_digest(WXNString const& rAuthorization,
                                                          WXNString const& rUserHostID) const = 0;
    virtual WXNSmrPtr<ISecurityToken> authenticate_certificate(ICertificate const& cert) const = 0;
    virtual bool validateCertificate(ICertificate const& cert) const = 0;
    // True when the caller may use the resource.
    virtual bool authorize(WXNString const& rNamespace, WXNString const& rResourceName,
                           WXNString const& rResourceType,
                           ISecurityToken const& rpSecurityToken) const = 0;
    virtual bool authorize(WXNSmrPtr<IWexaInstanceName> const& rInstanceName,
                           WXNSmrPtr<ISecurityToken> const& rpSecurityToken,
                           WXNSmrPtr<IWexaOperation> const& rpOperation) const = 0;
    // True when the client address may connect.
    virtual bool authorizeClient(WXNString const& peerIP, WXNString const& myIP, bool isPPP,
                                 bool isLoopback) const = 0;
    virtual WXNSmrPtr<IContext> startAuthentication(WXNString const& rRequest,
                                                    CredentialsVector& credentialList) = 0;
    virtual IContext::AuthenticationStatus continueAuthentication(WXNSmrPtr<IContext>& ctx) = 0;
    virtual WXNSmrPtr<IContext> startGssAuthentication(IStringCredential const& cred) = 0;
    virtual IContext::AuthenticationStatus continueGssAuthentication(WXNSmrPtr<IContext>& ctx) = 0;
};

}  // namespace security
}  // namespace qumo

#endif
