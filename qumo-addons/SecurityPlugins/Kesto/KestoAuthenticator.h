// qumo::security::KestoAuthenticator: password sign-in through the toolkit
// with a cache of sign-ins, authorization of every request by the caller's
// roles against the server's roles file, and the client address checks.
//
// The cache (setting "KestoAuthenticationCacheRefresh", seconds; 0 or
// absent: off) maps the authority, the user text and a keyed digest of the
// password to the token given, a failed sign-in to null; it is emptied
// whole when its period has passed or when it would pass 10,000 entries.
//
// A user's token is of the account it signed in to, in the generation the
// account had then (KESPA::UAM::IUser::getGeneration): once the account's
// password is set again or it is deleted, and for any later account of
// the same name, the toolkit gives it no role and it is granted nothing.
//
// Owned by KestoSecurityManager. Thread-safety: called from every request
// thread at once; the cache is guarded by _authenticationCacheMapLock and
// the tokens' authorization caches by _cacheMapLock, neither held while the
// toolkit or the roles file is asked.
#ifndef QUMO_KESTO_KESTOAUTHENTICATOR_H
#define QUMO_KESTO_KESTOAUTHENTICATOR_H

#include <map>
#include <string>
#include <vector>

#include "ClientAdmission.h"
#include "CI_Time.h"
#include "IAccountGeneration.h"
#include "IAuthenticator.h"
#include "ISecurityToken.h"
#include "WXNCriticalSection.h"

namespace qumo {
namespace security {

class KestoSecurityManager;
class KestoSecurityToken;

extern WXNCriticalSection _authenticationCacheMapLock;
extern WXNCriticalSection _cacheMapLock;

class KestoAuthenticator : public IAuthenticator, public IAccountGeneration {
public:
    static const size_t MAXIMUM_CACHE_ENTRIES = 10000;

    explicit KestoAuthenticator(KestoSecurityManager* pSecurityManager);
    ~KestoAuthenticator() override;

    // Null when the sign-in failed; PasswordExpiredException when the
    // toolkit asked for a new password.
    WXNSmrPtr<ISecurityToken> authenticate(WXNString const& rUserInfo, WXNString const& rPassword,
                                           WXNString const& rUserHostID) const override;
    // Not offered: always null.
    WXNSmrPtr<ISecurityToken> authenticate_digest(WXNString const& rAuthorization,
                                                  WXNString const& rUserHostID) const override;
    WXNSmrPtr<ISecurityToken> authenticate_certificate(ICertificate const& cert) const override;
    bool validateCertificate(ICertificate const& cert) const override;
    // std::bad_cast for a token of another plug-in (unless class
    // authorization is off).
    bool authorize(WXNString const& rNamespace, WXNString const& rResourceName,
                   WXNString const& rResourceType, ISecurityToken const& rpSecurityToken) const override;
    bool authorize(WXNSmrPtr<IWexaInstanceName> const& rInstanceName,
                   WXNSmrPtr<ISecurityToken> const& rpSecurityToken,
                   WXNSmrPtr<IWexaOperation> const& rpOperation) const override;
    // What its connection check applies (ClientAdmission.h): the trusted
    // clients while IP filtering is on, point-to-point links exempt.
    static const ClientAdmission::Rules ClientFilterRules;
    bool authorizeClient(WXNString const& peerIP, WXNString const& myIP, bool isPPP,
                         bool isLoopback) const override;
    // The toolkit's interactive sign-in; its exceptions pass on.
    WXNSmrPtr<IContext> startAuthentication(WXNString const& rRequest,
                                            CredentialsVector& credentialList) override;
    IContext::AuthenticationStatus continueAuthentication(WXNSmrPtr<IContext>& ctx) override;
    // Without a GSS mechanism: a null context, and AUTH_FAILED.
    WXNSmrPtr<IContext> startGssAuthentication(IStringCredential const& cred) override;
    IContext::AuthenticationStatus continueGssAuthentication(WXNSmrPtr<IContext>& ctx) override;

    // The generation of the local account the user text names; empty for
    // a user of another authority, whose password this server does not
    // keep, and for a name of no account.
    WXNString accountGeneration(const WXNString& userInfo) const override;
    // Whether a user's token is of its account as the account is now (a
    // certificate's, a GSS user's and another plug-in's always are).
    bool isCurrent(ISecurityToken const& rpSecurityToken) const;

    // rUserInfo: the authority name, "/" and the user name. The second form
    // also drops the user's sign-ins under any other user text.
    void deleteAuthenticatedUserFromCache(const WXNString& rUserInfo, const WXNString& rPassword);
    void deleteAuthenticatedUserFromCache(const WXNString& rUserInfo);

    // The roles that authorization finds for the token's caller: those
    // mapped to its certificate, its GSS names, or held by its account and
    // groups. Empty for a token of another plug-in and when the toolkit
    // fails (logged).
    std::vector<WXNString> rolesOf(ISecurityToken const& rpSecurityToken) const;

private:
    KestoAuthenticator(const KestoAuthenticator&) = delete;
    KestoAuthenticator& operator=(const KestoAuthenticator&) = delete;

    std::string _digest(const WXNString& password) const;
    std::vector<WXNString> _certificateRoles(const KestoSecurityToken& token) const;
    // who: the principal's authority and account, for the token's cache
    // keys. Toolkit failures pass on.
    std::vector<WXNString> _signedInRoles(const KestoSecurityToken& token, WXNString& who) const;
    bool _roleGrants(ISecurityToken const& token, const WXNString& key, const WXNString& role,
                     const WXNString& resource, const WXNString& resourceType) const;

    KestoSecurityManager* m_pSecurityManager;
    CI_RelTime m_iCacheMapValidityTimeSecs;
    mutable CI_AbsTime m_iCacheCreationTime;
    mutable std::map<std::string, WXNSmrPtr<ISecurityToken> > m_iAuthenticatedUsersCache;
    std::vector<unsigned char> _cacheKey;
};

}  // namespace security
}  // namespace qumo

#endif
