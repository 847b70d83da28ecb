// Auto and manual events. Every operation holds _mu throughout; the
// condition waits release it while waiting.
#include "CI_Event.h"

#include "CI_Time.h"

CI_AutoEvent::CI_AutoEvent(dv_bool_t initiallySet)
    : _mu(), _cond(_mu), _isSet(initiallySet ? 1 : 0), _numWaiters(0)
{
}

void CI_AutoEvent::set()
{
    CI_Locked_ g(_mu);
    _isSet = 1;
    if (_numWaiters != 0) {
        _cond.signal();
        // Hand-off: return only once a waiter has taken the signal.
        while (_isSet)
            _cond.wait();
    }
}

void CI_AutoEvent::wait()
{
    CI_Locked_ g(_mu);
    ++_numWaiters;
    while (!_isSet)
        _cond.wait();
    --_numWaiters;
    _isSet = 0;
    // Wakes the setter; other waiters find the event clear and wait again.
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
            _cond.broadcast();
            return 1;
        }
        if (!_cond.timedWait(deadline)) {
            --_numWaiters;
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
