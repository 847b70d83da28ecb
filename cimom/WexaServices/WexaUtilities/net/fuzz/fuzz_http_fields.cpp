// libFuzzer entry for the readers of HTTP field text that arrives from
// outside: every input goes through each of them, and what they produce
// is written back out, so a read past a buffer or a half-built object
// shows up under AddressSanitizer. Refusals by exception are answers, not
// crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "WXNHTTPAuthorization.h"
#include "WXNHTTPCookie.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPException.h"
#include "WXNHTTPHeaderGroup.h"
#include "WXNHTTPNetscapeCookie.h"
#include "WXNHTTPUtil.h"
#include "WXNHTTPWWWAuthenticate.h"
#include "WXNSmartToken.h"
#include "WexaBaseException.h"

namespace {

void url(const WXNString& text)
{
    try {
        WXNString decoded = WXNHTTPUtil::decodeURL(text);
        // A decoded path never carries what the refusals keep out.
        for (size_t i = 0; i < decoded.length() && decoded[i] != '?'; ++i)
            if (decoded[i] == '\0' || decoded[i] == '<' || decoded[i] == '>')
                __builtin_trap();
        WXNHTTPUtil::encodeURL(decoded);
    } catch (const WXNHTTPException&) {
    }
    WXNString a, b, c;
    WXNHTTPUtil::parseStartLine(text, a, b, c);
}

void cookies(const WXNString& text)
{
    WXNHTTPCookie::CookieList list;
    WXNHTTPHeaderGroup request;
    request.setHeaderField("Cookie", text, true);
    WXNHTTPCookie::CookieConverter::convert(request, list);
    WXNHTTPNetscapeCookie::NetscapeCookieConverter().headerToCookies(text, list);
    WXNHTTPCookie::CookieConverter().headerToCookies(text, list);
    WXNHTTPHeaderGroup response;
    WXNHTTPCookie::CookieConverter::convert(list, response);
}

void authentication(const WXNString& text)
{
    WXNHTTPAuthorization credentials;
    credentials.initialize(text);
    WXNHTTPAuthorization again;
    again.initialize(credentials.getText());
    WXNHTTPWWWAuthenticate challenge;
    challenge.initialize(text);
    WXNHTTPWWWAuthenticate back;
    back.initialize(challenge.getText());
}

void dateAndToken(const WXNString& text)
{
    WXNHTTPDate date(text);
    date.getString();
    try {
        WXNSmartToken token(text);
        token.getUserType();
        WXNSmartToken rebuilt(token.getUserName(), token.getDigest(), token.getAuthenticationMethod());
    } catch (const WexaBaseException&) {
        // Token form with too few fields: the list's bounds exception.
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const WXNString text(reinterpret_cast<const char*>(data), size);
    url(text);
    cookies(text);
    authentication(text);
    dateAndToken(text);
    return 0;
}
