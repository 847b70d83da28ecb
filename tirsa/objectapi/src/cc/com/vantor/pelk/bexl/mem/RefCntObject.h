// com::vantor::pelk::bexl::mem::RefCntObject: an object that carries its own
// reference count. It is deleted by the release that brings the count, less
// the bias of discounted references, to zero; an object never handed to a
// reference lives until its owner deletes it. With the thread-safe flag (the
// default) any thread may acquire, release and change the bias: count and
// bias are one atomic word, so a release always judges the pair as it was.
#ifndef COM_VANTOR_PELK_BEXL_MEM_REFCNTOBJECT_H
#define COM_VANTOR_PELK_BEXL_MEM_REFCNTOBJECT_H

#include <cstdint>
#include <new>

#include "com/vantor/pelk/bexl/type/Object.h"

namespace com::vantor::pelk::bexl::mem {

class RefCntObject : public virtual type::Object {
public:
    static const char* const CLASS_NAME;  // "RefCntObject"

    RefCntObject();
    RefCntObject(bool count_refs, bool mt_safe);
    // The copy starts uncounted with the source's flags.
    RefCntObject(const RefCntObject& other);
    // Changes nothing in the target.
    RefCntObject& operator=(const RefCntObject& other);

    virtual void acquireRef() const;
    virtual uint32_t refCount(bool incorporate_bias) const;
    // Throws system_error -1 "Reference count < 0" on underflow.
    virtual void releaseRef() const;
    // Never throws; false when the count underflowed or deleting threw.
    virtual bool releaseRef(const std::nothrow_t&) const;

protected:
    ~RefCntObject() override;

    uint32_t refBias() const;
    // Both throw system_error 34 unless the new bias stays below the count.
    void refBias(uint32_t new_bias);
    void adjBias(int bias_adjustment);

private:
    enum : uint8_t { COUNT_REFS = 1, MT_SAFE = 2 };

    // The count in the low half, the bias in the high half.
    mutable uint64_t state;
    uint8_t flags;
};

}  // namespace com::vantor::pelk::bexl::mem

#endif
