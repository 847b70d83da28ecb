// A test provider base: IWexaProvider makes deregisterObserver pure, and
// these tests want its default.
#ifndef WXN_FORWARDING_PROVIDER_H
#define WXN_FORWARDING_PROVIDER_H

#include "IWexaProvider.h"

class ForwardingProvider : public IWexaProvider {
public:
    ~ForwardingProvider() override {}
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
};

#endif
