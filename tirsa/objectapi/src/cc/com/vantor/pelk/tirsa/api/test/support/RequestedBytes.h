// The bytes the program's live allocations asked for: what its objects
// requested, not what one allocator rounds them up to (a sanitizer's size
// classes hold up to a quarter more than a block of 64 KiB and one byte
// asks for). Where a sanitizer runs, its malloc and free hooks count every
// block from the first call on, a block made before it subtracting what it
// asked for when it is freed; without one, the C library's count of its
// chunks, a few bytes over each. Take the difference of two calls; the
// most they came to in between is counted where a sanitizer runs
// (PeakBytes). Header only.
#ifndef TIRSA_TEST_SUPPORT_REQUESTEDBYTES_H
#define TIRSA_TEST_SUPPORT_REQUESTEDBYTES_H

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));

namespace tirsatest {

namespace requested {

inline std::atomic<long long>& live()
{
    static std::atomic<long long> bytes{0};
    return bytes;
}

// The most live() has been since the last PeakBytes began.
inline std::atomic<long long>& highest()
{
    static std::atomic<long long> bytes{0};
    return bytes;
}

inline void made(const volatile void*, std::size_t size)
{
    const long long now = live().fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                          static_cast<long long>(size);
    long long seen = highest().load(std::memory_order_relaxed);
    while (now > seen && !highest().compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

// Called before the block is let go: the sanitizer still knows its size.
inline void freed(const volatile void* block)
{
    live().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

inline bool hooked()
{
    static const bool installed = &__sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  &__sanitizer_get_allocated_size != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(made, freed) != 0;
    return installed;
}

}  // namespace requested

inline long long requestedBytes()
{
    if (requested::hooked())
        return requested::live().load(std::memory_order_relaxed);
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The most the requested bytes came to while one lived, above what they
// were at its start. Where no sanitizer counts them, none is known:
// counted() is false and peak() 0. One at a time.
class PeakBytes {
public:
    PeakBytes() : start(requestedBytes())
    {
        if (counted())
            requested::highest().store(start, std::memory_order_relaxed);
    }
    static bool counted() { return requested::hooked(); }
    long long peak() const
    {
        return counted() ? requested::highest().load(std::memory_order_relaxed) - start : 0;
    }

private:
    const long long start;
};

}  // namespace tirsatest

#endif
