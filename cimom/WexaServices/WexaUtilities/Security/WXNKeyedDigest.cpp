#include "WXNKeyedDigest.h"

#include <cstdint>
#include <string>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

WXNKeyedDigest::WXNKeyedDigest() : _usable(RAND_bytes(_key, sizeof _key) == 1) {}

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
    unsigned int length = 0;
    const bool made = HMAC(EVP_sha256(), _key, sizeof _key,
                           reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                           out.data(), &length) != nullptr &&
                      length == out.size();
    // The input holds the secret in clear.
    if (!input.empty())
        OPENSSL_cleanse(&input[0], input.size());
    return made;
}
