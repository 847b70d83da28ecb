// WXNSmrPtr: the counted shared-ownership pointer of every server-side
// interface.
//
// Copies share one record (holder count, shared count, object). Re-typed
// copies made by CopySmrPtr (to a base type) or ForceCopySmrPtr (run-time
// down-cast) get a record of their own that shares the object's count, so
// the object lives until the last record of any type lets go. A pointer
// made from an object takes one allocation: its record and the object's
// count share a block, which stays until the count ends even when the
// record's own holders have gone (re-typed records are allocated apart). Set replaces
// the object inside a record and every holder of that record sees it.
// Dereferencing null raises WexaBaseException; counts change only through
// the platform's atomics, so copies may be released on different threads.
// One pointer object is not assigned on two threads at a time.
#ifndef WXNSMRPTR_H
#define WXNSMRPTR_H

#include <cstddef>
#include <new>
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
    // In the block that holds _shared (see SmartPointerBlock).
    bool _inBlock;

    SmartPointerPointee(T* object, WXNAtomicInt* shared, bool inBlock)
        : _holders(1), _shared(shared), _object(object), _inBlock(inBlock) {}

private:
    SmartPointerPointee(SmartPointerPointee const&) = delete;
    SmartPointerPointee& operator=(SmartPointerPointee const&) = delete;
};

// The object's count and its first record in one allocation, the count at
// its start: whichever record ends the count frees the block by the
// count's address, whatever type it points as.
template <class T>
struct SmartPointerBlock {
    WXNAtomicInt _count;
    SmartPointerPointee<T> _record;

    explicit SmartPointerBlock(T* object) : _count(1), _record(object, &_count, true) {}

    static SmartPointerPointee<T>* make(T* object) {
        static_assert(offsetof(SmartPointerBlock, _count) == 0, "the count opens the block");
        void* memory = ::operator new(sizeof(SmartPointerBlock));
        return &(new (memory) SmartPointerBlock(object))->_record;
    }
    // The count and the record have nothing to destroy.
    static void free(WXNAtomicInt* count) { ::operator delete(static_cast<void*>(count)); }
};

template <class T>
class WXNSmrPtr : public WXNSmrPtrImpl {
public:
    typedef SmartPointerPointee<T> Pointee;

    WXNSmrPtr(T* p = nullptr) : _pointee(_newRecord(p)) {}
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
        _pointee = _newRecord(p);
        return *this;
    }

    T* Get() const { return _pointee ? _pointee->_object : nullptr; }
    // Replaces the object for every holder of this record; counts unchanged
    // and the previous object is not deleted.
    void Set(T* p) {
        if (!_pointee)
            _pointee = _newRecord(nullptr);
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

    static Pointee* _newRecord(T* object) { return SmartPointerBlock<T>::make(object); }

    // Returns the holders left on the record.
    si_atomic_t _release() {
        Pointee* const record = _pointee;
        _pointee = nullptr;
        si_atomic_t left = record->_holders.atomicDec();
        if (left != 0)
            return left;
        _retire(record);
        return 0;
    }

    // Out of line: where the paths are inlined together, the compiler
    // cannot tell that a record in a block never comes here.
    __attribute__((noinline)) static void _deleteApart(Pointee* record) { delete record; }

    // A record whose last holder has gone gives up its share of the count;
    // the last share deletes the object and frees the block of the count.
    static void _retire(Pointee* record) {
        WXNAtomicInt* const shared = record->_shared;
        T* const object = record->_object;
        const bool inBlock = record->_inBlock;
        if (!inBlock)
            _deleteApart(record);
        if (shared->atomicDec() != 0)
            return;
        static_assert(sizeof(T) > 0, "WXNSmrPtr deletes a complete type only");
        try {
            delete object;
        } catch (...) {
            // An object's destructor must not break the release.
        }
        SmartPointerBlock<T>::free(shared);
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
            _pointee = _newRecord(object);
            return;
        }
        try {
            _pointee = new Pointee(object, shared, false);
        } catch (...) {
            if (shared->atomicDec() == 0) {
                try {
                    delete object;
                } catch (...) {
                }
                SmartPointerBlock<T>::free(shared);
            }
            _pointee = nullptr;
            _pointee = _newRecord(nullptr);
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
