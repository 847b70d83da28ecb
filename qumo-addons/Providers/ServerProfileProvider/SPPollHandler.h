// qumo::srvprof::SPPollHandler: the polling thread "SCPollHandler" of the
// server profile provider. Each pass rebuilds the object manager's tree
// and the profiles, and, once each, the referenced-profile associations and
// the system's hosting of the indication service; then it sleeps for the
// configured interval (ServerProfile/ServerProfilePollingInterval, seconds,
// default 60; 0 runs one pass only).
//
// Owned by the provider, which starts it after start-up and stops it at
// shutdown. Only this thread runs passes after start-up; StopPolling may be
// called from any thread.
#ifndef QUMO_SRVPROF_SP_POLL_HANDLER_H
#define QUMO_SRVPROF_SP_POLL_HANDLER_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNThread.h"

namespace qumo {
namespace pf {
class InstanceManager;
}

namespace srvprof {

class SPContext;

class SPPollHandler : public WXNThread {
public:
    // A joinable thread of that name; nothing runs until start().
    SPPollHandler(WXNString threadName, qumo::pf::InstanceManager& instanceManager);
    ~SPPollHandler() override;

    void execute() override;

    // Asks the thread to stop, wakes it and waits up to timeoutMs (-1: no
    // limit) for it to end; a pass in progress is finished first.
    void StopPolling(int timeoutMs);

    // The wait between passes in milliseconds for a configured interval in
    // seconds; intervals past the semaphore's range are clamped.
    static int32_t intervalMilliseconds(uint32_t seconds);

    // Waits up to timeoutMs for the end of the thread's first pass (or of
    // the thread); true when it ended.
    bool WaitForFirstPass(int timeoutMs);

    // Wakes the thread for a pass that starts after this call and waits up
    // to timeoutMs for its end (or for the end of the thread); true when it
    // ended.
    bool RunPass(int timeoutMs);

private:
    void _update();
    bool _makeHostedService(SPContext& context);
    uint32_t _pollingInterval() const;
    void _firstPassEnded();

    qumo::pf::InstanceManager& _instanceManager;
    std::atomic<bool> _stopPolling;
    std::mutex _firstPassLock;
    std::condition_variable _firstPassCond;
    bool _firstPassDone = false;
    // Passes begun and ended, and whether the thread has ended; under
    // _firstPassLock.
    unsigned _passesBegun = 0;
    unsigned _passesEnded = 0;
    bool _threadEnded = false;
    static WXNSmrPtr<WXNSemaphore> _sem;
};

}  // namespace srvprof
}  // namespace qumo

#endif
