// CI_ActivityRecorder: the backlog of unfinished jobs across queues.
#include "CI_ActivityRecorder.h"

#include "CI_Mutex.h"

CI_ActivityRecorder::CI_ActivityRecorder()
    : _backlog(0), _quiet(static_cast<CI_Mutex const&>(*this))
{
}

CI_ActivityRecorder::~CI_ActivityRecorder() noexcept(false) {}

void CI_ActivityRecorder::inc()
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    ++_backlog;
}

void CI_ActivityRecorder::dec()
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    if (--_backlog == 0)
        _quiet.broadcast();
}

unsigned int CI_ActivityRecorder::getBacklog() const
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    return _backlog;
}

void CI_ActivityRecorder::waitForQuiet() const
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    while (_backlog != 0)
        _quiet.wait();
}

void CI_ActivityRecorder::connect(CI_ServerQueue*) {}

void CI_ActivityRecorder::disconnect(CI_ServerQueue*) {}
