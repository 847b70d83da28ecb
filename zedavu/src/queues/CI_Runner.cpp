// CI_Runner: a thread that runs its own run.
#include "CI_Runner.h"

#include "CI_Closure.h"
#include "CI_Mutex.h"
#include "CI_Time.h"

CI_Runner::CI_Runner() : CI_Thread(), _monitor(static_cast<CI_Mutex const&>(*this))
{
    // The closure only points at this object; run dispatches to the subclass.
    setClosure(new CI_ClosureM0<CI_Runner>(this, &CI_Runner::runIt_));
}

CI_Runner::~CI_Runner() noexcept(false) {}

void CI_Runner::notify()
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    _monitor.signal();
}

void CI_Runner::wait()
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    _monitor.wait();
}

dv_bool_t CI_Runner::wait(CI_Time const& limit)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    return _monitor.timedWait(limit);
}
