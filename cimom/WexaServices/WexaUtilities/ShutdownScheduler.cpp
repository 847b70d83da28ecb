// The process-wide watchdog: the singleton, its timers' names and the
// handler that runs before an expiry ends the process.
#include "ShutdownScheduler.h"

#include <atomic>
#include <mutex>

#include "ShutdownSchedulerImpl.h"
#include "dv_si_stacktrace.h"

namespace {

// Writes the stack traces of every thread (and the held locks) to standard
// error; the timer's name adds nothing to them.
void writeStackTraces(const WXNString&)
{
    dv_POSIXstacktrace(1, 20, "ShutdownScheduler.cpp");
}

ShutdownScheduler* theScheduler = nullptr;
std::once_flag schedulerOnce;
// Set at start-up, read by the scheduler thread at an expiry.
std::atomic<ShutdownScheduler::Handler> theHandler{writeStackTraces};

const uint32_t kLegacyTimeoutSeconds = 600;
const int kLegacyExitCode = 9;

} // namespace

ShutdownScheduler::ShutdownScheduler()
    : _legacyTimerValueInSeconds(kLegacyTimeoutSeconds), _impl(nullptr)
{
    _impl = new ShutdownSchedulerImpl();
    try {
        _impl->start();
    } catch (...) {
        _impl->detach();
        _impl = nullptr;
        throw;
    }
}

// Never runs: the scheduler lives until the process ends.
ShutdownScheduler::~ShutdownScheduler()
{
    if (_impl != nullptr) {
        try {
            _impl->detach();
        } catch (...) {
        }
    }
}

void ShutdownScheduler::create()
{
    theScheduler = new ShutdownScheduler();
}

ShutdownScheduler* ShutdownScheduler::getInstance()
{
    std::call_once(schedulerOnce, create);
    return theScheduler;
}

unsigned long ShutdownScheduler::startTimer(const WXNString& name, unsigned int timerValueInSeconds,
                                            int rc)
{
    return _impl->light(name, rc, timerValueInSeconds);
}

unsigned long ShutdownScheduler::startTimer(const WXNString& first, const WXNString& second)
{
    return startTimer(first + ":" + second, _legacyTimerValueInSeconds, kLegacyExitCode);
}

void ShutdownScheduler::cancelTimer(unsigned long id)
{
    _impl->snuff(id);
}

void ShutdownScheduler::setTimeoutValue(unsigned int seconds)
{
    _legacyTimerValueInSeconds = seconds;
}

void ShutdownScheduler::registerHandler(Handler handler)
{
    // A null handler would crash the watchdog just before it ends the process.
    if (handler != nullptr)
        theHandler.store(handler);
}

ShutdownScheduler::Handler ShutdownScheduler::handler()
{
    return theHandler.load();
}
