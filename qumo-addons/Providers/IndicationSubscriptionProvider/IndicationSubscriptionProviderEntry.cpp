// The plug-in's entry, found by name by the provider manager.
#include "IndicationSubscriptionProvider.h"
#include "WXNLog.h"

class WexaProviderArgument;

// Typed as the provider manager calls it: a call through a pointer of
// another function type is undefined.
extern "C" __attribute__((visibility("default"))) qumo::IProvider*
getWexaIndicationSubscriptionProvider(WexaProviderArgument*)
{
    try {
        WXNLog::log(WXNString("IndicationSubscriptionProvider"),
                    WXNString("getWexaIndicationSubscriptionProvider() Called!"),
                    WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
    return qumo::isubp::IndicationSubscriptionProvider::getInstance();
}
