// WXNHTTPAuthentication: what the HTTP challenge ("WWW-Authenticate",
// WXNHTTPWWWAuthenticate) and the HTTP credentials ("Authorization",
// WXNHTTPAuthorization) share: the scheme and the Digest fields realm,
// nonce, opaque and algorithm. Its method codes are the authentication
// method codes of all security code.
//
// Plain values, copied by value; an object belongs to one thread.
#ifndef WXN_HTTP_AUTHENTICATION_H
#define WXN_HTTP_AUTHENTICATION_H

#include <cstdint>

#include "WXNString.h"

class WXNTokenizer;

class WXNHTTPAuthentication {
public:
    enum AUTHENTICATION_METHOD : int32_t {
        UNKNOWN_METHOD = 0,
        BASIC_METHOD = 1,
        DIGEST_METHOD = 2,
        CSO_METHOD = 3,  // the system's own: Digest-style fields, user and response in Base64
        NEGOTIATE = 4
    };
    // UNKOWN_DIGEST keeps its historical spelling.
    enum DIGEST_ALGORITHM : int32_t { UNKOWN_DIGEST = 0, MD5_DIGEST = 1, MD2_DIGEST = 2, SHA_DIGEST = 3 };

    // Basic, everything empty, UNKOWN_DIGEST.
    WXNHTTPAuthentication();
    // Digest with these fields.
    WXNHTTPAuthentication(const WXNString& realm, const WXNString& nonce, const WXNString& opaque,
                          DIGEST_ALGORITHM algorithm);
    // The method with data as its realm.
    WXNHTTPAuthentication(const WXNString& data, AUTHENTICATION_METHOD method);
    virtual ~WXNHTTPAuthentication();

    AUTHENTICATION_METHOD getMethod() const { return _method; }
    const WXNString& getRealm() const { return _realm; }
    const WXNString& getNonce() const { return _nonce; }
    const WXNString& getOpaque() const { return _opaque; }
    DIGEST_ALGORITHM getAlgorithm() const { return _algorithm; }

protected:
    // The scheme word: the first token up to a blank, tab or line feed,
    // trimmed of those.
    static WXNString _readScheme(WXNTokenizer& tokens);
    // The next "name=value" pair; false (and nothing more to read) once the
    // name is empty. Values are cut at the next comma, quoted or not, and
    // trimmed of white space and double quotes.
    static bool _readPair(WXNTokenizer& tokens, WXNString& name, WXNString& value);
    // "MD5", "MD2", "SHA" without regard to case; anything else UNKOWN_DIGEST.
    static DIGEST_ALGORITHM _algorithmFromText(const WXNString& text);
    // ", algorithm=MD2" or ", algorithm=SHA"; nothing for MD5 and unknown.
    static const char* _algorithmSuffix(DIGEST_ALGORITHM algorithm);
    // name="value" after ", " unless it is the first parameter.
    static void _appendParameter(WXNString& text, const char* name, const WXNString& value,
                                 bool first);

    AUTHENTICATION_METHOD _method;
    WXNString _realm;
    WXNString _nonce;
    WXNString _opaque;
    DIGEST_ALGORITHM _algorithm;
};

#endif
