// ISubscriberManager: what the subscriber connection monitor needs of the
// legacy indication manager: its current subscribers, removing one whose
// connection went away, and the check that drops subscribers without a
// recent heartbeat. Every body here does nothing.
#ifndef ISUBSCRIBER_MANAGER_H
#define ISUBSCRIBER_MANAGER_H

#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class ISubscriberManager {
public:
    typedef WXNValSlist<WXNSmrPtr<CSubscriber> > SubscriberList;

    virtual ~ISubscriberManager();

    // informMonitor: tell the connection monitor of the change;
    // cleanupDeleted: clean up the records of deleted subscribers.
    virtual void removeSubscriber(CSubscriberID const& subscriberID, bool informMonitor,
                                  bool cleanupDeleted);
    virtual void checkSubscriberStatus();
    // A list of the manager's own; null when there are no subscribers.
    virtual WXNSmrPtr<SubscriberList> getCurrentSubscribers();

protected:
    ISubscriberManager() {}
};

#endif
