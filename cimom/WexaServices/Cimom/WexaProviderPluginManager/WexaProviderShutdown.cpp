#include "WexaProviderShutdown.h"

#include "WexaProviderPluginManager.h"

// Detached: the object deletes itself at the end of execute, which only a
// detached thread allows.
WexaProviderShutdown::WexaProviderShutdown(const WXNSmrPtr<WexaProviderInfo>& provider,
                                     WexaProviderPluginManager* pluginManager)
    : WXNThread("WexaProviderShutdown", true), _provider(provider), _pluginManager(pluginManager)
{
}

WexaProviderShutdown::~WexaProviderShutdown() {}

void WexaProviderShutdown::execute()
{
    // The record catches every failure of the provider object itself.
    _provider->shutdown(!_pluginManager->keepsProviderObjects());
    WexaProviderPluginManager* manager = _pluginManager;
    const WexaProviderInfo* provider = _provider.Get();
    delete this;
    manager->reportProviderShutdown(provider);
}
