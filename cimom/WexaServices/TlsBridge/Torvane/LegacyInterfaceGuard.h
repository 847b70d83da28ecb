// LegacyInterfaceGuard: releases a toolkit handle when the scope that made
// it ends, on success and on failure. It refers to the handle variable, so
// a handle handed on to its new owner is cleared (or release()d) first.
//
// One guard belongs to the one scope and thread that made it.
#ifndef LEGACY_INTERFACE_GUARD_H
#define LEGACY_INTERFACE_GUARD_H

template <class T>
class LegacyInterfaceGuard {
public:
    typedef void (*Release)(T*);

    LegacyInterfaceGuard(T*& handle, Release release) : _handle(handle), _release(release) {}
    ~LegacyInterfaceGuard()
    {
        if (_handle != nullptr)
            _release(_handle);
        _handle = nullptr;
    }

    // Hands the handle on: the guard no longer releases it.
    T* release()
    {
        T* handle = _handle;
        _handle = nullptr;
        return handle;
    }

    LegacyInterfaceGuard(const LegacyInterfaceGuard&) = delete;
    LegacyInterfaceGuard& operator=(const LegacyInterfaceGuard&) = delete;

private:
    T*& _handle;
    Release _release;
};

#endif
