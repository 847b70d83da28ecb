// ShutdownScheduler: the process-wide watchdog. A caller arms a named timer
// with a number of seconds and an exit code and disarms it by its
// identifier when the guarded work is done. When a timer runs out the
// scheduler logs it, calls the handler (by default the stack traces of all
// threads; skipped for exit code 0) and shuts the process down with the
// timer's exit code. Timers are checked every 5 seconds.
//
// Thread-safety: getInstance, startTimer and cancelTimer may be called from
// any thread. registerHandler and setTimeoutValue write without a lock: call
// them during start-up, before timers are armed. The singleton lives until
// the process ends.
#ifndef SHUTDOWNSCHEDULER_H
#define SHUTDOWNSCHEDULER_H

#include <stdint.h>

#include "WXNString.h"

class ShutdownSchedulerImpl;

class ShutdownScheduler {
public:
    typedef void (*Handler)(const WXNString& timerName);

    // Created, with its thread, by the first call.
    static ShutdownScheduler* getInstance();

    // Identifiers start at 1 and are never 0.
    unsigned long startTimer(const WXNString& name, unsigned int timerValueInSeconds, int rc);
    // Named first + ":" + second, the time-out of setTimeoutValue (600 at
    // first), exit code 9.
    unsigned long startTimer(const WXNString& first, const WXNString& second);
    // An identifier that matches no armed timer changes nothing.
    void cancelTimer(unsigned long id);
    void setTimeoutValue(unsigned int seconds);

    // Replaces the handler for later expiries; null is ignored.
    static void registerHandler(Handler handler);

private:
    friend class ShutdownSchedulerImpl;

    ShutdownScheduler();
    ~ShutdownScheduler();
    ShutdownScheduler(const ShutdownScheduler&) = delete;
    ShutdownScheduler& operator=(const ShutdownScheduler&) = delete;

    static void create();
    // The handler for the expiry now being handled.
    static Handler handler();

    uint32_t _legacyTimerValueInSeconds;
    ShutdownSchedulerImpl* _impl;
};

#endif
