// Auto and manual events. Every operation holds _mu throughout; the
// condition waits release it while waiting.
#include "CI_Event.h"

#include "CI_Time.h"

CI_AutoEvent::CI_AutoEvent(dv_bool_t initiallySet)
    : _mu(), _cond(_mu), _isSet(initiallySet ? 1 : 0), _numWaiters(0), _takes(0)
{
}

void CI_AutoEvent::set()
{
    CI_Locked_ g(_mu);
    _isSet = 1;
    if (_numWaiters == 0)
        return;
    // Setters wait on the same condition as the waiters, so a signal could
    // reach a setter instead: wake everyone and let the waiters race.
    _cond.broadcast();
    // Hand-off: return once a waiter has taken a signal after this set, or
    // once nobody is left to take it (the signal then stays pending).
    const uint64_t takesBefore = _takes;
    while (_takes == takesBefore && _numWaiters != 0)
        _cond.wait();
}

void CI_AutoEvent::wait()
{
    CI_Locked_ g(_mu);
    ++_numWaiters;
    while (!_isSet)
        _cond.wait();
    --_numWaiters;
    _isSet = 0;
    ++_takes;
    // Wakes the setters; other waiters find the event clear and wait again.
    _cond.broadcast();
}

dv_bool_t CI_AutoEvent::timedWait(CI_Time const& limit)
{
    CI_AbsTime deadline = limit.asAbsTime();
    CI_Locked_ g(_mu);
    ++_numWaiters;
    for (;;) {
        if (_isSet) {
            --_numWaiters;
            _isSet = 0;
            ++_takes;
            _cond.broadcast();
            return 1;
        }
        if (!_cond.timedWait(deadline)) {
            --_numWaiters;
            // A setter waiting for this waiter must look again.
            _cond.broadcast();
            return 0;
        }
    }
}

CI_ManualEvent::CI_ManualEvent(dv_bool_t initiallySet)
    : _mu(), _cond(_mu), _isSet(initiallySet ? 1 : 0)
{
}

void CI_ManualEvent::set()
{
    CI_Locked_ g(_mu);
    if (!_isSet) {
        _isSet = 1;
        _cond.broadcast();
    }
}

void CI_ManualEvent::unset()
{
    CI_Locked_ g(_mu);
    _isSet = 0;
}

void CI_ManualEvent::wait()
{
    CI_Locked_ g(_mu);
    while (!_isSet)
        _cond.wait();
}

dv_bool_t CI_ManualEvent::timedWait(CI_Time const& limit)
{
    CI_Locked_ g(_mu);
    while (!_isSet) {
        if (!_cond.timedWait(limit))
            return 0;
    }
    return 1;
}
