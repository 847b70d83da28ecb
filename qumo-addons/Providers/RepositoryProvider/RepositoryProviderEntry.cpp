// The plug-in's entry, found by name by the provider manager.
#include "RepositoryProvider.h"
#include "WXNLog.h"

extern "C" __attribute__((visibility("default"))) void* getWexaRepositoryProvider()
{
    try {
        WXNLog::log(WXNString("RepositoryProvider"), WXNString("getWexaRepositoryProvider() Called!"),
                    WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
    // The IProvider base starts at the object's address.
    return static_cast<qumo::IProvider*>(RepositoryProvider::getInstance());
}
