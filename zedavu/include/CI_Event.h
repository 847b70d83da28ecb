// CI_Event, CI_AutoEvent and CI_ManualEvent: one-flag signalling objects
// built from a CI_Mutex and a CI_Condition.
//
// An auto event hands each set to exactly one waiter and clears itself; its
// set blocks until a waiting thread has taken the signal (it returns at once
// when nobody waits, leaving the signal pending), so it must not be called
// while holding a lock the waiter needs. A manual event stays set until
// unset and releases every waiter. timedWait answers false when its limit
// passed. Mutex and condition failures raise CI_ExFatal.
#ifndef CI_EVENT_H
#define CI_EVENT_H

#include <cstdint>

#include "CI_Condition.h"
#include "CI_Mutex.h"
#include "dv_si_types.h"

class CI_Time;

class CI_Event {
public:
    CI_Event(CI_Event const&) = delete;
    CI_Event& operator=(CI_Event const&) = delete;

    virtual void set() = 0;
    virtual void wait() = 0;
    // True when the event was obtained, false when the limit passed.
    virtual dv_bool_t timedWait(CI_Time const& limit) = 0;

protected:
    CI_Event() {}
    virtual ~CI_Event() noexcept(false) {}
};

class CI_AutoEvent : public CI_Event {
public:
    explicit CI_AutoEvent(dv_bool_t initiallySet);
    ~CI_AutoEvent() noexcept(false) override {}

    void set() override;
    void wait() override;
    dv_bool_t timedWait(CI_Time const& limit) override;

private:
    CI_Mutex _mu;
    CI_Condition _cond;
    dv_bool_t _isSet;
    uint32_t _numWaiters;
    // Counts the signals taken; a setter waits for a take after its own
    // set, since the flag itself may be set again by another setter.
    uint64_t _takes;
};

class CI_ManualEvent : public CI_Event {
public:
    explicit CI_ManualEvent(dv_bool_t initiallySet);
    ~CI_ManualEvent() noexcept(false) override {}

    void set() override;
    void unset();
    void wait() override;
    // The limit goes to each condition wait as given: a relative limit
    // starts again after every wake-up that found the event clear.
    dv_bool_t timedWait(CI_Time const& limit) override;

private:
    CI_Mutex _mu;
    CI_Condition _cond;
    dv_bool_t _isSet;
};

#endif
