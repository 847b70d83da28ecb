// Byte hashes of the containers' element traits.
#include "CI_Hash.h"

#include <stdint.h>
#include <string.h>

namespace {

inline uint32_t rotl5(uint32_t h)
{
    return (h << 5) | (h >> 27);
}

} // namespace

unsigned int CI_hashAlignedBytes(char const* s, unsigned long len)
{
    uint32_t h = static_cast<uint32_t>(len);
    unsigned long words = len / 4;
    for (unsigned long i = 0; i < words; ++i) {
        uint32_t w;
        memcpy(&w, s + 4 * i, sizeof w);
        h = rotl5(h) ^ w;
    }
    for (unsigned long i = 4 * words; i < len; ++i)
        h = rotl5(h) ^ static_cast<unsigned char>(s[i]);
    return h ^ (h >> 13);
}

unsigned int CI_hashBytes(char const* s, unsigned int len)
{
    uint32_t h = len;
    for (unsigned int i = 0; i < len; ++i)
        h = rotl5(h) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(s[i])));
    return h ^ (h >> 13);
}

unsigned int CI_hashCstring(char const* s)
{
    uint32_t h = 0;
    for (; *s; ++s)
        h = rotl5(h) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s)));
    return h ^ (h >> 13);
}
