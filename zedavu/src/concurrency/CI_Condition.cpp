// Condition variables bound to a CI_Mutex.
#include "CI_Condition.h"

#include <errno.h>

#include "CI_Exception.h"
#include "CI_Time.h"

CI_Condition::CI_Condition(CI_Mutex const& mu) : _mup(&mu._mutex)
{
    CI_Check(dv_si_cond_init(&_cond, nullptr));
}

CI_Condition::CI_Condition(CI_Mutex const* mu) : _mup(&mu->_mutex)
{
    CI_Check(dv_si_cond_init(&_cond, nullptr));
}

CI_Condition::~CI_Condition() noexcept(false)
{
    CI_Check(dv_si_cond_destroy(&_cond));
}

void CI_Condition::wait() const
{
    CI_Check(dv_si_cond_wait(&_cond, _mup));
}

dv_bool_t CI_Condition::timedWait(CI_Time const& limit) const
{
    CI_AbsTime deadline = limit.asAbsTime();
    si_timespec_t ts;
    ts.seconds = deadline.seconds();
    ts.nanoseconds = deadline.nanoseconds();
    dv_err_t rc = dv_si_cond_timedwait(&_cond, _mup, &ts);
    if (rc == 0)
        return 1;
    if (rc == ETIME)
        return 0;
    CI_ExFatal((unsigned)__LINE__, CI_String("zedavu/ci_cond"), rc).throwThis();
}

void CI_Condition::signal() const
{
    CI_Check(dv_si_cond_signal(&_cond));
}

void CI_Condition::broadcast() const
{
    CI_Check(dv_si_cond_broadcast(&_cond));
}
