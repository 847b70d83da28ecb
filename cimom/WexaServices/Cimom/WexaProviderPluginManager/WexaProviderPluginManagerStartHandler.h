// WexaProviderPluginManagerStartHandler: the registration reader's handler
// of element starts. It checks each element's parent, depth and required
// attributes and records what the element says in the manager's reader
// state; every violation throws WXNXMLError, which ends the file.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_START_HANDLER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_START_HANDLER_H

#include "WXNSAXElementHandler.h"
#include "WexaProviderPluginManagerBaseHandler.h"

class WexaProviderPluginManagerStartHandler : public WXNSAXElementHandler,
                                              public WexaProviderPluginManagerBaseHandler {
public:
    explicit WexaProviderPluginManagerStartHandler(WexaProviderPluginManager* pluginManager);
    ~WexaProviderPluginManagerStartHandler() override;

    bool processStartElement(const WXNString& name,
                             const WXNXMLAttributeList& attributes) override;

private:
    // Checks that the element sits at the expected depth and reads the
    // named attribute, which must be present.
    void _getAttributeValue(const WXNString& attributeName, WXNString& value,
                            size_t expectedDepth, const WXNXMLAttributeList& attributes);
    void _storeProviderValue(const WXNString& name, const WXNString& value);
    void _record(const WXNString& name, const WXNString* values,
                 const WXNXMLAttributeList& attributes);
};

#endif
