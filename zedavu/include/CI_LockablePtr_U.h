// CI_LockablePtr_U: a counted pointer to an object derived from CI_Lockable.
//
// While it points at an object the holder owns one reference on it (attach
// when it starts to point, detach when it stops), so the object lives as
// long as some holder does. operator-> on an empty holder is a fatal
// assertion ("pT != NULL").
//
// The count itself is thread-safe; one holder must not be shared by two
// threads without a lock. The destructor may throw what the object's last
// detach raises.
#ifndef CI_LOCKABLEPTR_U_H
#define CI_LOCKABLEPTR_U_H

#include "CI_ContainerFail.h"
#include "dv_si_types.h"

template <class T>
class CI_LockablePtr_U {
public:
    // doAttach false adopts a reference the caller already has (the first
    // reference of a new object, for example).
    explicit CI_LockablePtr_U(T* p = nullptr, int doAttach = 1) : pT(p)
    {
        if (pT && doAttach)
            pT->attach();
    }

    CI_LockablePtr_U(CI_LockablePtr_U const& o) : pT(o.pT)
    {
        if (pT)
            pT->attach();
    }

    CI_LockablePtr_U& operator=(CI_LockablePtr_U const& o)
    {
        if (this == &o || pT == o.pT)
            return *this;
        // Take the new reference first: dropping the old one may delete an
        // object that owns o.
        T* old = pT;
        pT = o.pT;
        if (pT)
            pT->attach();
        if (old)
            old->detach();
        return *this;
    }

    ~CI_LockablePtr_U() noexcept(false)
    {
        if (pT)
            pT->detach();
    }

    T* operator->() const
    {
        if (pT == nullptr)
            CI_ContainerAssertFail_("pT != NULL", __FILE__, __LINE__);
        return pT;
    }
    T& operator*() const { return *operator->(); }
    dv_bool_t operator==(CI_LockablePtr_U const& o) const { return pT == o.pT; }
    dv_bool_t bound() const { return pT != nullptr; }
    T* get() const { return pT; }

private:
    T* pT;
};

#endif
