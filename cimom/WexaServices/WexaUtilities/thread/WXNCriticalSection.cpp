#include "WXNCriticalSection.h"

#include "WXNLog.h"

WXNCriticalSection::WXNCriticalSection()
{
    int rc = dv_si_mutex_init(&_criticalSection, "R");
    if (rc != 0)
        throw WXNLockException("WXNCriticalSection::WXNCriticalSection",
                               "Could not initialize critical section.", rc);
}

WXNCriticalSection::~WXNCriticalSection()
{
    int rc = dv_si_mutex_destroy(&_criticalSection);
    if (rc == 0)
        return;
    // A destructor must not raise; the mutex is abandoned either way.
    try {
        WXNLog::log("WXNCriticalSection::~WXNCriticalSection",
                    WXNString("Mutex destroy Failed with error code : ") +
                        WXNString::itoa(rc, 10) + " , attempting to continue...",
                    WexaTraceLog::WEXA_CRITICAL, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void WXNCriticalSection::enter()
{
    int rc = dv_si_mutex_lock(&_criticalSection);
    if (rc != 0)
        throw WXNLockException("WXNCriticalSection::enter",
                               "Could not enter critical section", rc);
}

void WXNCriticalSection::leave()
{
    int rc = dv_si_mutex_unlock(&_criticalSection);
    if (rc != 0)
        throw WXNLockException("WXNCriticalSection::leave",
                               "Could not leave critical section", rc);
}
