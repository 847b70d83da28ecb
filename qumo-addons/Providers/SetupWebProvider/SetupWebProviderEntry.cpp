// The plug-in's entry, found by name by the provider manager.
#include "SetupWebProvider.h"
#include "WXNLog.h"

class WexaProviderArgument;

// Typed as the provider manager calls it: a call through a pointer of
// another function type is undefined. The argument is not used.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaSetupWebProvider(
    WexaProviderArgument*)
{
    WXNLog::log("SetupWebProvider", "getWexaSetupWebProvider() Called!", WexaTraceLog::WEXA_INFORMATION,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    return SetupWebProvider::getInstance();
}
