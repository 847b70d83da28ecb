// WexaProviderPluginManagerBodyHandler: the registration reader's handler
// of element texts: qualifier values, scope and flavor keywords and the
// default values of qualifier definitions. Bad keywords and values throw
// WXNXMLError.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_BODY_HANDLER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_BODY_HANDLER_H

#include "IWexaValue.h"
#include "WXNSAXBodyHandler.h"
#include "WexaProviderPluginManagerBaseHandler.h"

class WexaProviderPluginManagerBodyHandler : public WXNSAXBodyHandler,
                                             public WexaProviderPluginManagerBaseHandler {
public:
    explicit WexaProviderPluginManagerBodyHandler(WexaProviderPluginManager* pluginManager);
    ~WexaProviderPluginManagerBodyHandler() override;

    bool processBody(const WXNString& text) override;

    // A new value, owned by the caller, read by the definition's type text:
    // "string" as is, "boolean" from "true" or "false", anything else as a
    // decimal unsigned 32-bit number typed "uint32".
    static IWexaValue* getQualifierValue(const WXNString& text, const WXNString& typeText);

private:
    void _addDefaultValue(const WXNString& text);
};

// Read the whole text through a string stream; false when it fails.
template <class T>
bool parseString(const WXNString& text, T& value);

#endif
