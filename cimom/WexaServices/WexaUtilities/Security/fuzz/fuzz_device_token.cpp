// The login device token of a request's Cookie field: the field's value is
// read into cookies as a request's are, and the value of each cookie is
// checked as a token of the account "admin" (and of the name the input's
// first line gives) in the harness's generation, and in none, under a key
// of the harness's own. No text the harness did not make may prove
// anything: a token it made is the only one taken, and only in its
// generation.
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

const WXNString Generation("5e0c4a1f9b3d7e2a6c8f0b4d2e6a8c1f");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const LoginDeviceToken tokens(harnessKey());
    static const std::string made = [] {
        const WXNString t = tokens.issue("admin", Generation);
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
            const WXNString who(name.data(), name.size());
            const LoginDeviceToken::Proof proof = tokens.verify(value, who, Generation);
            if ((proof.valid() && text != made) || tokens.verify(value, who, WXNString()).valid())
                std::abort();
        }
    }
    // The text itself, as a value no reader cut.
    if (tokens.verify(WXNString(field.data(), field.size()), "admin", Generation).valid() && field != made)
        std::abort();
    return 0;
}
