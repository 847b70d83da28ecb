#include "WXNKeyedDigest.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace {

std::atomic<uint64_t> g_nextIdentity(1);

// Each thread's own copies of the keyed states it has digested with, by the
// digest's identity (an address could be a later object's). A copy is
// started again for each digest instead of being copied anew. A few are
// kept; the oldest goes first.
class ThreadStates {
public:
    ~ThreadStates()
    {
        for (Entry& entry : _entries)
            EVP_MAC_CTX_free(entry.state);
    }

    EVP_MAC_CTX* of(uint64_t identity, const EVP_MAC_CTX* keyed)
    {
        for (Entry& entry : _entries) {
            if (entry.identity == identity)
                return entry.state;
        }
        EVP_MAC_CTX* copy = EVP_MAC_CTX_dup(keyed);
        if (copy == nullptr)
            return nullptr;
        Entry& slot = _entries[_next];
        _next = (_next + 1) % Kept;
        EVP_MAC_CTX_free(slot.state);
        slot = Entry{identity, copy};
        return copy;
    }

private:
    static const size_t Kept = 4;
    struct Entry {
        uint64_t identity = 0;
        EVP_MAC_CTX* state = nullptr;
    };
    Entry _entries[Kept];
    size_t _next = 0;
};

thread_local ThreadStates t_states;

}  // namespace

WXNKeyedDigest::WXNKeyedDigest()
    : _usable(RAND_bytes(_key, sizeof _key) == 1), _keyed(nullptr), _identity(g_nextIdentity++)
{
    if (_usable)
        keyed();
}

WXNKeyedDigest::WXNKeyedDigest(const Value& key) : _usable(true), _keyed(nullptr), _identity(g_nextIdentity++)
{
    std::memcpy(_key, key.data(), sizeof _key);
    keyed();
}

void WXNKeyedDigest::keyed()
{
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr)
        return;
    _keyed = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (_keyed != nullptr && EVP_MAC_init(_keyed, _key, sizeof _key, params) != 1) {
        EVP_MAC_CTX_free(_keyed);
        _keyed = nullptr;
    }
}

WXNKeyedDigest::~WXNKeyedDigest()
{
    EVP_MAC_CTX_free(_keyed);
    OPENSSL_cleanse(_key, sizeof _key);
}

bool WXNKeyedDigest::compute(Fields fields, Value& out) const
{
    if (!_usable)
        return false;
    size_t size = 0;
    for (const WXNString& field : fields)
        size += sizeof(uint64_t) + field.length();
    std::string input;
    input.reserve(size);
    for (const WXNString& field : fields) {
        const uint64_t n = field.length();
        input.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (n != 0)
            input.append(field.buffer(), n);
    }
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(input.data());
    bool made = false;
    if (_keyed != nullptr) {
        // Started again under the key it holds: no key given.
        EVP_MAC_CTX* mac = t_states.of(_identity, _keyed);
        size_t length = 0;
        made = mac != nullptr && EVP_MAC_init(mac, nullptr, 0, nullptr) == 1 &&
               EVP_MAC_update(mac, bytes, input.size()) == 1 &&
               EVP_MAC_final(mac, out.data(), &length, out.size()) == 1 && length == out.size();
    } else {
        unsigned int length = 0;
        made = HMAC(EVP_sha256(), _key, sizeof _key, bytes, input.size(), out.data(), &length) != nullptr &&
               length == out.size();
    }
    // The input holds the secret in clear.
    if (!input.empty())
        OPENSSL_cleanse(&input[0], input.size());
    return made;
}
