#include "SSLManager.h"

#include <cstdlib>

#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

const char LibraryBase[] = "TlsBridge";

typedef bool (*IsFIPSModePtr)();

WexaBaseException failure(const char* who, const WXNString& message)
{
    return WexaBaseException("SSLManager", "QUMO", who, message, -1);
}

}  // namespace

SSLManager* SSLManager::instance = nullptr;
std::once_flag SSLManager::once;
dv_lhandle_t SSLManager::handle = nullptr;

SSLManager::SSLManager()
{
    loadLibrary();
}

SSLManager::~SSLManager()
{
    try {
        unloadLibrary();
    } catch (const WexaBaseException& e) {
        WXNLog::log("QUMO", e.getMessage(), WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH,
                    0, WXNLog::CIMOMLOG);
    }
}

void SSLManager::loadLibrary()
{
    char* reason = nullptr;
    dv_lhandle_t loaded = nullptr;
    if (dv_si_library_nload(LibraryBase, &reason, &loaded) == 0 && loaded != nullptr) {
        handle = loaded;
        return;
    }
    WXNString text(reason != nullptr ? reason : "Unknown");
    std::free(reason);
    throw failure("loadLibrary", WXNString("Could not load TlsBridge shared library. Reason: ") +
                                     "Failed to load " + LibraryBase + " : " + text);
}

void SSLManager::unloadLibrary()
{
    if (handle != nullptr && dv_si_library_unload(handle) != 0)
        throw failure("unloadLibrary", WXNString("Failed to unload lib/") + LibraryBase);
    handle = nullptr;
}

void SSLManager::createInstance()
{
    if (instance != nullptr)
        return;
    try {
        instance = new SSLManager();
    } catch (const WexaBaseException& e) {
        // Without the adapter the TLS layer has nothing to ask; the reason
        // stays in the server log.
        WXNLog::log("QUMO", e.getMessage(), WexaTraceLog::WEXA_TRACE,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
}

SSLManager* SSLManager::getInstance()
{
    std::call_once(once, createInstance);
    return instance;
}

bool SSLManager::isFIPSMode()
{
    if (getInstance() == nullptr)
        return false;
    IsFIPSModePtr entry =
        reinterpret_cast<IsFIPSModePtr>(dv_si_lib_find_symbol(handle, nullptr, "IsFIPSMode"));
    if (entry == nullptr)
        throw failure("isFIPSMode", "Could not find SSL library function: IsFIPSMode");
    return entry();
}
