// WXNCriticalSection: a recursive mutual-exclusion lock over the platform's
// tracked mutex. Usable from any thread; the holder may enter again and the
// section is free for others after as many leave() calls as enter() calls.
// Platform failures raise WXNLockException; destruction never raises (a
// failed destroy is logged). Not copyable.
#ifndef WXNCRITICALSECTION_H
#define WXNCRITICALSECTION_H

#include "dv_si_mutex.h"

#include "WXNLock.h"
#include "WXNLockException.h"

class WXNCriticalSection : public WXNLock {
public:
    WXNCriticalSection();
    virtual ~WXNCriticalSection();

    virtual void enter();
    virtual void leave();

private:
    WXNCriticalSection(const WXNCriticalSection&) = delete;
    WXNCriticalSection& operator=(const WXNCriticalSection&) = delete;

    si_mutex_t _criticalSection;
};

#endif

// Users of the section almost always want its guard as well.
#include "WXNCriticalSectionGuard.h"
