// qumo::LegacySecurityToken: a caller authenticated by the legacy security
// plug-in. Its identifier is the caller's HTTP Basic credential (Base64 of
// "user:password"); it lives only in memory and is never logged. Each
// token carries the cache of the authorization answers computed for it,
// shared by all copies of the cache pointer and guarded by the
// authenticator's process-wide cache lock.
//
// A token is of the account it was authenticated for, in the generation it
// had then (PasswordHash::generation): once that account's password is set
// again or the account is deleted, and for any later account of the same
// name, the user manager and the authenticator answer it nothing.
//
// Created by LegacyAuthenticator::authenticate; shared through WXNSmrPtr.
// The identifier is fixed at construction, so reads need no lock.
#ifndef QUMO_LEGACY_LEGACYSECURITYTOKEN_H
#define QUMO_LEGACY_LEGACYSECURITYTOKEN_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

namespace qumo {

class LegacySecurityToken : public security::ISecurityToken {
public:
    typedef WXNValMap<WXNString, bool> AuthorizationCache;

    // role: the role the account held when it was authenticated;
    // generation: the account's then (empty: of no account).
    explicit LegacySecurityToken(WXNString identifier, WXNString role = WXNString(),
                                 WXNString generation = WXNString());
    ~LegacySecurityToken() override;

    // "qumo::security::userName": the user name of the credential (see
    // getUserID); the server tells callers apart by it.
    // "qumo::security::userRole": the account's role, which the pages'
    // role rules read (the user manager lists no roles).
    // False, value untouched, for any other name, a credential that names
    // no user, or a token made without a role.
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override;
    // Empty.
    WXNString toString() const override;

    WXNString getUniqueIdentifier() const;
    const WXNString& generation() const { return m_generation; }
    // The user name in the identifier (the text before its first ":");
    // userId is left as it is when there is no ":".
    void getUserID(WXNString& userId) const;
    WXNSmrPtr<AuthorizationCache> getAuthorizationCache() const;

private:
    LegacySecurityToken(const LegacySecurityToken&);
    LegacySecurityToken& operator=(const LegacySecurityToken&);

    const WXNString m_iUniqueIdentifier;
    const WXNString m_role;
    const WXNString m_generation;
    WXNSmrPtr<AuthorizationCache> m_authCache;
};

}  // namespace qumo

#endif
