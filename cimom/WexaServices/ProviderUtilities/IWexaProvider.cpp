#include "IWexaProvider.h"

#include <atomic>

namespace {

// One record that is never released: holders of getProvider's answer see
// the provider leave, and the record never deletes a provider it does not
// own.
WXNSmrPtr<IWexaProvider>& currentProvider()
{
    static WXNSmrPtr<IWexaProvider>* current = new WXNSmrPtr<IWexaProvider>();
    return *current;
}

std::atomic<bool> indicationsEnabled(false);

}  // namespace

IWexaProvider::IWexaProvider()
{
    currentProvider().Set(this);
}

IWexaProvider::~IWexaProvider()
{
    if (currentProvider().Get() == this)
        currentProvider().Set(nullptr);
}

WXNSmrPtr<IWexaProvider> IWexaProvider::getProvider()
{
    return currentProvider();
}

bool IWexaProvider::getIndicationsEnabled()
{
    return indicationsEnabled.load();
}

void IWexaProvider::setIndicationsEnabled(bool enabled)
{
    indicationsEnabled.store(enabled);
}

WXNSmrPtr<IWexaSubscriber> IWexaProvider::getStaticSubscriber()
{
    return _staticSubscriber;
}

void IWexaProvider::setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber)
{
    _staticSubscriber = subscriber;
}
