#include "VerifiedCredentials.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "WXNKeyedDigest.h"

const std::chrono::seconds VerifiedCredentials::DEFAULT_LIFETIME(120);

namespace {

// Drawn at the first use and kept for the life of the process; a key that
// could not be drawn turns the table off rather than making it guessable.
const WXNKeyedDigest& processDigest()
{
    static const WXNKeyedDigest digest;
    return digest;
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
    return processDigest().compute({name, password, storedHash}, out);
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

CI_ThreadResult<void> VerifiedCredentials::prepareAhead() const
{
    if (_capacity == 0)
        return {};
    return CI_ThreadResult<void>::ahead([] { processDigest(); });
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
