// CI_ShutdownRegistry: closures that must run when the process shuts down,
// each with a time allowance.
//
// insert hands over the caller's reference to the closure. shutdown runs the
// registered closures newest first, each on a thread of its own named
// "Registry shutdown thread i/n", waiting for each at most the smallest of
// its own allowance, the registry's and what is left of the end's deadline
// (dv_si_set_stop_bound); a closure that overruns keeps running while the
// next one starts, and one whose turn comes past that deadline is not run:
// either is told to the platform (dv_si_stop_left), so that the process
// ends without exit handlers. After shutdown has begun insert fails with
// CI_ExWarningCI_EQUECLOSED; a second shutdown waits for the first.
//
// std() is the process-wide registry (allowance at most 300 s), created on
// first use by any thread. At process exit it runs its shutdown (which
// returns at once when the shutdown module ran it already) and is retired:
// std() then throws CI_ExError CI_EOBJECTDELETED, while a pointer fetched
// earlier stays usable.
//
// Thread-safety: every operation may be called from any thread; the state is
// guarded by the queue's monitor, and closures run without it, so they may
// call isShuttingDown and timedWaitForShutdown.
#ifndef CI_SHUTDOWNREGISTRY_H
#define CI_SHUTDOWNREGISTRY_H

#include <cstddef>

#include "CI_Closure.h"
#include "CI_Condition.h"
#include "CI_Queue.h"
#include "CI_Time.h"
#include "dv_si_types.h"

// One registered closure; the registry owns the closure's reference.
class CI_ShutdownRegistryEntry_ {
public:
    CI_ShutdownRegistryEntry_(CI_Closure* closure, CI_RelTime const& maxTime)
        : _closure(closure), _maxTime(maxTime)
    {
    }

    CI_Closure* _closure;
    CI_RelTime _maxTime;
};

class CI_ShutdownRegistry : public CI_Queue<CI_ShutdownRegistryEntry_*> {
public:
    enum state { OPEN = 0, SHUTTING_DOWN = 1, SHUT = 2 };

    // The process-wide registry; never null.
    static CI_ShutdownRegistry* std();

    // An open, empty registry; no closure gets more than maxTime.
    explicit CI_ShutdownRegistry(CI_RelTime const& maxTime);
    CI_ShutdownRegistry(CI_ShutdownRegistry const&) = delete;
    CI_ShutdownRegistry& operator=(CI_ShutdownRegistry const&) = delete;

    // Takes over the caller's reference to closure; when refused the
    // reference stays with the caller.
    void insert(CI_Closure* closure, CI_RelTime const& maxTime);
    // Runs every registered closure; returns when all have finished or run
    // out of time.
    void shutdown();
    // True once shutdown has begun, false when the deadline (a relative
    // time counts from now) passed first.
    dv_bool_t timedWaitForShutdown(CI_Time const& deadline);
    dv_bool_t isShuttingDown();

protected:
    // Reached through the last detach. Runs shutdown first; the
    // process-wide registry also clears std().
    ~CI_ShutdownRegistry() noexcept(false) override;

private:
    static void makestd();
    static void destroystd();

    static CI_ShutdownRegistry* stdReg;

    CI_RelTime _maxTime;
    CI_Condition _stateChange;
    state _state;
    size_t _NumTimedWaits;
};

#endif
