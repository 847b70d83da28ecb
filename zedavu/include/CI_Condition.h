// CI_Condition: a condition variable bound to one CI_Mutex.
//
// Waiters must hold the bound mutex; signal and broadcast may be called with
// or without it. An interrupted wait counts as a wake-up, so waiters re-check
// their predicate. timedWait turns its limit into an absolute deadline
// (asAbsTime) and answers false when it passed. Every other platform failure
// raises CI_ExFatal with the platform's error number.
#ifndef CI_CONDITION_H
#define CI_CONDITION_H

#include "CI_Mutex.h"
#include "dv_si_mutex.h"
#include "dv_si_types.h"

class CI_Time;

class CI_Condition {
public:
    explicit CI_Condition(CI_Mutex const& mu);
    explicit CI_Condition(CI_Mutex const* mu);
    CI_Condition(CI_Condition const&) = delete;
    CI_Condition& operator=(CI_Condition const&) = delete;
    virtual ~CI_Condition() noexcept(false);

    void wait() const;
    // True when woken, false when the limit passed.
    dv_bool_t timedWait(CI_Time const& limit) const;
    void signal() const;
    void broadcast() const;

private:
    mutable si_cond_t _cond;
    si_mutex_t* _mup;   // inside the bound CI_Mutex; not owned
};

#endif
