// qumo::SMISIndicationManager: the SMI-S indication manager, which matches
// indication instances against the subscriptions' filters and delivers
// them. One per server, shared through WXNSmrPtr; deliverIndication may be
// called from any provider thread.
//
// This form keeps the switch that the server turns on when start-up
// completes and off at shutdown, and the delivery limits it was built with.
// It holds no subscription yet, so no indication has a destination: an
// indication taken while switched on and not stopped is counted only.
#ifndef QUMO_SMIS_INDICATION_MANAGER_H
#define QUMO_SMIS_INDICATION_MANAGER_H

#include <atomic>
#include <cstdint>

#include "ISMISSubscriptionManager.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class SMISIndicationManager : public ISMISSubscriptionManager {
public:
    SMISIndicationManager(uint32_t deliveryThreadCount, uint32_t deliveryQueueSize)
        : _deliveryThreadCount(deliveryThreadCount),
          _deliveryQueueSize(deliveryQueueSize),
          _enabled(false),
          _stopped(false),
          _taken(0)
    {
    }
    ~SMISIndicationManager() override {}

    // Takes the indication instance for filter matching and delivery.
    virtual void deliverIndication(const WXNString& originatingNamespace,
                                   const WXNSmrPtr<IWexaObject>& indication)
    {
        (void)originatingNamespace;
        if (indication.IsNull() || !_enabled || _stopped)
            return;
        ++_taken;
    }
    virtual void enableIndications() { _enabled = true; }
    virtual void disableIndications() { _enabled = false; }
    // Ends processing and delivery for good.
    virtual void stop() { _stopped = true; }

    bool isEnabled() const { return _enabled; }
    bool isStopped() const { return _stopped; }
    uint32_t getDeliveryThreadCount() const { return _deliveryThreadCount; }
    uint32_t getDeliveryQueueSize() const { return _deliveryQueueSize; }
    uint64_t getTakenCount() const { return _taken; }

protected:
    // For managers that deliver by other means.
    SMISIndicationManager() : SMISIndicationManager(0, 0) {}

private:
    uint32_t _deliveryThreadCount;
    uint32_t _deliveryQueueSize;
    std::atomic<bool> _enabled;
    std::atomic<bool> _stopped;
    std::atomic<uint64_t> _taken;
};

}  // namespace qumo

#endif
