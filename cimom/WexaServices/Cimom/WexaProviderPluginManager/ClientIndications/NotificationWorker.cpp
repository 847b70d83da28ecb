#include "NotificationWorker.h"

NotificationWorker::NotificationWorker(const WXNSmrPtr<CClientSubscriberTableEntry>& subscriber,
                                       const WXNSmrPtr<CWexaIndication>& indication)
    : WXNThread("NotificationWorker", false),
      _indication(indication),
      _subscriberToBeNotified(subscriber)
{
}

NotificationWorker::~NotificationWorker() {}

void NotificationWorker::execute()
{
    // The entry catches and logs the subscriber's own failures.
    if (!_subscriberToBeNotified.IsNull())
        _subscriberToBeNotified->notify(_indication);
}
