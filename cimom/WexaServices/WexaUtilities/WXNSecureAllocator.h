// WXNSecureAllocator: the allocator of WXNSecureBuffer. Every block carries
// its total size in a 64-bit header so that the whole block, header
// included, can be wiped before it goes back to the heap. Stateless.
#ifndef WXNSECUREALLOCATOR_H
#define WXNSECUREALLOCATOR_H

#include <cstdint>

// Wipes n bytes in a way the optimiser may not drop.
void wxnSecureWipe(void* p, uint64_t n);
void* wxnSecureAllocate(uint32_t n);
void wxnSecureDeallocate(void* p);

template <class T>
class WXNSecureAllocator {
public:
    typedef T value_type;

    // The largest request that still fits a 32-bit total with its header.
    static const uint32_t MaxRequest = 4294967286U;

    // Null for n = 0 or n above MaxRequest.
    T* allocate(uint32_t n) {
        if (n == 0 || n > MaxRequest / sizeof(T)) return nullptr;
        return static_cast<T*>(wxnSecureAllocate(static_cast<uint32_t>(n * sizeof(T))));
    }
    // Wipes the block and frees it; null is ignored.
    void deallocate(T* p, uint32_t /*n*/ = 0) { wxnSecureDeallocate(p); }
};

#endif
