// IWexaProvider: the little of a provider that the object model needs: the
// process-wide current provider, whose static subscriber receives the
// indications that no observer takes, and the process-wide flag that
// enables creation and destruction indications.
//
// Constructing a provider makes it the current one; destroying it clears
// the current provider. The current provider and the flag are meant to be
// set during start-up and read afterwards.
#ifndef IWEXA_PROVIDER_H
#define IWEXA_PROVIDER_H

#include "IWexaSubscriber.h"
#include "WXNSmrPtr.h"

class IWexaProvider {
public:
    virtual ~IWexaProvider();

    // Null when there is none. The pointer does not own the provider.
    static WXNSmrPtr<IWexaProvider> getProvider();
    static bool getIndicationsEnabled();
    static void setIndicationsEnabled(bool enabled);

    // Null until one is set.
    virtual WXNSmrPtr<IWexaSubscriber> getStaticSubscriber();
    virtual void setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber);

protected:
    IWexaProvider();

private:
    IWexaProvider(const IWexaProvider&);
    IWexaProvider& operator=(const IWexaProvider&);

    WXNSmrPtr<IWexaSubscriber> _staticSubscriber;
};

#endif
