// ShutdownSchedulerImpl: the watchdog thread behind ShutdownScheduler, and
// Bomb, one armed timer. Internal to the scheduler; tests reach it to check
// the tick arithmetic without waiting for real cycles.
//
// Thread-safety: light and snuff may be called from any thread; they and
// the thread's walk over the timers share the runner's own mutex, held only
// for one list operation or one walk.
#ifndef SHUTDOWNSCHEDULERIMPL_H
#define SHUTDOWNSCHEDULERIMPL_H

#include <stdint.h>

#include <vector>

#include "CI_Event.h"
#include "CI_Runner.h"
#include "WXNString.h"

class Bomb {
public:
    Bomb(const WXNString& name, int32_t rc, uint32_t ticksLeft, unsigned long id);
    Bomb(const Bomb& other);
    Bomb& operator=(const Bomb& other);

    unsigned long id() const { return _id; }
    const WXNString& name() const { return _name; }
    int32_t rc() const { return _rc; }
    uint32_t ticksLeft() const { return _ticksLeft; }

    // True when fewer than n seconds were left: the timer has expired.
    bool tick(uint32_t n);

private:
    WXNString _name;
    int32_t _rc;
    uint32_t _ticksLeft;
    unsigned long _id;
};

class ShutdownSchedulerImpl : public CI_Runner {
public:
    static const int32_t CYCLE_SECONDS = 5;
    static const uint32_t TICKS_PER_CYCLE = 5;

    ShutdownSchedulerImpl();

    unsigned long light(const WXNString& name, int32_t rc, uint32_t seconds);
    void snuff(unsigned long id);

    // The next identifier: wraps to 0 at the top of the type, so never 0.
    static unsigned long nextId();

protected:
    // Stops the thread first; this takes up to one cycle.
    ~ShutdownSchedulerImpl() noexcept(false) override;
    void run() override;

private:
    void shutdown();

    int32_t _keepRunning;
    std::vector<Bomb> _bombs;
    CI_ManualEvent _evRan;
};

#endif
