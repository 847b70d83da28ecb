// CI_VoidpOrdSetBase: a set of untyped pointers kept in insertion order (or
// the order positional insertion gives), membership decided by a
// caller-supplied equality function. The untyped base of typed ordered
// pointer sets.
//
// The set owns its pointer array, never the objects pointed to. The capacity
// grows by half plus one when full and is never reduced; clear keeps it.
//
// Failures: a null equality, apply or filter function is CI_ExFatal
// CI_EASSERTFAIL; a position beyond the end for insertAtForced is
// CI_EPRECONDFAIL; at/atRef at or beyond the length is CI_EIDXTOOLARGE.
//
// Not thread-safe: the owner serialises access.
#ifndef CI_VOIDPORDSETBASE_H
#define CI_VOIDPORDSETBASE_H

#include <cstddef>

#include "dv_si_types.h"

class CI_VoidpOrdSetBase {
public:
    typedef dv_bool_t (*isEqual_t)(void const* a, void const* b);
    typedef void (*applyFun_t)(void* element, void* data);
    typedef dv_bool_t (*testFun_t)(void* element, void* data);

    // Room for size pointers.
    CI_VoidpOrdSetBase(isEqual_t isEqual, size_t size);
    CI_VoidpOrdSetBase(CI_VoidpOrdSetBase const& other);
    CI_VoidpOrdSetBase& operator=(CI_VoidpOrdSetBase const& other);
    ~CI_VoidpOrdSetBase();

    // The first index whose element equals p; all ones when none does.
    size_t index(void const* p) const;
    dv_bool_t contains(void const* p) const;

    // False (and nothing stored) when an equal element is present.
    dv_bool_t insert(void* p);
    dv_bool_t insertAt(size_t i, void* p);
    // Store without the membership test; i may equal the length.
    void insertForced(void* p);
    void insertAtForced(size_t i, void* p);

    // False when absent (or i out of range); later elements move down.
    dv_bool_t remove(void const* p);
    dv_bool_t removeAt(size_t i);

    void* at(size_t i) const;
    void*& atRef(size_t i);

    void clear() { _length = 0; }
    dv_bool_t isEmpty() const { return _length == 0; }
    size_t length() const { return _length; }

    // Same length and equal elements at every index: order matters.
    dv_bool_t operator==(CI_VoidpOrdSetBase const& other) const;

    void apply(applyFun_t applyFun, void* data) const;
    // result gets this set's equality function and the passing elements, in
    // order.
    void filter(testFun_t testFun, CI_VoidpOrdSetBase& result, void* data) const;

    // Grows the capacity to n when smaller; never shrinks.
    void resize(size_t n);

private:
    size_t grow() const { return _space / 2 + 1; }
    [[noreturn]] void indexFail(size_t i) const;

    isEqual_t isEqual;
    void** _Set;
    size_t _length;
    size_t _space;
};

#endif
