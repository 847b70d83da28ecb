// WXNHTTPCookie: one HTTP cookie (name, value held decoded, domain, path),
// and CookieConverter, which turns "Cookie" request headers into cookies and
// cookies into "Set-Cookie" response headers.
//
// Reading: a "Cookie" value that holds a "$" anywhere is read in the
// RFC 2965 form (only its first cookie), any other in the Netscape form
// (every "name=value" pair separated by ";"). Values are %-decoded, names
// are not. Writing always uses the Netscape form. Nothing throws:
// malformed pieces are skipped or end the reading.
//
// Ownership: lists own their cookies through the counted pointers. A cookie
// and its list belong to one message's thread; the converters are
// stateless and shared by all threads.
#ifndef WXN_HTTP_COOKIE_H
#define WXN_HTTP_COOKIE_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNHTTPHeaderGroup;

class WXNHTTPCookie {
public:
    typedef WXNValSlist<WXNSmrPtr<WXNHTTPCookie> > CookieList;

    class CookieConverter {
    public:
        virtual ~CookieConverter();
        // One "Set-Cookie2" header (joined with ", ") per cookie, in order.
        virtual void cookiesToHeader(const CookieList& cookies, WXNHTTPHeaderGroup& headers) const;
        // Appends the first cookie of an RFC 2965 value, with its "$Path"
        // and "$Domain".
        virtual void headerToCookies(const WXNString& value, CookieList& cookies) const;

        // Writes the cookies as "Set-Cookie" headers, whatever their class.
        static void convert(const CookieList& cookies, WXNHTTPHeaderGroup& headers);
        // Appends the cookies of every "Cookie" header (name without regard
        // to case), in header order; returns the number of such headers.
        static int convert(const WXNHTTPHeaderGroup& headers, CookieList& cookies);

    protected:
        // "%" and two hexadecimal digits become that byte; everything else,
        // a "%" without two digits included, is copied.
        static WXNString _decode(const WXNString& value);
    };

    // Domain and path empty.
    WXNHTTPCookie(const WXNString& name, const WXNString& value);
    virtual ~WXNHTTPCookie();

    // name=value, then "; domain=" and "; path=" when they are set; nothing
    // is encoded or quoted.
    virtual WXNString toString() const;

    const WXNString& getName() const { return name; }
    const WXNString& getValue() const { return value; }
    const WXNString& getDomain() const { return domain; }
    const WXNString& getPath() const { return path; }
    void setDomain(const WXNString& d) { domain = d; }
    void setPath(const WXNString& p) { path = p; }

protected:
    WXNString name;
    WXNString value;
    WXNString domain;
    WXNString path;
};

#endif
