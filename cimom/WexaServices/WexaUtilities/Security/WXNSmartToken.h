// WXNSmartToken: a caller's credentials (user name, password or digest,
// authentication method) packed into one text, and taken apart again.
//
// Token text: three fields, each written as ":", its length in bytes in
// decimal, ":" and the field text: the method code, the user name in
// Base64, and the password or digest (in Base64 for the CSO method). A text
// not in that form is a bare digest of the digest method.
//
// One object belongs to one thread at a time.
#ifndef WXNSMARTTOKEN_H
#define WXNSMARTTOKEN_H

#include "WXNString.h"

class WXNSmartToken {
public:
    // Authentication method codes.
    enum { UNKNOWN_METHOD = 0, BASIC_METHOD = 1, DIGEST_METHOD = 2, CSO_METHOD = 3, NEGOTIATE = 4 };

    static const char SMARTTOKEN_DELIMITER;        // ':'
    static const WXNString USER_TYPE_LDAP_USER;    // " LDAP User "
    static const WXNString USER_TYPE_WEXA_USER;    // " Wexa User "

    // Takes a token text apart.
    explicit WXNSmartToken(const WXNString& text);
    // Stores the three values and builds the token text.
    WXNSmartToken(const WXNString& userName, const WXNString& passwordOrDigest, int authMethod);

    WXNString getUserName() const { return _userName; }
    WXNString getDigest() const { return _passwordOrDigest; }
    int getAuthenticationMethod() const { return _authMethod; }
    WXNString getSmartToken() const { return _smartToken; }

    // USER_TYPE_LDAP_USER for the CSO method, USER_TYPE_WEXA_USER for the
    // basic and digest methods, empty otherwise.
    WXNString getUserType();

private:
    WXNSmartToken(const WXNSmartToken&);
    WXNSmartToken& operator=(const WXNSmartToken&);

    void _build();

    WXNString _userName;
    WXNString _passwordOrDigest;
    int _authMethod;
    WXNString _smartToken;
};

#endif
