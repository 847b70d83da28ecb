#include "WXNHTTPNetscapeCookie.h"

#include "WXNHTTPHeaderGroup.h"
#include "WXNTokenizer.h"

namespace {

const char WhiteSpace[] = " \t\n";

}  // namespace

WXNHTTPNetscapeCookie::WXNHTTPNetscapeCookie(const WXNString& n, const WXNString& v)
    : WXNHTTPCookie(n, v), secure(false)
{
}

WXNHTTPNetscapeCookie::~WXNHTTPNetscapeCookie() {}

WXNString WXNHTTPNetscapeCookie::toString() const
{
    WXNString text = WXNHTTPCookie::toString();
    if (!expires.isNull()) {
        text += "; expires=";
        text += expires;
    }
    if (secure)
        text += "; secure";
    return text;
}

WXNHTTPNetscapeCookie::NetscapeCookieConverter::~NetscapeCookieConverter() {}

void WXNHTTPNetscapeCookie::NetscapeCookieConverter::cookiesToHeader(
    const CookieList& cookies, WXNHTTPHeaderGroup& headers) const
{
    for (WXNValSlistIterator<WXNSmrPtr<WXNHTTPCookie> > it(cookies); it();)
        headers.setHeaderField("Set-Cookie", it.key()->toString(), true);
}

void WXNHTTPNetscapeCookie::NetscapeCookieConverter::headerToCookies(const WXNString& header,
                                                                     CookieList& cookies) const
{
    WXNTokenizer pieces(header);
    for (;;) {
        WXNString piece = pieces(";");
        if (piece.isNull())
            return;
        WXNTokenizer parts(piece);
        WXNString cookieName = parts("=");
        WXNString cookieValue = parts(WhiteSpace);
        cookieName.trim(WhiteSpace);
        cookieValue.trim(WhiteSpace);
        if (cookieName.isNull() || cookieValue.isNull())
            continue;
        cookies.append(WXNSmrPtr<WXNHTTPCookie>(
            new WXNHTTPNetscapeCookie(cookieName, _decode(cookieValue))));
    }
}
