// IndicationManagerStub: a legacy indication manager that does nothing, for
// tests of code that only hands indications to one; they override notify.
#ifndef INDICATION_MANAGER_STUB_H
#define INDICATION_MANAGER_STUB_H

#include "CIndicationNotifier.h"
#include "IIndicationManager.h"

class IndicationManagerStub : public IIndicationManager {
public:
    void removeSubscriber(CSubscriberID const&, bool, bool) override {}
    void checkSubscriberStatus() override {}
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriber> > > getCurrentSubscribers() override
    {
        return WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriber> > >();
    }
    bool subscribe(WXNSmrPtr<CSubscriberID>, WXNSmrPtr<IWexaInstanceName>,
                   WXNSmrPtr<IWexaSubscriptionFilter>, IWexaIndication::IndicationType,
                   WXNString const&, WXNString const&, bool const&) override
    {
        return false;
    }
    bool unsubscribe(WXNSmrPtr<CSubscriberID>, WXNSmrPtr<IWexaInstanceName>,
                     WXNSmrPtr<IWexaSubscriptionFilter>, IWexaIndication::IndicationType,
                     bool const&) override
    {
        return false;
    }
    bool subscribe(WXNSmrPtr<CSubscriberID>, WXNSmrPtr<IWexaValue>&, WXNSmrPtr<IWexaValue>&,
                   WXNSmrPtr<IWexaValue>&, IWexaIndication::IndicationType, WXNString const&,
                   WXNString const&) override
    {
        return false;
    }
    bool unsubscribe(WXNSmrPtr<CSubscriberID>, WXNSmrPtr<IWexaValue>&, WXNSmrPtr<IWexaValue>&,
                     WXNSmrPtr<IWexaValue>&, IWexaIndication::IndicationType) override
    {
        return false;
    }
    void registerNotificationChannel(WXNSmrPtr<CSubscriberID>, WXNString const&, WXNString const&,
                                     WXNSmrPtr<CSubscriberNetworkConnection>, int) override
    {
    }
    void heartBeat(WXNSmrPtr<CSubscriberID>&) override {}
    bool notify(WXNSmrPtr<IWexaIndication>) override { return false; }
    bool addSubscriber(WXNSmrPtr<CSubscriber>) override { return false; }
    void removeAllSubscribers(bool, bool) override {}
    const WXNSmrPtr<CSubscriber> findSubscriber(CSubscriberID const&, bool) const override
    {
        return WXNSmrPtr<CSubscriber>();
    }
    void dump(std::ostream&) override {}
    WXNSmrPtr<IWexaSubscriber> getSmartSubscriber() override { return WXNSmrPtr<IWexaSubscriber>(); }
    void enableIndications() override {}
    void disableIndications() override {}
    bool getIndicationsEnabled() const override { return true; }
    WXNSmrPtr<CIndicationNotifier> getIndicationNotifier() const override
    {
        return WXNSmrPtr<CIndicationNotifier>();
    }
};

#endif
