// Cookies: the Netscape and RFC 2965 readers behind the "Cookie" header,
// the choice between them, %-decoding, and the "Set-Cookie" writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WXNHTTPCookie.h"
#include "WXNHTTPHeaderGroup.h"
#include "WXNHTTPNetscapeCookie.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

// "name=value" of each cookie, with "|path|domain" when either is set.
std::vector<std::string> describe(const WXNHTTPCookie::CookieList& cookies)
{
    std::vector<std::string> out;
    for (WXNValSlistIterator<WXNSmrPtr<WXNHTTPCookie> > it(cookies); it();) {
        const WXNHTTPCookie& c = *it.key();
        std::string d = str(c.getName()) + "=" + str(c.getValue());
        if (!c.getPath().isNull() || !c.getDomain().isNull())
            d += "|" + str(c.getPath()) + "|" + str(c.getDomain());
        out.push_back(d);
    }
    return out;
}

std::vector<std::string> readHeader(const char* name, const std::string& value)
{
    WXNHTTPHeaderGroup headers;
    headers.setHeaderField(name, WXNString(value.data(), value.size()), true);
    WXNHTTPCookie::CookieList cookies;
    WXNHTTPCookie::CookieConverter::convert(headers, cookies);
    return describe(cookies);
}

typedef std::vector<std::string> V;

}  // namespace

TEST(WxnHTTPCookie, ReadsTheNetscapeForm)
{
    struct {
        std::string value;
        V expected;
    } cases[] = {
        {"a=1; b=%41%62; c=x%2fy", {"a=1", "b=Ab", "c=x/y"}},
        {"QumoSecurity=3F2504E0-4F89-11D3-9A0C-0305E82C3301", {"QumoSecurity=3F2504E0-4F89-11D3-9A0C-0305E82C3301"}},
        // An empty value, a blank right after "=", or no "=" skips the piece only.
        {"a=; b= 2; c; d=4", {"d=4"}},
        {"=1; b=2", {"b=2"}},
        // A value ends at its first blank; a further "=" stays in it.
        {"a=one two; b=x=y", {"a=one", "b=x=y"}},
        {"a=\"quoted\"", {"a=\"quoted\""}},
        // An empty piece ends the reading.
        {"a=1;; b=2", {"a=1"}},
        {"; a=1", {}},
        {"a=1; ; b=2", {"a=1", "b=2"}},
        // A "%" without two hexadecimal digits stays as it is.
        {"a=100%; b=%4; c=%4G%41", {"a=100%", "b=%4", "c=%4GA"}},
        {"a=%00z", {std::string("a=\0z", 4)}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readHeader("Cookie", c.value), c.expected) << c.value;
}

TEST(WxnHTTPCookie, ADollarChoosesTheRFC2965Form)
{
    struct {
        std::string value;
        V expected;
    } cases[] = {
        {"$Version=\"1\"; Customer=\"WILE_E_COYOTE\"; $Path=\"/acme\"",
         {"Customer=\"WILE_E_COYOTE\"|\"/acme\"|"}},
        {"$Version=1; part=%41b; $Path=/acme; $Domain=.example.com; other=2",
         {"part=Ab|/acme|.example.com"}},
        // Commas separate like semicolons; only the first cookie is read.
        {"$Version=1, a=1, b=2", {"a=1"}},
        // $Domain counts only right after $Path.
        {"$Version=1; a=1; $Domain=d", {"a=1"}},
        // The attribute name must be exactly "$Version" with a value.
        {"$version=1; a=1", {}},
        {"$Version=; a=1", {}},
        // Without $Version the first piece is the cookie.
        {"a=1; $Path=/p", {"a=1|/p|"}},
        // A "$" inside a Netscape value switches readers too: one cookie only.
        {"a=x$y; b=2", {"a=x$y"}},
        {"$Version=1; =x", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readHeader("Cookie", c.value), c.expected) << c.value;
}

TEST(WxnHTTPCookie, HeaderNamesMatchWithoutRegardToCase)
{
    EXPECT_EQ(readHeader("cookie", "a=1"), V{"a=1"});
    EXPECT_EQ(readHeader("COOKIE", "$Version=1; a=1"), V{"a=1"});
    EXPECT_EQ(readHeader("Cookie2", "a=1"), V{});
    EXPECT_EQ(readHeader("Set-Cookie", "a=1"), V{});

    // Headers are read in their order and the count of cookie headers is returned.
    WXNHTTPHeaderGroup headers;
    headers.setHeaderField("Host", "h", true);
    headers.setHeaderField("cookie", "a=1; b=2", true);
    WXNHTTPCookie::CookieList cookies;
    cookies.append(WXNSmrPtr<WXNHTTPCookie>(new WXNHTTPCookie("kept", "0")));
    EXPECT_EQ(WXNHTTPCookie::CookieConverter::convert(headers, cookies), 1);
    EXPECT_EQ(describe(cookies), (V{"kept=0", "a=1", "b=2"}));
}

TEST(WxnHTTPCookie, WritesSetCookieHeaders)
{
    WXNHTTPCookie plain("a", "1;2");
    EXPECT_EQ(str(plain.toString()), "a=1;2");
    plain.setPath("/cimom");
    plain.setDomain(".example.com");
    EXPECT_EQ(str(plain.toString()), "a=1;2; domain=.example.com; path=/cimom");

    WXNHTTPNetscapeCookie session("QumoSecurity", "id");
    EXPECT_FALSE(session.isSecure());
    EXPECT_EQ(str(session.toString()), "QumoSecurity=id");
    session.setExpires("Sun, 06 Nov 1994 08:49:37 GMT");
    session.setSecure(true);
    session.setPath("/");
    EXPECT_EQ(str(session.toString()), "QumoSecurity=id; path=/; expires=Sun, 06 Nov 1994 08:49:37 GMT; secure");

    WXNHTTPCookie::CookieList cookies;
    cookies.append(WXNSmrPtr<WXNHTTPCookie>(new WXNHTTPNetscapeCookie("a", "1")));
    cookies.append(WXNSmrPtr<WXNHTTPCookie>(new WXNHTTPCookie("b", "2")));
    WXNHTTPHeaderGroup headers;
    WXNHTTPCookie::CookieConverter::convert(cookies, headers);
    ASSERT_EQ(headers.getNumberOfHeaders(), 2);
    EXPECT_EQ(str(*headers.getHeaderFieldNameAt(0)), "Set-Cookie");
    EXPECT_EQ(str(*headers.getHeaderFieldAt(0)), "a=1");
    EXPECT_EQ(str(*headers.getHeaderFieldNameAt(1)), "Set-Cookie");
    EXPECT_EQ(str(*headers.getHeaderFieldAt(1)), "b=2");

    // The RFC 2965 writer joins its values in one header.
    WXNHTTPCookie::CookieConverter rfc2965;
    WXNHTTPHeaderGroup joined;
    rfc2965.cookiesToHeader(cookies, joined);
    ASSERT_EQ(joined.getNumberOfHeaders(), 1);
    EXPECT_EQ(str(*joined.getHeaderField("Set-Cookie2")), "a=1, b=2");
}
