// WXNSmartToken: a caller's credentials (user name, password or digest,
// authentication method) packed into one text, and taken apart again.
//
// Token text: three fields, each written as ":", its length in bytes in
// decimal, ":" and the field text: the method code, the user name in
// Base64, and the password or digest (in Base64 for CSO_METHOD, as it is
// otherwise). A text not in that form is a bare digest of DIGEST_METHOD.
//
// The object holds a secret: every copy of it lives in memory that is
// wiped when freed, and nothing here logs it; callers must not either.
// One object belongs to one thread at a time; it is not copied.
#ifndef WXNSMARTTOKEN_H
#define WXNSMARTTOKEN_H

#include "WXNHTTPAuthentication.h"
#include "WXNString.h"

class WXNSmartToken {
public:
    typedef WXNHTTPAuthentication::AUTHENTICATION_METHOD AUTHENTICATION_METHOD;
    static constexpr AUTHENTICATION_METHOD UNKNOWN_METHOD = WXNHTTPAuthentication::UNKNOWN_METHOD;
    static constexpr AUTHENTICATION_METHOD BASIC_METHOD = WXNHTTPAuthentication::BASIC_METHOD;
    static constexpr AUTHENTICATION_METHOD DIGEST_METHOD = WXNHTTPAuthentication::DIGEST_METHOD;
    static constexpr AUTHENTICATION_METHOD CSO_METHOD = WXNHTTPAuthentication::CSO_METHOD;
    static constexpr AUTHENTICATION_METHOD NEGOTIATE = WXNHTTPAuthentication::NEGOTIATE;

    static const char SMARTTOKEN_DELIMITER;      // ':'
    static const WXNString USER_TYPE_LDAP_USER;  // " LDAP User "
    static const WXNString USER_TYPE_WEXA_USER;  // " Wexa User "

    // Takes a token text apart. A text in token form with fewer than three
    // fields throws WXNBoundsException.
    explicit WXNSmartToken(const WXNString& text);
    // Stores the three values and builds the token text.
    WXNSmartToken(const WXNString& userName, const WXNString& passwordOrDigest,
                  AUTHENTICATION_METHOD authMethod);
    // DIGEST_METHOD keeps the digest of "user:password:scope"; every other
    // method keeps the password itself.
    WXNSmartToken(const WXNString& userName, const WXNString& password, const WXNString& scope,
                  AUTHENTICATION_METHOD authMethod);

    WXNString getUserName() const { return _userName; }
    WXNString getDigest() const { return _passwordOrDigest; }
    AUTHENTICATION_METHOD getAuthenticationMethod() const { return _authMethod; }
    WXNString getSmartToken() const { return _smartToken; }

    // USER_TYPE_LDAP_USER for CSO_METHOD, USER_TYPE_WEXA_USER for
    // BASIC_METHOD and DIGEST_METHOD, empty otherwise.
    WXNString getUserType() const;

private:
    WXNSmartToken(const WXNSmartToken&) = delete;
    WXNSmartToken& operator=(const WXNSmartToken&) = delete;

    void _build();

    WXNString _userName;
    WXNString _passwordOrDigest;
    AUTHENTICATION_METHOD _authMethod;
    WXNString _smartToken;
};

#endif
