#include "PollManager.h"

#include "Context.h"
#include "InstanceFactory.h"
#include "WXNLog.h"

namespace qumo {
namespace pf {

namespace {

const WXNString threadName(const InstanceFactory& factory)
{
    WXNString name("qumo::pf::PollManager - ");
    name += factory.getProviderName();
    return name;
}

} // namespace

PollManager::PollManager(InstanceFactory& factory, const WXNString& /*name*/, uint32_t timeout)
    : WXNThread(threadName(factory), false),
      _stopPolling(false),
      _factory(factory),
      _pollSemaphore(new WXNSemaphore(1)),
      _timeout(timeout)
{
}

PollManager::~PollManager() {}

void PollManager::stopPolling()
{
    _stopPolling = true;
    _pollSemaphore->release(1);
}

void PollManager::pollOnce()
{
    try {
        WXNLog::log(_factory.getProviderName(), "Polling ...", WexaTraceLog::WEXA_TRACE,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        WXNSmrPtr<Context> context = _factory.poll();
        _factory.update(context);
    } catch (...) {
        WXNLog::log(_factory.getProviderName(), "Poll failed - Exception occured.",
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
}

void PollManager::execute()
{
    // A stop asked for before the thread ran is kept rather than cleared
    // here, so an early stopPolling() cannot be lost.
    try {
        for (;;) {
            pollOnce();
            // 4294967295 becomes -1: wait until released.
            _pollSemaphore->wait(static_cast<int32_t>(_timeout));
            if (_stopPolling)
                return;
        }
    } catch (...) {
        try {
            WXNLog::log(_factory.getProviderName(),
                        "Poll failed - Exception while polling. Pollmanager stopped.",
                        WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                        WXNLog::CIMOMLOG);
            if (!_stopPolling)
                _pollSemaphore->release(1);
        } catch (...) {
            // The thread ends either way.
        }
    }
}

} // namespace pf
} // namespace qumo
