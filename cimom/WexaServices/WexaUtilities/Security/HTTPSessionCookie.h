// HTTPSessionCookie: the "Set-Cookie" form of the authentication session
// cookie: the Netscape form, then "; HttpOnly; SameSite=Strict", so that
// page scripts cannot read it and other sites cannot send it along. On TLS
// connections it is also marked secure, so it never travels in the clear.
// A cookie given a lifetime (the login device token's) is kept that long
// ("; Max-Age="), over the whole site ("; path=/"); without one it lasts
// the client's session.
//
// Same ownership and threading as WXNHTTPCookie.
#ifndef HTTP_SESSION_COOKIE_H
#define HTTP_SESSION_COOKIE_H

#include <chrono>

#include "WXNHTTPNetscapeCookie.h"

class HTTPSessionCookie : public WXNHTTPNetscapeCookie {
public:
    HTTPSessionCookie(const WXNString& name, const WXNString& value, bool secure,
                      std::chrono::seconds lifetime = std::chrono::seconds(0));
    ~HTTPSessionCookie() override;

    WXNString toString() const override;

private:
    std::chrono::seconds _lifetime;
};

#endif
