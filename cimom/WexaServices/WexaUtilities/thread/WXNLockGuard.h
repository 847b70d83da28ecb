// WXNLockGuard: holds a WXNLock for the life of a scope. It may be left
// early with leave() and taken again with enter(); the destructor releases
// only what the guard still holds. The lock is not owned and must outlive
// the guard. A guard belongs to one thread and is not itself synchronised.
#ifndef WXNLOCKGUARD_H
#define WXNLOCKGUARD_H

#include "WXNLock.h"

class WXNLockGuard {
public:
    WXNLockGuard(WXNLock& lock, bool lockNow = true);
    // Releasing may raise (the lock's leave() failed) when not unwinding.
    virtual ~WXNLockGuard() noexcept(false);

    // Take the lock unless this guard holds it already.
    virtual void enter();
    // Give the lock back if this guard holds it.
    virtual void leave();

private:
    WXNLockGuard() = delete;
    WXNLockGuard(const WXNLockGuard&) = delete;
    WXNLockGuard& operator=(const WXNLockGuard&) = delete;

    bool _owner;
    WXNLock* _lock;
};

#endif
