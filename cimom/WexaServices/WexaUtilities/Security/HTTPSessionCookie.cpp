#include "HTTPSessionCookie.h"

HTTPSessionCookie::HTTPSessionCookie(const WXNString& name, const WXNString& value, bool secure)
    : WXNHTTPNetscapeCookie(name, value)
{
    setSecure(secure);
}

HTTPSessionCookie::~HTTPSessionCookie() {}

WXNString HTTPSessionCookie::toString() const
{
    WXNString text = WXNHTTPNetscapeCookie::toString();
    text += "; HttpOnly; SameSite=Strict";
    return text;
}
