// qumo::LegacyAuthenticator: authentication against the local accounts
// (HTTP Basic user and password) and authorization by the role stored with
// the caller's account, each answer cached in the caller's token, and
// only while the token's account is the one it was authenticated for
// (LegacyUserManager.h): a token of an account whose password was set
// again, that was deleted, or of which a later account of the same name
// was made, is granted nothing. Digest, certificate, multi-step and GSS
// authentication are not offered.
//
// Owned by LegacySecurityManager. Thread-safety: called from every request
// thread at once; it keeps no state of its own, and the tokens' caches are
// read and written only under the process-wide lock _cacheMapLock.
#ifndef QUMO_LEGACY_LEGACYAUTHENTICATOR_H
#define QUMO_LEGACY_LEGACYAUTHENTICATOR_H

#include "ClientAdmission.h"
#include "IAccountGeneration.h"
#include "IAuthenticator.h"
#include "IAuthenticatorHostUse.h"
#include "ISecurityToken.h"
#include "WXNCriticalSection.h"

namespace qumo {

class LegacySecurityManager;

namespace security {
// Guards every token's authorization cache.
extern WXNCriticalSection _cacheMapLock;
}  // namespace security

class LegacyAuthenticator : public security::IAuthenticator,
                            public security::IAuthenticatorHostUse,
                            public security::IAccountGeneration {
public:
    explicit LegacyAuthenticator(LegacySecurityManager* pSecurityManager);
    ~LegacyAuthenticator() override;

    // A new token when an account has exactly that name and password; null
    // otherwise, without a log line. A user text with an authority
    // ("authority/user") never matches a local account.
    WXNSmrPtr<security::ISecurityToken> authenticate(WXNString const& rUserInfo,
                                                     WXNString const& rPassword,
                                                     WXNString const& rUserHostID) const override;
    WXNSmrPtr<security::ISecurityToken> authenticate_digest(
        WXNString const& rAuthorization, WXNString const& rUserHostID) const override;
    WXNSmrPtr<security::ISecurityToken> authenticate_certificate(
        security::ICertificate const& cert) const override;
    bool validateCertificate(security::ICertificate const& cert) const override;
    // False: local accounts are the same from every host.
    bool readsUserHostID() const override { return false; }
    // The generation of the local account the user text names; empty when
    // it names none.
    WXNString accountGeneration(const WXNString& userInfo) const override;
    // Throws std::bad_cast for a token of another plug-in (unless class
    // authorization is switched off).
    bool authorize(WXNString const& rNamespace, WXNString const& rResourceName,
                   WXNString const& rResourceType,
                   security::ISecurityToken const& rpSecurityToken) const override;
    // The class of the instance, as resource type "class".
    bool authorize(WXNSmrPtr<IWexaInstanceName> const& rInstanceName,
                   WXNSmrPtr<security::ISecurityToken> const& rpSecurityToken,
                   WXNSmrPtr<IWexaOperation> const& rpOperation) const override;
    // What its connection check applies (ClientAdmission.h): the quarantine
    // of local endpoints alone, no trusted-client list, no exemption of
    // point-to-point links.
    static const ClientAdmission::Rules ClientFilterRules;
    bool authorizeClient(WXNString const& peerIP, WXNString const& myIP, bool isPPP,
                         bool isLoopback) const override;
    WXNSmrPtr<security::IContext> startAuthentication(
        WXNString const& rRequest, security::CredentialsVector& credentialList) override;
    security::IContext::AuthenticationStatus continueAuthentication(
        WXNSmrPtr<security::IContext>& ctx) override;
    WXNSmrPtr<security::IContext> startGssAuthentication(
        security::IStringCredential const& cred) override;
    security::IContext::AuthenticationStatus continueGssAuthentication(
        WXNSmrPtr<security::IContext>& ctx) override;

private:
    LegacyAuthenticator(const LegacyAuthenticator&);
    LegacyAuthenticator& operator=(const LegacyAuthenticator&);

    LegacySecurityManager* m_pSecurityManager;
};

}  // namespace qumo

#endif
