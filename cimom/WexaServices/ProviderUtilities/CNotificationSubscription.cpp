#include "CNotificationSubscription.h"

CNotificationSubscription::CNotificationSubscription(WXNSmrPtr<IWexaSubscriber> subscriber,
                                                     WXNuint32)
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
    return _filterProcessor;
}
