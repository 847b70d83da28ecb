#include "VerifiedCredentials.h"

#include <stdint.h>

#include <algorithm>
#include <string>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

const std::chrono::seconds VerifiedCredentials::DEFAULT_LIFETIME(120);

namespace {

const size_t kKeySize = 32;

struct ProcessKey {
    unsigned char bytes[kKeySize];
    bool ok;
};

// Drawn at the first use and kept for the life of the process; a key that
// could not be drawn turns the table off rather than making it guessable.
const ProcessKey& processKey()
{
    static const ProcessKey key = [] {
        ProcessKey k;
        k.ok = RAND_bytes(k.bytes, sizeof k.bytes) == 1;
        return k;
    }();
    return key;
}

// Each field is preceded by its length, so no two different triples give
// the same input.
void appendField(std::string& out, const WXNString& field)
{
    const uint64_t n = field.length();
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    if (n != 0)
        out.append(field.buffer(), n);
}

}  // namespace

VerifiedCredentials::VerifiedCredentials(size_t capacity, std::chrono::seconds lifetime, Now now)
    : _capacity(capacity), _lifetime(lifetime), _now(std::move(now))
{
}

VerifiedCredentials::~VerifiedCredentials()
{
    clear();
}

bool VerifiedCredentials::_mac(const WXNString& name, const WXNString& password,
                               const WXNString& storedHash, Mac& out) const
{
    const ProcessKey& key = processKey();
    if (!key.ok)
        return false;
    std::string input;
    input.reserve(3 * sizeof(uint64_t) + name.length() + password.length() + storedHash.length());
    appendField(input, name);
    appendField(input, password);
    appendField(input, storedHash);
    unsigned int length = 0;
    const bool made = HMAC(EVP_sha256(), key.bytes, sizeof key.bytes,
                           reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                           out.data(), &length) != nullptr &&
                      length == out.size();
    OPENSSL_cleanse(&input[0], input.size());
    return made;
}

bool VerifiedCredentials::contains(const WXNString& name, const WXNString& password,
                                   const WXNString& storedHash)
{
    Mac mac;
    if (_capacity == 0 || !_mac(name, password, storedHash, mac))
        return false;
    const Clock::time_point now = _now();
    std::lock_guard<std::mutex> guard(_lock);
    bool found = false;
    // Every live entry is compared in full, so the time taken does not tell
    // which one, or how much of it, matched.
    for (const Entry& e : _entries)
        found |= e.expires > now && CRYPTO_memcmp(e.mac.data(), mac.data(), mac.size()) == 0;
    return found;
}

void VerifiedCredentials::remember(const WXNString& name, const WXNString& password,
                                   const WXNString& storedHash)
{
    Mac mac;
    if (_capacity == 0 || !_mac(name, password, storedHash, mac))
        return;
    const Clock::time_point expires = _now() + _lifetime;
    std::lock_guard<std::mutex> guard(_lock);
    for (Entry& e : _entries) {
        if (CRYPTO_memcmp(e.mac.data(), mac.data(), mac.size()) == 0) {
            e.expires = expires;
            return;
        }
    }
    if (_entries.size() < _capacity) {
        _entries.push_back(Entry{mac, expires});
        return;
    }
    auto first = std::min_element(_entries.begin(), _entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.expires < b.expires; });
    *first = Entry{mac, expires};
}

void VerifiedCredentials::clear()
{
    std::lock_guard<std::mutex> guard(_lock);
    if (!_entries.empty())
        OPENSSL_cleanse(_entries.data(), _entries.size() * sizeof(Entry));
    _entries.clear();
}

size_t VerifiedCredentials::size() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _entries.size();
}
