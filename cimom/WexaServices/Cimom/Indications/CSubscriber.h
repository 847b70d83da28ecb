// CSubscriber: one legacy subscriber: its identity, the local host and port
// that the notifier writes into each indication document for it, its
// persistent connection (null when it is reached by a request to its own
// listener instead) and the indications waiting to be sent to it.
//
// Shared through WXNSmrPtr by list entries, the manager's table and monitor
// passes. notify and getIndications may run on different threads (the queue
// has its own lock); the time stamp is read and written atomically.
#ifndef CSUBSCRIBER_H
#define CSUBSCRIBER_H

#include <time.h>

#include <atomic>

#include "CSubscriberID.h"
#include "CSubscriberNetworkConnection.h"
#include "IWexaIndication.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CSubscriber {
public:
    typedef WXNValSlist<WXNSmrPtr<IWexaIndication> > IndicationList;

    // The time stamp starts now.
    CSubscriber(WXNSmrPtr<CSubscriberID> subscriberID, const WXNString& localHostName,
                const WXNString& localPortNumber,
                WXNSmrPtr<CSubscriberNetworkConnection> networkConnection);
    virtual ~CSubscriber();

    WXNSmrPtr<CSubscriberID> getSubscriberID() const { return _subscriberID; }
    const WXNString& getLocalHostName() const { return _localHostName; }
    const WXNString& getLocalPortNumber() const { return _localPortNumber; }
    WXNSmrPtr<CSubscriberNetworkConnection> getNetworkConnection() const
    {
        return _networkConnection;
    }

    // Queues the indication at the tail; false (and a log line) only when
    // it could not be queued.
    bool notify(WXNSmrPtr<IWexaIndication> indication);
    // Everything queued, oldest first, and the queue emptied; null when
    // nothing was queued or the list could not be made (the queue then
    // stays as it was).
    WXNSmrPtr<IndicationList> getIndications();

    // A heartbeat of the subscriber.
    void updateTimeStamp();
    // A persistent subscriber without a heartbeat for five hours; never a
    // non-persistent one.
    bool isOutOfDate() const;

    // The same identity, session included.
    bool operator==(const CSubscriber& rhs) const;

protected:
    // The clock of the time stamp, in seconds.
    virtual time_t _currentTime() const;

private:
    CSubscriber(const CSubscriber&) = delete;
    CSubscriber& operator=(const CSubscriber&) = delete;

    WXNSmrPtr<CSubscriberID> _subscriberID;
    const WXNString _localHostName;
    const WXNString _localPortNumber;
    WXNSmrPtr<CSubscriberNetworkConnection> _networkConnection;
    IndicationList _indicationQueue;
    WXNCriticalSection _indicationQueueCritSect;
    std::atomic<time_t> _timeStamp;
};

#endif
