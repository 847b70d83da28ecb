#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

#include "com/vantor/pelk/bexl/sys/NamespaceNames.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace com::vantor::pelk::bexl::mem {

const char* const RefCntObject::CLASS_NAME = "RefCntObject";

namespace {

const char* const BIAS_RANGE = "Bias would exceed range limits.";

// One locked instruction, sequentially consistent, as the platform's atomic
// counter operations; kept inline because every reference copy passes here.
inline int32_t atomicAdd(int32_t* value, int32_t delta)
{
    return __atomic_add_fetch(value, delta, __ATOMIC_SEQ_CST);
}

}  // namespace

RefCntObject::RefCntObject() : refs(0), bias(0), flags(COUNT_REFS | MT_SAFE) {}

RefCntObject::RefCntObject(bool count_refs, bool mt_safe)
    : refs(0), bias(0),
      flags(static_cast<uint8_t>((count_refs ? COUNT_REFS : 0) | (mt_safe ? MT_SAFE : 0)))
{
}

RefCntObject::RefCntObject(const RefCntObject& other)
    : type::Object(other), refs(0), bias(0), flags(other.flags)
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
        atomicAdd(&refs, 1);
    else
        ++refs;
}

uint32_t RefCntObject::refCount(bool incorporate_bias) const
{
    const uint32_t count = static_cast<uint32_t>(__atomic_load_n(&refs, __ATOMIC_SEQ_CST));
    return incorporate_bias ? count - bias : count;
}

void RefCntObject::releaseRef() const
{
    if ((flags & COUNT_REFS) == 0)
        return;
    // Read before the count drops: once it has, another thread's release
    // may delete the object.
    const uint32_t discounted = bias;
    const int32_t left = (flags & MT_SAFE) != 0 ? atomicAdd(&refs, -1) : --refs;
    const int32_t current = static_cast<int32_t>(static_cast<uint32_t>(left) - discounted);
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
    const uint32_t discounted = bias;
    const int32_t left = (flags & MT_SAFE) != 0 ? atomicAdd(&refs, -1) : --refs;
    const int32_t current = static_cast<int32_t>(static_cast<uint32_t>(left) - discounted);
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
    if (new_bias >= static_cast<uint32_t>(refs)) {
        sys::StackTrack marker("refBias()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throw sys::system_error(34, BIAS_RANGE);
    }
    bias = new_bias;
}

void RefCntObject::adjBias(int bias_adjustment)
{
    const int64_t next = static_cast<int64_t>(bias) + bias_adjustment;
    if (next < 0 || static_cast<uint32_t>(next) >= static_cast<uint32_t>(refs)) {
        sys::StackTrack marker("adjBias()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throw sys::system_error(34, BIAS_RANGE);
    }
    bias = static_cast<uint32_t>(next);
}

}  // namespace com::vantor::pelk::bexl::mem
