// WXNHTTPNetscapeCookie: a cookie of the Netscape form, with the expiry
// text and the secure flag, and NetscapeCookieConverter, the reader and
// writer of that form (see WXNHTTPCookie.h).
//
// Same ownership and threading as WXNHTTPCookie.
#ifndef WXN_HTTP_NETSCAPE_COOKIE_H
#define WXN_HTTP_NETSCAPE_COOKIE_H

#include "WXNHTTPCookie.h"

class WXNHTTPNetscapeCookie : public WXNHTTPCookie {
public:
    class NetscapeCookieConverter : public WXNHTTPCookie::CookieConverter {
    public:
        ~NetscapeCookieConverter() override;
        // One "Set-Cookie" header per cookie, in order.
        void cookiesToHeader(const CookieList& cookies, WXNHTTPHeaderGroup& headers) const override;
        // Appends a cookie for every "name=value" piece up to ";": the value
        // ends at the first blank; a piece with an empty name or value is
        // skipped; an empty piece (";;", a leading ";") ends the reading.
        void headerToCookies(const WXNString& value, CookieList& cookies) const override;
    };

    // No expiry, not secure.
    WXNHTTPNetscapeCookie(const WXNString& name, const WXNString& value);
    ~WXNHTTPNetscapeCookie() override;

    // The base form, then "; expires=" when set and "; secure" when set.
    WXNString toString() const override;

    const WXNString& getExpires() const { return expires; }
    bool isSecure() const { return secure; }
    void setExpires(const WXNString& e) { expires = e; }
    void setSecure(bool s) { secure = s; }

protected:
    WXNString expires;
    bool secure;
};

#endif
