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
// A move hands the hold on without touching a count and leaves the source
// null.
// One pointer object is not assigned on two threads at a time.
#ifndef WXNSMRPTR_H
#define WXNSMRPTR_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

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

// The object's count, at the start of every block that holds one, and
// whether the object itself lies in that block (made by WXNSmrPtr::make):
// then the last share destroys it in place and frees the block with it.
struct SmartPointerCount {
    // Where the object lies.
    enum { Apart = 0, InBlock = 1, InArena = 2 };

    WXNAtomicInt _count;
    // Fills what would be padding: the block keeps its size.
    uint32_t _objectInside;

    SmartPointerCount() : _count(1), _objectInside(Apart) {}
};

// A block made in a WXNSmrArena has the arena's share count just before
// it; the last block of an arena to end frees the arena's memory.
inline void smartPointerArenaShareEnd(WXNAtomicInt* shares) {
    if (shares->atomicDec() == 0) {
        shares->~WXNAtomicInt();
        ::operator delete(static_cast<void*>(shares));
    }
}
inline void smartPointerArenaRelease(WXNAtomicInt* count) {
    smartPointerArenaShareEnd(
        *reinterpret_cast<WXNAtomicInt**>(reinterpret_cast<char*>(count) - sizeof(void*)));
}

// The object's count and its first record in one allocation, the count at
// its start: whichever record ends the count frees the block by the
// count's address, whatever type it points as.
template <class T>
struct SmartPointerBlock {
    SmartPointerCount _head;
    SmartPointerPointee<T> _record;

    explicit SmartPointerBlock(T* object) : _head(), _record(object, &_head._count, true) {}

    static SmartPointerPointee<T>* make(T* object) {
        static_assert(offsetof(SmartPointerBlock, _head) == 0, "the count opens the block");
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
    // A new U in the same allocation as its count and first record: one
    // allocation where new U and a pointer to it take two. Such a pointer
    // is never Set to another object.
    template <class U, class... A>
    static WXNSmrPtr make(A&&... arguments) {
        static_assert(std::is_same<T, U>::value || std::has_virtual_destructor<T>::value,
                      "the last holder destroys the object as a T");
        static_assert(alignof(U) <= alignof(std::max_align_t), "the block is allocated plainly");
        const size_t at = (sizeof(SmartPointerBlock<T>) + alignof(U) - 1) / alignof(U) * alignof(U);
        char* const memory = static_cast<char*>(::operator new(at + sizeof(U)));
        U* object;
        try {
            object = new (memory + at) U(std::forward<A>(arguments)...);
        } catch (...) {
            ::operator delete(static_cast<void*>(memory));
            throw;
        }
        SmartPointerBlock<T>* const block = new (memory) SmartPointerBlock<T>(object);
        block->_head._objectInside = SmartPointerCount::InBlock;
        return WXNSmrPtr(&block->_record, Adopt());
    }
    WXNSmrPtr(const WXNSmrPtr& src) : _pointee(src._pointee) {
        if (_pointee)
            _pointee->_holders.atomicInc();
    }
    // The source's hold passes on with no count touched; the source is left
    // null, holding no record (a Set on it makes one of its own).
    WXNSmrPtr(WXNSmrPtr&& src) noexcept : _pointee(src._pointee) { src._pointee = nullptr; }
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
    WXNSmrPtr& operator=(WXNSmrPtr&& src) noexcept {
        if (this != &src) {
            Pointee* const taken = src._pointee;
            src._pointee = nullptr;
            if (_pointee)
                _release();
            _pointee = taken;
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
    // Asks for the record's memory, to be written, ahead of its use: a
    // record last counted on another processor makes the next look at it,
    // and a count's change, wait for that processor's cache.
    void touchForCount() const {
        if (!_pointee)
            return;
#if defined(__x86_64__) || defined(__i386__)
        // prefetchw: the default target's builtin asks only to read.
        asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(_pointee)));
#else
        __builtin_prefetch(_pointee, 1);
#endif
    }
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
    friend class WXNSmrArena;

    static Pointee* _newRecord(T* object) { return SmartPointerBlock<T>::make(object); }

    struct Adopt {};
    WXNSmrPtr(Pointee* record, Adopt) : _pointee(record) {}

    // The last share of the object ends it: destroyed in place when it lies
    // in the count's block, else deleted; then the block goes.
    static void _end(WXNAtomicInt* shared, T* object) {
        static_assert(sizeof(T) > 0, "WXNSmrPtr deletes a complete type only");
        const uint32_t inside = reinterpret_cast<SmartPointerCount*>(shared)->_objectInside;
        try {
            if (inside != SmartPointerCount::Apart) {
                if (object != nullptr)
                    object->~T();
            } else {
                delete object;
            }
        } catch (...) {
            // An object's destructor must not break the release.
        }
        if (inside == SmartPointerCount::InArena)
            smartPointerArenaRelease(shared);
        else
            SmartPointerBlock<T>::free(shared);
    }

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
        _end(shared, object);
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
            if (shared->atomicDec() == 0)
                _end(shared, object);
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

// Objects made one after another that mostly end together (the parts of
// one translated instance): a few allocations hold them all, each object
// with its own count, block and record as WXNSmrPtr::make gives them. Each
// object ends with its last holder, on any thread; a chunk of memory goes
// with the last of its objects and the arena itself. Chunks stay small
// enough for the allocator's per-thread caches: objects are mostly freed on
// another thread than the one that made them. An object larger than a
// chunk is made on its own. The arena is used by one thread.
class WXNSmrArena {
public:
    // Room for about capacity bytes of objects with their blocks.
    explicit WXNSmrArena(size_t capacity)
        : _memory(nullptr), _used(0), _capacity(0), _left(capacity) {}
    ~WXNSmrArena() {
        if (_memory != nullptr)
            smartPointerArenaShareEnd(reinterpret_cast<WXNAtomicInt*>(_memory));
    }
    WXNSmrArena(const WXNSmrArena&) = delete;
    WXNSmrArena& operator=(const WXNSmrArena&) = delete;

    template <class T, class U, class... A>
    WXNSmrPtr<T> make(A&&... arguments) {
        static_assert(std::is_same<T, U>::value || std::has_virtual_destructor<T>::value,
                      "the last holder destroys the object as a T");
        static_assert(alignof(U) <= Align, "objects are placed at the arena's alignment");
        const size_t block = sizeof(void*);
        const size_t at = objectAt<T, U>();
        const size_t size = room<T, U>();
        if (_capacity - _used < size && !_newChunk(size))
            return WXNSmrPtr<T>::template make<U>(std::forward<A>(arguments)...);
        char* const place = _memory + _used;
        U* const object = new (place + at) U(std::forward<A>(arguments)...);
        _used += size;
        WXNAtomicInt* const shares = reinterpret_cast<WXNAtomicInt*>(_memory);
        shares->atomicInc();
        *reinterpret_cast<WXNAtomicInt**>(place) = shares;
        SmartPointerBlock<T>* const made = new (place + block) SmartPointerBlock<T>(object);
        made->_head._objectInside = SmartPointerCount::InArena;
        return WXNSmrPtr<T>(&made->_record, typename WXNSmrPtr<T>::Adopt());
    }

    // What make<T, U> takes of the room.
    template <class T, class U>
    static constexpr size_t room() {
        return roundUp(objectAt<T, U>() + sizeof(U), Align);
    }

private:
    static const size_t Align = alignof(std::max_align_t);
    // A chunk with its count: within the allocator's small sizes.
    static const size_t ChunkBytes = 1008;

    static constexpr size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }
    // The chunk's count before the block, the object after it.
    template <class T, class U>
    static constexpr size_t objectAt() {
        return roundUp(sizeof(void*) + sizeof(SmartPointerBlock<T>), alignof(U));
    }
    static constexpr size_t headRoom() { return roundUp(sizeof(WXNAtomicInt), Align); }

    // A chunk for what is left to make, size at least; false when size
    // needs more than a chunk.
    bool _newChunk(size_t size) {
        if (headRoom() + size > ChunkBytes)
            return false;
        size_t room = _left < size ? size : _left;
        if (headRoom() + room > ChunkBytes)
            room = ChunkBytes - headRoom();
        char* const memory = static_cast<char*>(::operator new(headRoom() + room));
        new (memory) WXNAtomicInt(1);
        if (_memory != nullptr)
            smartPointerArenaShareEnd(reinterpret_cast<WXNAtomicInt*>(_memory));
        _memory = memory;
        _used = headRoom();
        _capacity = headRoom() + room;
        _left = _left > room ? _left - room : 0;
        return true;
    }

    char* _memory;
    size_t _used;
    size_t _capacity;
    // The room asked for and not yet in a chunk.
    size_t _left;
};

#endif

// Callers catch the null-pointer exception; skipped while the base
// exception's own header is being read (it includes this one).
#ifndef WEXABASEEXCEPTION_H
#include "WexaBaseException.h"
#endif
