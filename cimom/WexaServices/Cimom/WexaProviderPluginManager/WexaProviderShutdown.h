// WexaProviderShutdown: the thread that runs one provider's shutdown for the
// provider manager and then reports to it. Created with new and started by
// the manager; the object deletes itself once it has reported, so the
// manager never touches it after a successful start.
#ifndef WEXA_PROVIDER_SHUTDOWN_H
#define WEXA_PROVIDER_SHUTDOWN_H

#include "WXNSmrPtr.h"
#include "WXNThread.h"
#include "WexaProviderInfo.h"

class WexaProviderPluginManager;

class WexaProviderShutdown : public WXNThread {
public:
    WexaProviderShutdown(const WXNSmrPtr<WexaProviderInfo>& provider,
                      WexaProviderPluginManager* pluginManager);
    ~WexaProviderShutdown() override;

    void execute() override;

private:
    WXNSmrPtr<WexaProviderInfo> _provider;
    WexaProviderPluginManager* _pluginManager;
};

#endif
