// WexaProviderPluginManager: the provider manager as the object model and
// the CIM-XML layer reach it: the process-wide instance and its repository,
// the object-manager interface over all providers. Creating one makes it the
// process-wide manager; destroying it clears that. Both happen during
// start-up and shutdown, before and after requests are served.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_H

#include "IProviderContext.h"
#include "IWexaRepository.h"
#include "WXNSmrPtr.h"

class WexaProviderPluginManager {
public:
    // The repository answers the object manager's calls.
    explicit WexaProviderPluginManager(const WXNSmrPtr<IWexaRepository>& repository);
    // Also connects the server's provider context, which must be a
    // qumo::ProviderContext: it gets the repository as its operation
    // interface. A missing context fails the fatal assertion.
    WexaProviderPluginManager(const WXNSmrPtr<IWexaRepository>& repository,
                              const WXNSmrPtr<qumo::IProviderContext>& providerContext);
    virtual ~WexaProviderPluginManager();

    // Null before a manager is created and after it is destroyed.
    static WexaProviderPluginManager* getWexaProviderPluginManager();

    WXNSmrPtr<IWexaRepository> getRepository();

private:
    WexaProviderPluginManager(const WexaProviderPluginManager&);
    WexaProviderPluginManager& operator=(const WexaProviderPluginManager&);

    WXNSmrPtr<IWexaRepository> _repository;
    WXNSmrPtr<qumo::IProviderContext> _providerContext;
};

#endif
