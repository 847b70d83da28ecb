#include "CNotificationSubscription.h"

CNotificationSubscription::CNotificationSubscription(WXNSmrPtr<IWexaSubscriber> subscriber,
                                                     unsigned int)
    : _subscriber(subscriber)
{
}

CNotificationSubscription::~CNotificationSubscription() {}

WXNSmrPtr<IWexaSubscriber> CNotificationSubscription::getSubscriber() const
{
    return _subscriber;
}

CWexaIndicationFilterProcessor& CNotificationSubscription::getIndicationFilterProcessor()
{
    return _indicationFilterProcessor;
}
