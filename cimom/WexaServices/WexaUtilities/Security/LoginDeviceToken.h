// LoginDeviceToken: the signed token a client that logged in carries in
// the cookie "QumoDevice", so that the login throttle (LoginThrottle.h)
// knows it again and holds it to a budget of its own: a guesser on the
// same address, without the token, cannot spend it. The text is
// "2.<issued>.<nonce>.<signature>": the version, the issue time in seconds
// since the epoch, 16 random bytes in hex, and the HMAC-SHA-256 (hex) of
// those, of the account's name, in lower case, and of the account's
// generation (IAccountGeneration.h), so a token says nothing of its
// account and proves it only for that one, and only until its password is
// set again or the account is made again. It is valid for Lifetime after
// its issue, and a minute's clock difference before it. Tokens of the
// first version, signed without a generation, are refused.
//
// The key is this installation's own: derived from the installation key
// (InstallationKey.h) under a label of its own, so tokens outlive a
// restart, and a new installation key ends them all. Without it no token
// is made or taken, never one under a built-in key.
//
// Thread-safety: const after construction; any thread.
#ifndef QUMO_LOGIN_DEVICE_TOKEN_H
#define QUMO_LOGIN_DEVICE_TOKEN_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "WXNKeyedDigest.h"
#include "WXNString.h"

class LoginDeviceToken {
public:
    typedef std::function<std::chrono::system_clock::time_point()> Clock;

    static const char CookieName[];  // "QumoDevice"
    static constexpr std::chrono::hours Lifetime{24 * 30};
    // Longer than any token this server makes.
    static const size_t MaxText = 128;

    // What a valid token holds.
    struct Proof {
        // 32 hex digits; empty when the text is no valid token of the
        // account.
        std::string nonce;
        std::chrono::system_clock::time_point issued;
        bool valid() const { return !nonce.empty(); }
    };

    // Under the key made from the installation key; not usable without one.
    static const LoginDeviceToken& instance();
    // Under key; for tests.
    explicit LoginDeviceToken(const WXNKeyedDigest::Value& key, Clock clock = &std::chrono::system_clock::now);
    LoginDeviceToken(const LoginDeviceToken&) = delete;
    LoginDeviceToken& operator=(const LoginDeviceToken&) = delete;

    bool usable() const { return _digest != nullptr && _digest->usable(); }
    // A new token for the account of that generation; empty when none can
    // be made, or the generation is empty.
    WXNString issue(const WXNString& account, const WXNString& generation) const;
    // Whether text, a client's, is a token this server gave the account in
    // that generation (never an empty one) and that has not expired.
    Proof verify(const WXNString& text, const WXNString& account, const WXNString& generation) const;
    // Whether a valid token has lived half its life: a login with it is
    // given a new one.
    bool aging(const Proof& proof) const;

private:
    LoginDeviceToken();
    bool sign(const std::string& issued, const std::string& nonce, const WXNString& account,
              const WXNString& generation, std::string& signature) const;

    std::unique_ptr<WXNKeyedDigest> _digest;
    Clock _clock;
};

#endif
