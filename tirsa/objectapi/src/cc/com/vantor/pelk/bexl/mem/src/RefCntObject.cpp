#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

#include "com/vantor/pelk/bexl/sys/NamespaceNames.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace com::vantor::pelk::bexl::mem {

const char* const RefCntObject::CLASS_NAME = "RefCntObject";

namespace {

const char* const BIAS_RANGE = "Bias would exceed range limits.";

// Count and bias share one word, so that a release reads the bias it
// judges against in the same atomic step that drops the count: a bias
// changed by another thread between the two could otherwise delete an
// object still referenced, or never delete one.
inline uint32_t countOf(uint64_t state)
{
    return static_cast<uint32_t>(state);
}

inline uint32_t biasOf(uint64_t state)
{
    return static_cast<uint32_t>(state >> 32);
}

inline uint64_t stateOf(uint32_t count, uint32_t bias)
{
    return (static_cast<uint64_t>(bias) << 32) | count;
}

}  // namespace

RefCntObject::RefCntObject() : state(0), flags(COUNT_REFS | MT_SAFE) {}

RefCntObject::RefCntObject(bool count_refs, bool mt_safe)
    : state(0), flags(static_cast<uint8_t>((count_refs ? COUNT_REFS : 0) | (mt_safe ? MT_SAFE : 0)))
{
}

RefCntObject::RefCntObject(const RefCntObject& other)
    : type::Object(other), state(0), flags(other.flags)
{
}

RefCntObject& RefCntObject::operator=(const RefCntObject&)
{
    return *this;
}

RefCntObject::~RefCntObject() {}

void RefCntObject::acquireRef() const
{
    if ((flags & COUNT_REFS) == 0)
        return;
    if ((flags & MT_SAFE) != 0)
        __atomic_add_fetch(&state, 1, __ATOMIC_SEQ_CST);
    else
        ++state;
}

uint32_t RefCntObject::refCount(bool incorporate_bias) const
{
    const uint64_t now = __atomic_load_n(&state, __ATOMIC_SEQ_CST);
    return incorporate_bias ? countOf(now) - biasOf(now) : countOf(now);
}

uint32_t RefCntObject::refBias() const
{
    return biasOf(__atomic_load_n(&state, __ATOMIC_SEQ_CST));
}

namespace {

// What is left of the references once one is dropped from state (the
// state before the drop), bias discounted; below zero on underflow.
inline int64_t leftAfterRelease(uint64_t before)
{
    return static_cast<int64_t>(countOf(before)) - 1 - biasOf(before);
}

}  // namespace

void RefCntObject::releaseRef() const
{
    if ((flags & COUNT_REFS) == 0)
        return;
    const uint64_t before = (flags & MT_SAFE) != 0
                                ? __atomic_fetch_sub(&state, 1, __ATOMIC_SEQ_CST)
                                : state--;
    const int64_t current = leftAfterRelease(before);
    if (current < 0) {
        sys::StackTrack marker("releaseRef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throw sys::system_error(-1, "Reference count < 0");
    }
    if (current == 0)
        delete this;
}

bool RefCntObject::releaseRef(const std::nothrow_t&) const
{
    if ((flags & COUNT_REFS) == 0)
        return true;
    const uint64_t before = (flags & MT_SAFE) != 0
                                ? __atomic_fetch_sub(&state, 1, __ATOMIC_SEQ_CST)
                                : state--;
    const int64_t current = leftAfterRelease(before);
    if (current == 0) {
        try {
            delete this;
        } catch (...) {
            return false;
        }
    }
    return current >= 0;
}

void RefCntObject::refBias(uint32_t new_bias)
{
    uint64_t now = __atomic_load_n(&state, __ATOMIC_SEQ_CST);
    do {
        if (new_bias >= countOf(now)) {
            sys::StackTrack marker("refBias()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
            throw sys::system_error(34, BIAS_RANGE);
        }
    } while (!__atomic_compare_exchange_n(&state, &now, stateOf(countOf(now), new_bias), false,
                                          __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
}

void RefCntObject::adjBias(int bias_adjustment)
{
    uint64_t now = __atomic_load_n(&state, __ATOMIC_SEQ_CST);
    int64_t next = 0;
    do {
        next = static_cast<int64_t>(biasOf(now)) + bias_adjustment;
        if (next < 0 || static_cast<uint64_t>(next) >= countOf(now)) {
            sys::StackTrack marker("adjBias()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
            throw sys::system_error(34, BIAS_RANGE);
        }
    } while (!__atomic_compare_exchange_n(&state, &now,
                                          stateOf(countOf(now), static_cast<uint32_t>(next)),
                                          false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
}

}  // namespace com::vantor::pelk::bexl::mem
