// The bytes the process's allocator hands out now: a sanitizer's own
// count where one runs (its quarantine keeps freed memory resident), else
// the C library's. Header only.
#ifndef TIRSA_TEST_SUPPORT_ALLOCATEDBYTES_H
#define TIRSA_TEST_SUPPORT_ALLOCATEDBYTES_H

#include <malloc.h>

#include <cstddef>

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace tirsatest {

inline std::size_t allocatedBytes()
{
    if (&__sanitizer_get_current_allocated_bytes != nullptr)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace tirsatest

#endif
