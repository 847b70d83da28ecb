// WexaProviderPluginManagerBaseHandler: what the three registration reader
// handlers share: the manager whose reader state they fill (not owned; it
// outlives the parse). Used on the start-up thread only.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_BASE_HANDLER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_BASE_HANDLER_H

class WexaProviderPluginManager;

class WexaProviderPluginManagerBaseHandler {
public:
    explicit WexaProviderPluginManagerBaseHandler(WexaProviderPluginManager* pluginManager)
        : _pluginManager(pluginManager)
    {
    }
    virtual ~WexaProviderPluginManagerBaseHandler() {}

protected:
    WexaProviderPluginManager* _pluginManager;
};

#endif
