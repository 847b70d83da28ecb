// CCIMOMProviderSubscriber: an indication sink that takes every indication
// and does nothing with it. Holds no data, so any thread may use it.
#ifndef CCIMOM_PROVIDER_SUBSCRIBER_H
#define CCIMOM_PROVIDER_SUBSCRIBER_H

#include "IWexaSubscriber.h"

class CCIMOMProviderSubscriber : public IWexaSubscriber {
public:
    // The subscriber given is not kept.
    explicit CCIMOMProviderSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber);
    ~CCIMOMProviderSubscriber() override;

    // True, and nothing changes.
    bool notify(WXNSmrPtr<IWexaIndication> indication) override;

private:
    CCIMOMProviderSubscriber();
    CCIMOMProviderSubscriber(const CCIMOMProviderSubscriber&);
    CCIMOMProviderSubscriber& operator=(const CCIMOMProviderSubscriber&) = delete;
};

#endif
