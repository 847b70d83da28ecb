// CimomStartTimerThread: a one-shot watchdog around start-up or shutdown.
// When the guarded work has not called stopTimerThread() within the
// time-out, the context handler's utilities are told (handleTimeout) once;
// the watchdog itself neither stops nor restarts the server.
//
// The owner creates it, start()s it, calls stopTimerThread() when the
// guarded work ends and then deletes it; the destructor stops the thread
// and waits for it. stopTimerThread() may be called from any thread, also
// before start(): the event keeps its signal until the wait consumes it.
#ifndef CIMOM_START_TIMER_THREAD_H
#define CIMOM_START_TIMER_THREAD_H

#include <stdint.h>

#include "CI_Event.h"
#include "WXNThread.h"

class CimomStartTimerThread : public WXNThread {
public:
    explicit CimomStartTimerThread(uint32_t timeOutValue);
    ~CimomStartTimerThread() noexcept override;

    void execute() override;
    void stopTimerThread();

    uint32_t getTimeOutValue() const { return _timeOutValue; }

private:
    CimomStartTimerThread(const CimomStartTimerThread&) = delete;
    CimomStartTimerThread& operator=(const CimomStartTimerThread&) = delete;

    CI_AutoEvent _event;
    uint32_t _timeOutValue;
};

#endif
