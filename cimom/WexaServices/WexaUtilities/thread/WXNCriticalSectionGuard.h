// WXNCriticalSectionGuard: the lock guard of a WXNCriticalSection (see
// WXNLockGuard for its states and rules).
#ifndef WXNCRITICALSECTIONGUARD_H
#define WXNCRITICALSECTIONGUARD_H

#include "WXNCriticalSection.h"
#include "WXNLockGuard.h"

class WXNCriticalSectionGuard : public WXNLockGuard {
public:
    WXNCriticalSectionGuard(WXNCriticalSection& section, bool lockNow = true);
    virtual ~WXNCriticalSectionGuard() noexcept(false);

private:
    WXNCriticalSectionGuard(const WXNCriticalSectionGuard&) = delete;
    WXNCriticalSectionGuard& operator=(const WXNCriticalSectionGuard&) = delete;
};

#endif
