// CCIMOMSubscriberRecord: one subscriber of a filter-subscriber map and how
// many subscriptions with an equal filter it holds there (1 when made).
// Changed only under the class manager's write lock.
#ifndef CCIMOM_SUBSCRIBER_RECORD_H
#define CCIMOM_SUBSCRIBER_RECORD_H

#include <stdint.h>

#include "CSubscriber.h"
#include "WXNSmrPtr.h"

class CCIMOMSubscriberRecord {
public:
    explicit CCIMOMSubscriberRecord(WXNSmrPtr<CSubscriber> subscriber);

    WXNSmrPtr<CSubscriber> getSubscriber() const { return _subscriber; }
    uint32_t getReferenceCount() const { return _referenceCount; }
    // Each returns the new count.
    uint32_t incrementRefCount() { return ++_referenceCount; }
    uint32_t decrementRefCount() { return --_referenceCount; }

private:
    CCIMOMSubscriberRecord(const CCIMOMSubscriberRecord&) = delete;
    CCIMOMSubscriberRecord& operator=(const CCIMOMSubscriberRecord&) = delete;

    WXNSmrPtr<CSubscriber> _subscriber;
    uint32_t _referenceCount;
};

#endif
