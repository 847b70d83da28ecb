// CNotificationSubscription: one subscriber of an object's legacy
// indications with the processor that keeps its registrations there.
// Shared through WXNSmrPtr; no lock (the owner serialises).
#ifndef CNOTIFICATION_SUBSCRIPTION_H
#define CNOTIFICATION_SUBSCRIPTION_H

#include "CWexaIndicationFilterProcessor.h"
#include "IWexaSubscriber.h"
#include "WXNSmrPtr.h"

class CNotificationSubscription {
public:
    // The type of the first registration is not kept: registrations go
    // through the processor.
    CNotificationSubscription(WXNSmrPtr<IWexaSubscriber> subscriber, unsigned int indicationType);
    ~CNotificationSubscription();

    WXNSmrPtr<IWexaSubscriber> getSubscriber() const;
    CWexaIndicationFilterProcessor& getIndicationFilterProcessor();

private:
    CNotificationSubscription(const CNotificationSubscription&);
    CNotificationSubscription& operator=(const CNotificationSubscription&);

    WXNSmrPtr<IWexaSubscriber> _subscriber;
    CWexaIndicationFilterProcessor _indicationFilterProcessor;
};

#endif
