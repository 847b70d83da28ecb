#include "WXNHTTPCookie.h"

#include <cctype>
#include <string>

#include "WXNHTTPHeaderGroup.h"
#include "WXNHTTPNetscapeCookie.h"
#include "WXNTokenizer.h"

namespace {

const char WhiteSpace[] = " \t\n";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// One RFC 2965 piece, split at "=" into its trimmed attribute name and the
// text up to a further "=".
struct Attribute {
    WXNString name;
    WXNString text;
};

Attribute nextAttribute(WXNTokenizer& pieces)
{
    WXNString piece = pieces(";");
    piece.trim(WhiteSpace);
    WXNTokenizer parts(piece);
    Attribute a;
    a.name = parts("=");
    a.name.trim(WhiteSpace);
    a.text = parts("=");
    return a;
}

}  // namespace

// The shared, stateless converters, alive from library load to exit.
static const WXNHTTPCookie::CookieConverter COOKIE_CONVERTER;
static const WXNHTTPNetscapeCookie::NetscapeCookieConverter NETSCAPE_CONVERTER;

WXNHTTPCookie::WXNHTTPCookie(const WXNString& n, const WXNString& v) : name(n), value(v) {}

WXNHTTPCookie::~WXNHTTPCookie() {}

WXNString WXNHTTPCookie::toString() const
{
    WXNString text = name;
    text += '=';
    text += value;
    if (!domain.isNull()) {
        text += "; domain=";
        text += domain;
    }
    if (!path.isNull()) {
        text += "; path=";
        text += path;
    }
    return text;
}

WXNHTTPCookie::CookieConverter::~CookieConverter() {}

WXNString WXNHTTPCookie::CookieConverter::_decode(const WXNString& text)
{
    const char* in = text.data();
    const size_t length = text.length();
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (in[i] == '%' && i + 2 < length && isHex(in[i + 1]) && isHex(in[i + 2])) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return WXNString(out.data(), out.size());
}

void WXNHTTPCookie::CookieConverter::cookiesToHeader(const CookieList& cookies,
                                                     WXNHTTPHeaderGroup& headers) const
{
    for (WXNValSlistIterator<WXNSmrPtr<WXNHTTPCookie> > it(cookies); it();)
        headers.setHeaderField("Set-Cookie2", it.key()->toString(), true);
}

void WXNHTTPCookie::CookieConverter::headerToCookies(const WXNString& header,
                                                     CookieList& cookies) const
{
    WXNString text = header;
    text.replace(',', ';');
    WXNTokenizer pieces(text);
    WXNString start = text;
    start.trim(WhiteSpace);
    Attribute a = nextAttribute(pieces);
    if (start.beginsWith("$Version", 0)) {
        if (a.name != "$Version" || a.text.isNull())
            return;
        a = nextAttribute(pieces);
    }
    if (a.name.isNull())
        return;
    WXNString cookieValue = a.text;
    cookieValue.trim(WhiteSpace);
    WXNSmrPtr<WXNHTTPCookie> cookie(new WXNHTTPCookie(a.name, _decode(cookieValue)));
    cookies.append(cookie);

    a = nextAttribute(pieces);
    if (a.name != "$Path")
        return;
    cookie->setPath(a.text);
    a = nextAttribute(pieces);
    if (a.name == "$Domain")
        cookie->setDomain(a.text);
}

void WXNHTTPCookie::CookieConverter::convert(const CookieList& cookies,
                                             WXNHTTPHeaderGroup& headers)
{
    NETSCAPE_CONVERTER.cookiesToHeader(cookies, headers);
}

int WXNHTTPCookie::CookieConverter::convert(const WXNHTTPHeaderGroup& headers,
                                            CookieList& cookies)
{
    int read = 0;
    const int count = headers.getNumberOfHeaders();
    for (int i = 0; i < count; ++i) {
        if (!headers.getHeaderFieldNameAt(i)->equalsIgnoreCase("Cookie"))
            continue;
        const WXNString& value = *headers.getHeaderFieldAt(i);
        const CookieConverter& reader =
            value.find('$') >= 0 ? COOKIE_CONVERTER : static_cast<const CookieConverter&>(NETSCAPE_CONVERTER);
        reader.headerToCookies(value, cookies);
        ++read;
    }
    return read;
}
