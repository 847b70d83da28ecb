// qumo::ISMISSubscriptionManager: the subscription side of the SMI-S
// indication manager (subscribe, unsubscribe, query validation, connection
// storage). Providers reach it only through the provider context. The
// manager is process-wide and accepts calls from any thread.
#ifndef QUMO_ISMIS_SUBSCRIPTION_MANAGER_H
#define QUMO_ISMIS_SUBSCRIPTION_MANAGER_H

namespace qumo {

class ISMISSubscriptionManager {
public:
    virtual ~ISMISSubscriptionManager() {}

protected:
    ISMISSubscriptionManager() {}

private:
    ISMISSubscriptionManager(const ISMISSubscriptionManager&);
    ISMISSubscriptionManager& operator=(const ISMISSubscriptionManager&);
};

}  // namespace qumo

#endif
