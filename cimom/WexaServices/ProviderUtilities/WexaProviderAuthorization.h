// WexaProviderAuthorization: the credentials of the caller of a provider
// call: either the authenticated caller's security token, or a digest, a
// user name and a password given as texts. A token-built record copies each
// text from the token on first use.
//
// Takes no lock; the getters fill fields of a shared record.
#ifndef WEXA_PROVIDER_AUTHORIZATION_H
#define WEXA_PROVIDER_AUTHORIZATION_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace security {
class ISecurityToken;
}
}

class WexaProviderAuthorization {
public:
    WexaProviderAuthorization();
    WexaProviderAuthorization(WXNString digest, const WXNString& username, const WXNString& password);
    explicit WexaProviderAuthorization(WXNSmrPtr<qumo::security::ISecurityToken> token);
    WexaProviderAuthorization(const WexaProviderAuthorization& other);
    ~WexaProviderAuthorization();

    // A field still empty is asked of the token ("digest", "username",
    // "password") before it is returned.
    const WXNString& getDigest();
    const WXNString& getUsername();
    const WXNString& getPassword();
    WXNSmrPtr<qumo::security::ISecurityToken> getSecurityToken() const;

private:
    WexaProviderAuthorization& operator=(const WexaProviderAuthorization&);

    const WXNString& _fromToken(const char* attribute, WXNString& field);

    WXNString _digest;
    WXNString _username;
    WXNString _password;
    WXNSmrPtr<qumo::security::ISecurityToken> _securityToken;
};

#endif
