// The login device token of a request's Cookie field: the field's value is
// read into cookies as a request's are, and the value of each cookie is
// checked as a token of the account "admin" (and of the name the input's
// first line gives) under a key of the harness's own. No text the harness
// did not make may prove anything: a token it made is the only one taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LoginDeviceToken.h"
#include "WXNHTTPHeaderGroup.h"
#include "WXNHTTPNetscapeCookie.h"

namespace {

WXNKeyedDigest::Value harnessKey()
{
    WXNKeyedDigest::Value key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(i * 7 + 1);
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const LoginDeviceToken tokens(harnessKey());
    static const std::string made = [] {
        const WXNString t = tokens.issue("admin");
        return std::string(t.data(), t.length());
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string account = line == std::string::npos ? std::string("admin") : input.substr(0, line);
    const std::string field = line == std::string::npos ? input : input.substr(line + 1);

    WXNHTTPCookie::CookieList cookies;
    WXNHTTPNetscapeCookie::NetscapeCookieConverter().headerToCookies(WXNString(field.data(), field.size()), cookies);
    for (WXNValSlistIterator<WXNSmrPtr<WXNHTTPCookie> > it(cookies); it();) {
        const WXNString& value = it.key()->getValue();
        const std::string text(value.data(), value.length());
        for (const std::string& name : {std::string("admin"), account}) {
            const LoginDeviceToken::Proof proof = tokens.verify(value, WXNString(name.data(), name.size()));
            if (proof.valid() && text != made)
                std::abort();
        }
    }
    // The text itself, as a value no reader cut.
    if (tokens.verify(WXNString(field.data(), field.size()), "admin").valid() && field != made)
        std::abort();
    return 0;
}
