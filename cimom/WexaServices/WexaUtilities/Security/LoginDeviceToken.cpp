#include "LoginDeviceToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>

#include "CryptoLog.h"
#include "InstallationKey.h"
#include "LoginThrottle.h"

const char LoginDeviceToken::CookieName[] = "QumoDevice";
constexpr std::chrono::hours LoginDeviceToken::Lifetime;
const size_t LoginDeviceToken::MaxText;

namespace {

const char Version[] = "2";
// Tells this key from every other one made from the installation key.
const char KeyLabel[] = "qumo login device token";
const size_t NonceBytes = 16;
const std::chrono::minutes ClockDifference(1);

std::string hex(const unsigned char* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

bool lowerHex(const std::string& text, size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Decimal seconds, no sign, no leading zero, at most 12 digits.
bool seconds(const std::string& text, long long& out)
{
    if (text.empty() || text.size() > 12 || text[0] == '0')
        return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

LoginDeviceToken::LoginDeviceToken() : _clock(&std::chrono::system_clock::now)
{
    const qumo::crypto::InstallationKey installation;
    if (!installation.isValid()) {
        qumo::crypto::logCryptoError("Encrypt", "No login device tokens: the installation key cannot be had");
        return;
    }
    WXNKeyedDigest::Value key;
    unsigned int length = 0;
    const WXNSecureBuffer& secret = installation.cipherKey();
    if (HMAC(EVP_sha256(), secret.buffer(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(KeyLabel), sizeof KeyLabel - 1, key.data(), &length) == nullptr ||
        length != key.size()) {
        qumo::crypto::logCryptoError("Encrypt", "No login device tokens: their key cannot be made");
        return;
    }
    _digest.reset(new WXNKeyedDigest(key));
    OPENSSL_cleanse(key.data(), key.size());
}

LoginDeviceToken::LoginDeviceToken(const WXNKeyedDigest::Value& key, Clock clock)
    : _digest(new WXNKeyedDigest(key)), _clock(std::move(clock))
{
}

const LoginDeviceToken& LoginDeviceToken::instance()
{
    static const LoginDeviceToken* const tokens = new LoginDeviceToken();
    return *tokens;
}

bool LoginDeviceToken::sign(const std::string& issued, const std::string& nonce, const WXNString& account,
                            const WXNString& generation, std::string& signature) const
{
    if (generation.length() == 0)
        return false;
    const std::string name = LoginThrottle::accountKey(account);
    const WXNString version(Version);
    const WXNString who(name.data(), name.size());
    const WXNString when(issued.data(), issued.size());
    const WXNString random(nonce.data(), nonce.size());
    WXNKeyedDigest::Value mac;
    if (!usable() || !_digest->compute({version, who, when, random, generation}, mac))
        return false;
    signature = hex(mac.data(), mac.size());
    return true;
}

WXNString LoginDeviceToken::issue(const WXNString& account, const WXNString& generation) const
{
    unsigned char random[NonceBytes];
    if (!usable() || RAND_bytes(random, sizeof random) != 1)
        return WXNString();
    const std::string nonce = hex(random, sizeof random);
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(_clock().time_since_epoch()).count();
    const std::string issued = std::to_string(now > 0 ? now : 1);
    std::string signature;
    if (!sign(issued, nonce, account, generation, signature))
        return WXNString();
    const std::string text = std::string(Version) + "." + issued + "." + nonce + "." + signature;
    return WXNString(text.data(), text.size());
}

LoginDeviceToken::Proof LoginDeviceToken::verify(const WXNString& text, const WXNString& account,
                                                 const WXNString& generation) const
{
    Proof proof;
    if (!usable() || text.length() > MaxText)
        return proof;
    // Exactly four fields.
    std::string fields[4];
    size_t n = 0;
    for (size_t i = 0; i < text.length(); ++i) {
        const char c = text.data()[i];
        if (c == '.') {
            if (++n == 4)
                return proof;
            continue;
        }
        fields[n] += c;
    }
    long long issued = 0;
    if (n != 3 || fields[0] != Version || !seconds(fields[1], issued) || !lowerHex(fields[2], 2 * NonceBytes) ||
        !lowerHex(fields[3], 2 * WXNKeyedDigest::Value().size()))
        return proof;
    std::string expected;
    if (!sign(fields[1], fields[2], account, generation, expected) ||
        CRYPTO_memcmp(expected.data(), fields[3].data(), expected.size()) != 0)
        return proof;
    const std::chrono::system_clock::time_point at{std::chrono::seconds(issued)};
    const std::chrono::system_clock::time_point now = _clock();
    if (at > now + ClockDifference || now - at >= Lifetime)
        return proof;
    proof.nonce = fields[2];
    proof.issued = at;
    return proof;
}

bool LoginDeviceToken::aging(const Proof& proof) const
{
    return _clock() - proof.issued >= Lifetime / 2;
}
