// WXNAtomicInt: a signed 32-bit counter changed only by atomic increment and
// decrement, full barriers like the platform's. It holds the sharing counts of
// strings and counted pointers, which may be released on different threads;
// the operations are inline because every string copy takes one.
#ifndef WXNATOMICINT_H
#define WXNATOMICINT_H

#include "dv_si_mutex.h"

class WXNAtomicInt {
public:
    explicit WXNAtomicInt(si_atomic_t value = 0) : _value(value) {}

    // Both return the new value.
    si_atomic_t atomicInc() { return __atomic_add_fetch(&_value, 1, __ATOMIC_SEQ_CST); }
    si_atomic_t atomicDec() { return __atomic_sub_fetch(&_value, 1, __ATOMIC_SEQ_CST); }

    // A snapshot; other holders may change it right after.
    si_atomic_t getValue() const { return __atomic_load_n(&_value, __ATOMIC_ACQUIRE); }
    // Only for a counter no other thread can reach.
    void setValue(si_atomic_t value) { __atomic_store_n(&_value, value, __ATOMIC_RELEASE); }

private:
    WXNAtomicInt(WXNAtomicInt const&) = delete;
    WXNAtomicInt& operator=(WXNAtomicInt const&) = delete;

    si_atomic_t _value;
};

#endif
