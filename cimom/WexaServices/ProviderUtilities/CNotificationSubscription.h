// CNotificationSubscription: one subscriber of an object's indications with
// the filter processor that counts its registrations. Not guarded.
#ifndef CNOTIFICATION_SUBSCRIPTION_H
#define CNOTIFICATION_SUBSCRIPTION_H

#include "CWexaIndicationFilterProcessor.h"
#include "IWexaSubscriber.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"

class CNotificationSubscription {
public:
    // The type is not stored: registrations go through the processor.
    CNotificationSubscription(WXNSmrPtr<IWexaSubscriber> subscriber, WXNuint32 type);
    ~CNotificationSubscription();

    WXNSmrPtr<IWexaSubscriber> getSubscriber() const;
    CWexaIndicationFilterProcessor& getIndicationFilterProcessor();

private:
    CNotificationSubscription(const CNotificationSubscription&);
    CNotificationSubscription& operator=(const CNotificationSubscription&);

    WXNSmrPtr<IWexaSubscriber> _subscriber;
    CWexaIndicationFilterProcessor _filterProcessor;
};

#endif
