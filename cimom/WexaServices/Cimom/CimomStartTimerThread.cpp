#include "CimomStartTimerThread.h"

#include "CI_Time.h"
#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "QumoPluginLoader.h"

CimomStartTimerThread::CimomStartTimerThread(uint32_t timeOutValue)
    : WXNThread("CimomStartTimerThread", false), _event(0), _timeOutValue(timeOutValue)
{
}

CimomStartTimerThread::~CimomStartTimerThread() noexcept
{
    try {
        stopTimerThread();
        wait(-1);
    } catch (...) {
    }
}

void CimomStartTimerThread::execute()
{
    // Seconds beyond the signed range still mean "a very long time".
    int32_t seconds = _timeOutValue > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(_timeOutValue);
    if (_event.timedWait(CI_RelTime(seconds, 0)))
        return;
    // A process without a configured handler (tools, tests) has nobody to
    // tell.
    qumo::IQumoContextUtilities* utilities = qumo::QumoPluginLoader::configuredContextUtilities();
    if (utilities != nullptr)
        utilities->handleTimeout();
}

void CimomStartTimerThread::stopTimerThread()
{
    _event.set();
}
