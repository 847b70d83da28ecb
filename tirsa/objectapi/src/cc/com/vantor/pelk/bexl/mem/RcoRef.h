// Counted references: ConstRcoRef<T> and RcoRef<T> each hold one counted
// reference to a RefCntObject (T derives from it, usually virtually) or
// nothing. Comparison is by object identity. A reference object is not
// synchronised: one reference is not assigned by two threads at once.
#ifndef COM_VANTOR_PELK_BEXL_MEM_RCOREF_H
#define COM_VANTOR_PELK_BEXL_MEM_RCOREF_H

#include <new>

#include "com/vantor/pelk/bexl/mem/MemErrors.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::bexl::mem {

template <class T>
class RcoRef;

template <class T>
class ConstRcoRef {
public:
    ConstRcoRef() : rco(nullptr) {}
    ConstRcoRef(const T* p) : rco(nullptr) { updatePtr(p); }
    ConstRcoRef(const ConstRcoRef& other) : rco(nullptr) { updatePtr(other.rco); }
    template <class U>
    ConstRcoRef(const ConstRcoRef<U>& other) : rco(nullptr)
    {
        updatePtr(other.get());
    }
    ~ConstRcoRef() { clear(); }

    ConstRcoRef& operator=(const T* p)
    {
        updatePtr(p);
        return *this;
    }
    ConstRcoRef& operator=(const ConstRcoRef& other)
    {
        updatePtr(other.rco);
        return *this;
    }
    template <class U>
    ConstRcoRef& operator=(const ConstRcoRef<U>& other)
    {
        updatePtr(other.get());
        return *this;
    }
    // The source's object seen as T; std::bad_cast (target unchanged) when
    // it is not one.
    template <class U>
    ConstRcoRef& assign(const RcoRef<U>& source)
    {
        assignPtr(source.get());
        return *this;
    }

    const T* get() const noexcept { return rco; }
    const T* operator->() const
    {
        if (rco == nullptr)
            throwNullDerefException();
        return rco;
    }
    const T& operator*() const { return *operator->(); }
    operator const void*() const noexcept
    {
        return rco != nullptr ? reinterpret_cast<const void*>(1) : nullptr;
    }
    bool operator!() const noexcept { return rco == nullptr; }
    bool operator==(const ConstRcoRef& other) const noexcept { return rco == other.rco; }
    bool operator!=(const ConstRcoRef& other) const noexcept { return rco != other.rco; }
    bool operator<(const ConstRcoRef& other) const noexcept { return rco < other.rco; }

    void clear() noexcept
    {
        const T* old = rco;
        rco = nullptr;
        if (old != nullptr)
            static_cast<const RefCntObject*>(old)->releaseRef(std::nothrow);
    }

protected:
    void assignPtr(const RefCntObject* p)
    {
        const T* target = nullptr;
        if (p != nullptr) {
            target = dynamic_cast<const T*>(p);
            if (target == nullptr)
                throwBadCastException();
        }
        updatePtr(target);
    }

    // Acquires before releasing, so the new object survives when the old
    // one held its last other reference.
    void updatePtr(const T* p)
    {
        if (p == rco)
            return;
        if (p != nullptr)
            static_cast<const RefCntObject*>(p)->acquireRef();
        if (rco != nullptr) {
            try {
                static_cast<const RefCntObject*>(rco)->releaseRef();
            } catch (...) {
                if (p != nullptr)
                    static_cast<const RefCntObject*>(p)->releaseRef(std::nothrow);
                throw;
            }
        }
        rco = p;
    }

    const T* rco;
};

template <class T>
class RcoRef : public ConstRcoRef<T> {
public:
    RcoRef() {}
    RcoRef(T* p) : ConstRcoRef<T>(p) {}
    RcoRef(const RcoRef& other) : ConstRcoRef<T>(other) {}
    template <class U>
    RcoRef(const RcoRef<U>& other) : ConstRcoRef<T>(other)
    {
    }

    RcoRef& operator=(T* p)
    {
        this->updatePtr(p);
        return *this;
    }
    RcoRef& operator=(const RcoRef& other)
    {
        this->updatePtr(other.rco);
        return *this;
    }
    template <class U>
    RcoRef& operator=(const RcoRef<U>& other)
    {
        ConstRcoRef<T>::operator=(other);
        return *this;
    }
    template <class U>
    RcoRef& assign(const RcoRef<U>& source)
    {
        this->assignPtr(source.get());
        return *this;
    }
    // A new reference to the source's object seen as T; std::bad_cast when
    // it is not one.
    template <class U>
    static RcoRef cast(const RcoRef<U>& source)
    {
        RcoRef result;
        result.assign(source);
        return result;
    }

    T* get() const noexcept { return const_cast<T*>(this->rco); }
    T* operator->() const { return const_cast<T*>(ConstRcoRef<T>::operator->()); }
    T& operator*() const { return *operator->(); }

    static RcoRef unconst(const ConstRcoRef<T>& other)
    {
        return RcoRef(const_cast<T*>(other.get()));
    }
};

}  // namespace com::vantor::pelk::bexl::mem

#endif
