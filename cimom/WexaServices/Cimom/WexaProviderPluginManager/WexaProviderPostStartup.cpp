#include "WexaProviderPostStartup.h"

#include "WexaProviderPluginManager.h"

// Detached: the object deletes itself at the end of execute, which only a
// detached thread allows.
WexaProviderPostStartup::WexaProviderPostStartup(const WXNSmrPtr<WexaProviderInfo>& provider,
                                     WexaProviderPluginManager* pluginManager)
    : WXNThread("WexaProviderPostStartup", true), _provider(provider), _pluginManager(pluginManager)
{
}

WexaProviderPostStartup::~WexaProviderPostStartup() {}

void WexaProviderPostStartup::execute()
{
    // The record catches every failure of the provider object itself.
    _provider->postStartup();
    WexaProviderPluginManager* manager = _pluginManager;
    delete this;
    manager->reportProviderPostStartup();
}
