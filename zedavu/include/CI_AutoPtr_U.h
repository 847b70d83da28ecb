// CI_AutoPtr_U: an owning pointer with an explicit owner flag.
//
// The holder deletes its object when it goes away unless ownership was
// given up with release. Copying or assigning a holder moves ownership to
// the target; the source keeps pointing at the object without owning it.
// A holder never deletes an object that it goes on holding: assigning it the
// pointer it already holds deletes nothing.
//
// Never throws; dereferencing an empty holder is the caller's error. Not
// thread-safe.
#ifndef CI_AUTOPTR_U_H
#define CI_AUTOPTR_U_H

#include "dv_si_types.h"

template <class T>
class CI_AutoPtr_U {
public:
    // Owns p when p is not null.
    CI_AutoPtr_U(T* p = nullptr) : owner(p != nullptr), pT(p) {}

    CI_AutoPtr_U(CI_AutoPtr_U const& o) : owner(o.owner), pT(o.release()) {}

    CI_AutoPtr_U& operator=(CI_AutoPtr_U const& o)
    {
        if (this == &o)
            return *this;
        if (pT == o.pT) {
            // Same object: whoever owned it, this holder owns it now.
            owner = owner || o.owner;
        } else {
            if (owner && pT)
                delete pT;
            owner = o.owner;
        }
        pT = o.release();
        return *this;
    }

    CI_AutoPtr_U& operator=(T* p)
    {
        if (p == pT) {
            owner = p != nullptr;
            return *this;
        }
        if (owner && pT)
            delete pT;
        pT = p;
        owner = p != nullptr;
        return *this;
    }

    ~CI_AutoPtr_U()
    {
        if (owner && pT)
            delete pT;
    }

    T& operator*() const { return *pT; }
    T* operator->() const { return pT; }
    T* get() const { return pT; }

    // Gives up ownership; the holder still points at the object.
    T* release() const
    {
        owner = 0;
        return pT;
    }

private:
    mutable dv_bool_t owner;
    T* pT;
};

#endif
