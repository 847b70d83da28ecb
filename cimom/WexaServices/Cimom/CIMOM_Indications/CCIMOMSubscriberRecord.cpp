#include "CCIMOMSubscriberRecord.h"

CCIMOMSubscriberRecord::CCIMOMSubscriberRecord(WXNSmrPtr<CSubscriber> subscriber)
    : _subscriber(subscriber), _referenceCount(1)
{}
