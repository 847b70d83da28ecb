// NotificationWorker: a joinable thread that hands one indication to one
// subscription, used by the client indication manager when an indication
// has two or more subscribers, so that they are served at the same time.
// It shares the entry and the indication while it runs; the manager joins
// every worker of an indication before it looks at the next one.
#ifndef NOTIFICATION_WORKER_H
#define NOTIFICATION_WORKER_H

#include "CClientSubscriberTableEntry.h"
#include "CWexaIndication.h"
#include "WXNSmrPtr.h"
#include "WXNThread.h"

class NotificationWorker : public WXNThread {
public:
    NotificationWorker(const WXNSmrPtr<CClientSubscriberTableEntry>& subscriber,
                       const WXNSmrPtr<CWexaIndication>& indication);
    ~NotificationWorker() override;

    void execute() override;

private:
    NotificationWorker(const NotificationWorker&) = delete;
    NotificationWorker& operator=(const NotificationWorker&) = delete;

    WXNSmrPtr<CWexaIndication> _indication;
    WXNSmrPtr<CClientSubscriberTableEntry> _subscriberToBeNotified;
};

#endif
