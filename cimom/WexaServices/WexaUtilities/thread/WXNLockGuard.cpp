#include "WXNLockGuard.h"

WXNLockGuard::WXNLockGuard(WXNLock& lock, bool lockNow) : _owner(false), _lock(&lock)
{
    if (lockNow)
        enter();
}

WXNLockGuard::~WXNLockGuard() noexcept(false)
{
    leave();
}

void WXNLockGuard::enter()
{
    if (_owner)
        return;
    // Only a lock actually taken marks the guard as holding.
    _lock->enter();
    _owner = true;
}

void WXNLockGuard::leave()
{
    if (!_owner)
        return;
    // Cleared first so that a failing leave() is not retried by the destructor.
    _owner = false;
    _lock->leave();
}
