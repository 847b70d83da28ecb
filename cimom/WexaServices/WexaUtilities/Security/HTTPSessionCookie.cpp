#include "HTTPSessionCookie.h"

HTTPSessionCookie::HTTPSessionCookie(const WXNString& name, const WXNString& value, bool secure,
                                     std::chrono::seconds lifetime)
    : WXNHTTPNetscapeCookie(name, value), _lifetime(lifetime)
{
    setSecure(secure);
    if (lifetime.count() > 0)
        setPath("/");
}

HTTPSessionCookie::~HTTPSessionCookie() {}

WXNString HTTPSessionCookie::toString() const
{
    WXNString text = WXNHTTPNetscapeCookie::toString();
    if (_lifetime.count() > 0)
        text += "; Max-Age=" + WXNString::ultoa(static_cast<unsigned long>(_lifetime.count()));
    text += "; HttpOnly; SameSite=Strict";
    return text;
}
