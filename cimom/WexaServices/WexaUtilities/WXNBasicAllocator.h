// WXNBasicAllocator: the plain allocator of WXNBuffer. Stateless.
#ifndef WXNBASICALLOCATOR_H
#define WXNBASICALLOCATOR_H

#include <cstdint>

template <class T>
class WXNBasicAllocator {
public:
    typedef T value_type;

    // Null for n = 0.
    T* allocate(uint32_t n) { return n == 0 ? nullptr : new T[n]; }
    void deallocate(T* p, uint32_t /*n*/) { delete[] p; }
};

#endif
