// WXNSmrPtr: the counted shared-ownership pointer of every server-side
// interface.
//
// Copies share one record (holder count, shared count, object). Re-typed
// copies made by CopySmrPtr (to a base type) or ForceCopySmrPtr (run-time
// down-cast) get a record of their own that shares the object's count, so
// the object lives until the last record of any type lets go. Set replaces
// the object inside a record and every holder of that record sees it.
// Dereferencing null raises WexaBaseException; counts change only through
// the platform's atomics, so copies may be released on different threads.
// One pointer object is not assigned on two threads at a time.
#ifndef WXNSMRPTR_H
#define WXNSMRPTR_H

#include <type_traits>

#include "WXNAtomicInt.h"

class WXNSmrPtrImpl {
public:
    // WexaBaseException with type, where and who "WXNSmrPtr", code 0.
    [[noreturn]] static void raise(const char* message);
    // name + " : Attempt to dereference a NULL pointer"
    [[noreturn]] static void raiseNullPointer(const char* name);
};

template <class T>
struct SmartPointerPointee {
    WXNAtomicInt _holders;   // pointers holding this record
    WXNAtomicInt* _shared;   // records keeping the object alive
    T* _object;

    SmartPointerPointee(T* object, WXNAtomicInt* shared)
        : _holders(1), _shared(shared), _object(object) {}

    ~SmartPointerPointee() {
        if (_shared->atomicDec() == 0) {
            delete _shared;
            _shared = nullptr;
            static_assert(sizeof(T) > 0, "WXNSmrPtr deletes a complete type only");
            try {
                delete _object;
            } catch (...) {
                // An object's destructor must not break the release.
            }
            _object = nullptr;
        }
    }

private:
    SmartPointerPointee(SmartPointerPointee const&) = delete;
    SmartPointerPointee& operator=(SmartPointerPointee const&) = delete;
};

template <class T>
class WXNSmrPtr : public WXNSmrPtrImpl {
public:
    typedef SmartPointerPointee<T> Pointee;

    WXNSmrPtr(T* p = nullptr) : _pointee(new Pointee(p, _newShared())) {}
    WXNSmrPtr(const WXNSmrPtr& src) : _pointee(src._pointee) {
        if (_pointee)
            _pointee->_holders.atomicInc();
    }
    ~WXNSmrPtr() {
        if (_pointee)
            _release();
    }

    WXNSmrPtr& operator=(const WXNSmrPtr& src) {
        if (_pointee != src._pointee) {
            if (_pointee)
                _release();
            _pointee = src._pointee;
            if (_pointee)
                _pointee->_holders.atomicInc();
        }
        return *this;
    }
    // p must not be owned by another record.
    WXNSmrPtr& operator=(T* p) {
        if (_pointee)
            _release();
        _pointee = new Pointee(p, _newShared());
        return *this;
    }

    T* Get() const { return _pointee ? _pointee->_object : nullptr; }
    // Replaces the object for every holder of this record; counts unchanged
    // and the previous object is not deleted.
    void Set(T* p) {
        if (!_pointee)
            _pointee = new Pointee(nullptr, _newShared());
        _pointee->_object = p;
    }
    bool IsNull() const { return Get() == nullptr; }

    T* operator->() const {
        T* p = Get();
        if (!p)
            raiseNullPointer("operator->()");
        return p;
    }
    T& operator*() const {
        T* p = Get();
        if (!p)
            raiseNullPointer("operator*()");
        return *p;
    }
    operator void*() const { return static_cast<void*>(const_cast<typename std::remove_cv<T>::type*>(Get())); }

    int operator==(const WXNSmrPtr& other) const { return Get() == other.Get(); }
    int operator!=(const WXNSmrPtr& other) const { return Get() != other.Get(); }
    // Keeps "p == NULL" from being ambiguous with the void* conversion.
    int operator==(const T* p) const { return Get() == p; }
    int operator!=(const T* p) const { return Get() != p; }
    bool operator<(const WXNSmrPtr& other) const {
        T* a = Get();
        T* b = other.Get();
        if (!a || !b)
            raiseNullPointer("operator<()");
        if (a == b)
            return false;
        return *a < *b;
    }
    bool operator>(const WXNSmrPtr& other) const {
        T* a = Get();
        T* b = other.Get();
        if (!a || !b)
            raiseNullPointer("operator>()");
        if (a == b)
            return false;
        return *a > *b;
    }
    bool operator>=(const WXNSmrPtr& other) const { return !(*this < other); }
    bool operator<=(const WXNSmrPtr& other) const { return !(*this > other); }

private:
    template <class A, class B>
    friend void CopySmrPtr(WXNSmrPtr<A>& target, const WXNSmrPtr<B>& source);
    template <class A, class B>
    friend void ForceCopySmrPtr(WXNSmrPtr<A>& target, const WXNSmrPtr<B>& source);
    template <class A>
    friend class WXNSmrPtr;

    static WXNAtomicInt* _newShared() { return new WXNAtomicInt(1); }

    // Returns the holders left on the record.
    si_atomic_t _release() {
        si_atomic_t left = _pointee->_holders.atomicDec();
        if (left != 0) {
            _pointee = nullptr;
            return left;
        }
        delete _pointee;
        _pointee = nullptr;
        return 0;
    }

    // A new record for object, sharing the object's count with source.
    template <class U>
    void _retype(T* object, const WXNSmrPtr<U>& source) {
        // Take the share before letting go of our own record: the source may
        // be the target itself.
        WXNAtomicInt* shared = source._pointee ? source._pointee->_shared : nullptr;
        if (shared)
            shared->atomicInc();
        if (_pointee)
            _release();
        if (!shared) {
            _pointee = new Pointee(object, _newShared());
            return;
        }
        try {
            _pointee = new Pointee(object, shared);
        } catch (...) {
            if (shared->atomicDec() == 0) {
                delete shared;
                try {
                    delete object;
                } catch (...) {
                }
            }
            _pointee = nullptr;
            _pointee = new Pointee(nullptr, _newShared());
            throw;
        }
    }

    Pointee* _pointee;
};

// Target shares source's object re-typed to the base type A; always
// replaces the target, also with a null source.
template <class A, class B>
void CopySmrPtr(WXNSmrPtr<A>& target, const WXNSmrPtr<B>& source) {
    A* object = source.Get();
    target._retype(object, source);
}

// Target shares source's object when it is an A at run time; otherwise (or
// for a null source) the target keeps what it held.
template <class A, class B>
void ForceCopySmrPtr(WXNSmrPtr<A>& target, const WXNSmrPtr<B>& source) {
    B* from = source.Get();
    if (!from)
        return;
    A* object = dynamic_cast<A*>(from);
    if (!object)
        return;
    target._retype(object, source);
}

#endif

// Callers catch the null-pointer exception; skipped while the base
// exception's own header is being read (it includes this one).
#ifndef WEXABASEEXCEPTION_H
#include "WexaBaseException.h"
#endif
