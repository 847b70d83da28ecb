// IWexaClientIndicationManager: the process-wide registry of client
// indication subscriptions, keyed by instance name (or class when
// class-based). getClientIndicationManager creates it once per process on
// first use; it lives until the process ends. Callable from any thread.
#ifndef IWEXA_CLIENT_INDICATION_MANAGER_H
#define IWEXA_CLIENT_INDICATION_MANAGER_H

#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNSmrPtr.h"

class IWexaClientIndicationManager {
public:
    virtual ~IWexaClientIndicationManager() {}

    // A null subscriber is refused with an error line and false.
    virtual bool subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNSmrPtr<IWexaSubscriber> subscriber,
                           IWexaIndication::IndicationType type,
                           WXNSmrPtr<IWexaSubscriptionFilter> filter, bool isClassBased) = 0;
    // Withdraws a registration made with the same arguments; false when
    // there is none.
    virtual bool unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                             WXNSmrPtr<IWexaSubscriber> subscriber,
                             IWexaIndication::IndicationType type,
                             WXNSmrPtr<IWexaSubscriptionFilter> filter, bool isClassBased) = 0;

protected:
    IWexaClientIndicationManager() {}
};

IWexaClientIndicationManager* getClientIndicationManager();

#endif
