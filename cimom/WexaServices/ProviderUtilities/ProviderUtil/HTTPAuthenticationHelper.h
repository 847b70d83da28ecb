// HTTPAuthenticationHelper: turns a user name and password into the
// identifier the security code stores with a local account, which depends
// on the HTTP authentication method. The identifiers are secrets and are
// never logged. One process-wide instance without state: any thread may
// call it at once.
#ifndef HTTP_AUTHENTICATION_HELPER_H
#define HTTP_AUTHENTICATION_HELPER_H

#include "WXNHTTPAuthentication.h"
#include "WXNString.h"

class HTTPAuthenticationHelper {
public:
    static HTTPAuthenticationHelper& getInstance();

    // Empty for a method without an identifier. The Digest form passes on
    // the network exception when the local host name cannot be read.
    WXNString generateId(const WXNString& username, const WXNString& password,
                         WXNHTTPAuthentication::AUTHENTICATION_METHOD method) const;

private:
    HTTPAuthenticationHelper();
    ~HTTPAuthenticationHelper();
    HTTPAuthenticationHelper(const HTTPAuthenticationHelper&);
    HTTPAuthenticationHelper& operator=(const HTTPAuthenticationHelper&);

    WXNString getBASICAuthUniqueId(const WXNString& username, const WXNString& password) const;
    WXNString getDIGESTAuthUniqueId(const WXNString& username, const WXNString& password) const;
    WXNString getCSOAuthUniqueId(const WXNString& username, const WXNString& password) const;
};

#endif
