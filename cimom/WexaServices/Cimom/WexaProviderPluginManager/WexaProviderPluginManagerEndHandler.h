// WexaProviderPluginManagerEndHandler: the registration reader's handler of
// element ends. At the end of the root it registers what the file
// describes: qualifier definitions, URLs and classes, then loads the
// provider library and hands the record to the manager. Failures there
// throw WexaProviderPluginManagerLoadException; what was registered before
// the failure stays.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_END_HANDLER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_END_HANDLER_H

#include "IWexaType.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WexaProviderPluginManagerBaseHandler.h"

class WexaProviderPluginManagerEndHandler : public WXNSAXElementHandler,
                                            public WexaProviderPluginManagerBaseHandler {
public:
    explicit WexaProviderPluginManagerEndHandler(WexaProviderPluginManager* pluginManager);
    ~WexaProviderPluginManagerEndHandler() override;

    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;

    // A new type from a registration's type text: "[]" makes an array,
    // "REF " a reference, "EMBEDDED " an embedded object.
    static WXNSmrPtr<IWexaType> typeFromName(const WXNString& typeText);

private:
    void _registerProvider();
    void _registerQualifierDefs();
    void _registerClasses();
    void _loadProvider();
};

#endif
