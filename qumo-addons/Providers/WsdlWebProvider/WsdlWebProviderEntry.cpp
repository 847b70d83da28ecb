// The plug-in's entry, found by name by the provider manager.
#include "WXNLog.h"
#include "WsdlWebProvider.h"

class WexaProviderArgument;

// Typed as the provider manager calls it: a call through a pointer of
// another function type is undefined.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaWsdlWebProvider(
    WexaProviderArgument*)
{
    WXNLog::log("WsdlWebProvider", "getWexaWsdlWebProvider() Called!", WexaTraceLog::WEXA_INFORMATION,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    return WsdlWebProvider::getInstance();
}
