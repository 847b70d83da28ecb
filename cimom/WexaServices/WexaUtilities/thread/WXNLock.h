// WXNLock: the lock interface of the server side (enter/leave). Critical
// sections and any other lock that a WXNLockGuard can hold implement it.
#ifndef WXNLOCK_H
#define WXNLOCK_H

class WXNLock {
public:
    WXNLock() {}
    virtual ~WXNLock() {}

    // Acquire the lock; failures raise WXNLockException.
    virtual void enter() = 0;
    // Release the lock once; failures raise WXNLockException.
    virtual void leave() = 0;

private:
    WXNLock(const WXNLock&) = delete;
    WXNLock& operator=(const WXNLock&) = delete;
};

#endif
