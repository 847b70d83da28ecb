// WXNHTTPWWWAuthenticate: one challenge of a "WWW-Authenticate" header:
// built from its parts or parsed from a header value, and written back as
// a header value. Only "Basic" and "Digest" are recognised when parsing;
// "Negotiate" is written but parses as UNKNOWN_METHOD.
//
// Plain value; an object belongs to one thread.
#ifndef WXN_HTTP_WWW_AUTHENTICATE_H
#define WXN_HTTP_WWW_AUTHENTICATE_H

#include "WXNHTTPAuthentication.h"

class WXNHTTPWWWAuthenticate : public WXNHTTPAuthentication {
public:
    // Basic, everything empty, not stale.
    WXNHTTPWWWAuthenticate();
    // A Digest challenge.
    WXNHTTPWWWAuthenticate(const WXNString& realm, const WXNString& nonce, const WXNString& opaque,
                           DIGEST_ALGORITHM algorithm, bool stale);
    // The server's challenges: BASIC_METHOD with the HTTP realm, NEGOTIATE
    // with an empty realm or the server's token.
    WXNHTTPWWWAuthenticate(const WXNString& realm, AUTHENTICATION_METHOD method);
    ~WXNHTTPWWWAuthenticate() override;

    // Parses a header value (without the header name) into this object,
    // which callers construct fresh. Never throws; what the value does not
    // mention keeps its constructed value.
    void initialize(const WXNString& value);
    // The header value, without name and line end. The domain is never
    // written.
    WXNString getText() const;

    const WXNString& getDomain() const { return _domain; }
    bool isStale() const { return _stale; }

private:
    WXNString _domain;
    bool _stale;
};

#endif
