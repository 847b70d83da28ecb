// CI_RefCounted_PRIVATE_: the reference-counted base of closures, threads
// and queues.
//
// A new object holds one reference, its creator's. attach adds one, detach
// drops one and deletes the object through its virtual destructor when the
// count reaches 0. Only heap objects may be counted: destroying an object
// whose count is not 0 (a direct delete, a stack object, a lost detach)
// raises the fatal "_refc != 0" assertion, so the destructor may throw.
//
// Thread-safety: attach and detach are atomic and may be called from any
// thread; exactly one detach sees the count reach 0.
#ifndef CI_REFCOUNTED_H
#define CI_REFCOUNTED_H

#include "dv_si_mutex.h"
#include "dv_si_types.h"

class CI_Exception_;

class CI_RefCounted_PRIVATE_ {
public:
    CI_RefCounted_PRIVATE_() noexcept : _refc(1) {}
    CI_RefCounted_PRIVATE_(CI_RefCounted_PRIVATE_ const&) = delete;
    CI_RefCounted_PRIVATE_& operator=(CI_RefCounted_PRIVATE_ const&) = delete;

    void attach() noexcept;
    // The caller must not touch the object afterwards.
    void detach();

protected:
    virtual ~CI_RefCounted_PRIVATE_() noexcept(false);

    // For a constructor that fails once the counted base exists: gives back
    // the creator's reference (nobody else can see the object yet) and raises
    // ex with its dynamic type, so the unwinding destructors find the count 0.
    [[noreturn]] void throwFromConstructor(CI_Exception_ const& ex);

private:
    si_atomic_t _refc;
};

// Builds, logs and raises the fatal "_refc != 0" assertion.
[[noreturn]] void CI_BadLockableDestruct();

#endif
