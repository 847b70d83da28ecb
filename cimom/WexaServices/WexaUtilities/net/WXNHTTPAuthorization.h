// WXNHTTPAuthorization: the credentials of an "Authorization" header:
// Basic (the token kept as received, not decoded), Digest (RFC 2069
// fields), "cso" (user and response Base64-decoded) and Negotiate, whose
// token stays only in the whole header text (getAuthorizationHeader).
//
// Plain value; an object belongs to one thread. It may hold a password or
// a credentials token, in strings that are wiped when freed; never log it.
#ifndef WXN_HTTP_AUTHORIZATION_H
#define WXN_HTTP_AUTHORIZATION_H

#include "WXNHTTPAuthentication.h"

class WXNHTTPAuthorization : public WXNHTTPAuthentication {
public:
    // Basic, everything empty.
    WXNHTTPAuthorization();
    // Digest credentials built from their parts; the header text stays empty.
    WXNHTTPAuthorization(const WXNString& username, const WXNString& realm,
                         const WXNString& digesturi, const WXNString& response,
                         const WXNString& nonce, const WXNString& opaque,
                         DIGEST_ALGORITHM algorithm);
    ~WXNHTTPAuthorization() override;

    // Parses a header value (without the header name) into this object,
    // which callers construct fresh. Never throws. Scheme words: "Basic",
    // "Digest", "cso", and "Negotiate", "Kerberos", "NTLM" for NEGOTIATE;
    // anything else UNKNOWN_METHOD.
    void initialize(const WXNString& value);
    // The header value: "Basic " and the token, or the Digest form for
    // every other method (cso credentials too, with their decoded values).
    WXNString getText() const;

    const WXNString& getUsername() const { return _username; }
    const WXNString& getDigestUri() const { return _digesturi; }
    const WXNString& getResponse() const { return _response; }
    // The whole value given to initialize; empty for objects built from parts.
    const WXNString& getAuthorizationHeader() const { return _header; }

private:
    WXNString _username;
    WXNString _digesturi;
    WXNString _response;
    WXNString _header;
};

#endif
