// The wiping allocator's blocks: a 64-bit header with the block's total
// size, then the caller's bytes.
#include "WXNSecureAllocator.h"

#include <cstring>
#include <new>

#include <openssl/crypto.h>

namespace {
const uint64_t HeaderSize = sizeof(uint64_t);
}

void wxnSecureWipe(void* p, uint64_t n)
{
    if (p != nullptr && n != 0)
        OPENSSL_cleanse(p, static_cast<size_t>(n));
}

void* wxnSecureAllocate(uint32_t n)
{
    uint64_t total = uint64_t(n) + HeaderSize;
    unsigned char* block = new unsigned char[static_cast<size_t>(total)];
    std::memcpy(block, &total, sizeof total);
    return block + HeaderSize;
}

void wxnSecureDeallocate(void* p)
{
    if (p == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - HeaderSize;
    uint64_t total;
    std::memcpy(&total, block, sizeof total);
    wxnSecureWipe(block, total);
    delete[] block;
}
