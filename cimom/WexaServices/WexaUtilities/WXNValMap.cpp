// Hash functions for WXNValMap keys.
#include "WXNValMap.h"

#include "WXNString.h"

namespace {

// hash * 33 + byte, the byte taken as a signed char; wraps at 32 bits.
uint32_t hashText(const char* text)
{
    uint32_t hash = 0;
    if (text == nullptr)
        return hash;
    for (const char* p = text; *p != '\0'; ++p)
        hash = hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return hash;
}

} // namespace

uint32_t hashKeyWXNString(const WXNString& key)
{
    return hashText(key.data());
}

uint32_t hashKeyWXNStringToLower(const WXNString& key)
{
    return hashText(WXNString::toLowerCase(key).data());
}

uint32_t hashKeyWXNuint32(const uint32_t& key)
{
    return key;
}

uint32_t hashKeyPFInstance(const uint64_t& key)
{
    return static_cast<uint32_t>(key);
}
