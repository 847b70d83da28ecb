// qumo::pf::PollManager: one joinable thread that drives an instance
// factory: a pass (poll, then update), a pause of the given milliseconds
// (4294967295: until woken), and so on until stopPolling(). A pass that
// fails is logged and polling goes on.
//
// The factory is not owned and must outlive the poll manager. The owner
// calls start(), later stopPolling() and wait(), and only then destroys the
// poll manager; the destructor neither stops nor joins. stopPolling() may be
// called from any thread, also before start(): the request is kept.
#ifndef QUMO_PF_POLLMANAGER_H
#define QUMO_PF_POLLMANAGER_H

#include <atomic>
#include <stdint.h>

#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNThread.h"

namespace qumo {
namespace pf {

class InstanceFactory;

class PollManager : public WXNThread {
public:
    // The name argument is accepted for callers and not used.
    PollManager(InstanceFactory& factory, const WXNString& name, uint32_t timeout);
    ~PollManager() override;

    void execute() override;
    void stopPolling();

private:
    void pollOnce();

    std::atomic<bool> _stopPolling;
    InstanceFactory& _factory;
    WXNSmrPtr<WXNSemaphore> _pollSemaphore;
    uint32_t _timeout;
};

} // namespace pf
} // namespace qumo

#endif
