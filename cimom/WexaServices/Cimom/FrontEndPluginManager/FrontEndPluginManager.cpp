#include "FrontEndPluginManager.h"

#include <cstdlib>
#include <mutex>

#include "IWexaOperationHandlerContext.h"
#include "QumoConfigManager.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WXNReaderWriterLockGuard.h"
#include "dv_si_module.h"

FrontEndPluginManager* FrontEndPluginManager::_instance = nullptr;

namespace {

const char* const SOURCE = "FrontEndPluginManager";
const char* const ENTRY_NAME = "getWexaProtocolAdapter";

void logLine(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The file-name part without its last extension.
WXNString baseNameOf(const WXNString& libName)
{
    const int slash = libName.reverseFind('/');
    WXNString base = slash >= 0 ? libName.substr(static_cast<size_t>(slash) + 1) : libName;
    const int dot = base.reverseFind('.');
    if (dot >= 0)
        base = base.left(static_cast<size_t>(dot));
    return base;
}

// Finds and calls the factory of a loaded library.
IWexaProtocolAdapter* getWexaProtocolAdapter(dv_lhandle_t handle,
                                             IWexaOperationHandlerContext& context,
                                             const WXNString& libName)
{
    void* symbol = dv_si_lib_entry(handle, ENTRY_NAME);
    if (symbol == nullptr) {
        logLine("CIMOM", "Could not obtain " + libName, WexaTraceLog::WEXA_ERROR);
        return nullptr;
    }
    GetWexaProtocolAdapterFunc entry = reinterpret_cast<GetWexaProtocolAdapterFunc>(symbol);
    IWexaProtocolAdapter* adapter = entry(context);
    if (adapter == nullptr)
        logLine("CIMOM", "Could not retrieve plugin object " + libName, WexaTraceLog::WEXA_ERROR);
    return adapter;
}

}  // namespace

FrontEndPluginManager::FrontEndPluginManager() {}

FrontEndPluginManager::~FrontEndPluginManager() {}

FrontEndPluginManager* FrontEndPluginManager::getInstance()
{
    static std::once_flag once;
    std::call_once(once, [] { _instance = new FrontEndPluginManager(); });
    return _instance;
}

void FrontEndPluginManager::loadAhead()
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    WXNString pluginList;
    if (settings == nullptr || !settings->getString(SOURCE, "PluginList", pluginList))
        return;
    std::vector<WXNString> bases;
    for (const WXNString& item : pluginItems(pluginList))
        bases.push_back(baseNameOf(item));
    _ahead.start(bases);
}

std::vector<WXNString> FrontEndPluginManager::pluginItems(const WXNString& pluginList)
{
    // Items are not trimmed; an empty item is tried like any other.
    std::vector<WXNString> items;
    size_t start = 0;
    const size_t length = pluginList.length();
    for (;;) {
        size_t end = start;
        while (end < length && pluginList[end] != ',')
            ++end;
        items.push_back(end > start ? pluginList.substr(start, end - start) : WXNString());
        if (end >= length)
            break;
        start = end + 1;
    }
    return items;
}

void FrontEndPluginManager::loadPlugins(IWexaOperationHandlerContext& context)
{
    // After the adapters' own loads, which wait for a load ahead of the
    // same library to end: its reference goes only then.
    _loadPlugins(context);
    _ahead.finish();
}

void FrontEndPluginManager::finishAhead()
{
    _ahead.finish();
}

void FrontEndPluginManager::_loadPlugins(IWexaOperationHandlerContext& context)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    WXNString pluginDir;
    if (settings == nullptr || !settings->getString(SOURCE, "PluginDir", pluginDir)) {
        logLine(SOURCE, "Could not get config setting FrontEndPluginManager:PluginDir",
                WexaTraceLog::WEXA_ERROR);
        return;
    }
    QumoConfigManager::cvtToAbsolutePath(pluginDir);
    WXNString pluginList;
    if (!settings->getString(SOURCE, "PluginList", pluginList)) {
        logLine(SOURCE,
                "Could not find config setting FrontEndPluginManager:PluginList. No protocol "
                "adapters loaded",
                WexaTraceLog::WEXA_WARNING);
        return;
    }
    for (const WXNString& item : pluginItems(pluginList)) {
        WXNString reason;
        if (loadPlugin(pluginDir + "/" + item, context, reason))
            logLine(SOURCE, "Successfully loaded Protocol Adapter from " + item,
                    WexaTraceLog::WEXA_INFORMATION);
        else
            logLine(SOURCE,
                    "Loading of Protocol Adapter from " + item + " failed. Reason: " + reason,
                    WexaTraceLog::WEXA_ERROR);
    }
}

bool FrontEndPluginManager::loadPlugin(WXNString libName, IWexaOperationHandlerContext& context,
                                       WXNString& loadFailReason)
{
    if (_isLoaded(libName)) {
        loadFailReason = "This shared library is alrady loaded";
        return false;
    }
    dv_lhandle_t handle = nullptr;
    try {
        const WXNString base = baseNameOf(libName);
        _ahead.waitFor(base);
        char* etext = nullptr;
        if (dv_si_library_nload(base.isNull() ? "" : base.data(), &etext, &handle) != 0) {
            if (etext != nullptr) {
                loadFailReason = etext;
                free(etext);
            }
            return false;
        }
        IWexaProtocolAdapter* adapter = getWexaProtocolAdapter(handle, context, libName);
        if (adapter == nullptr) {
            loadFailReason = "could not obtain the IWexaProtocolAdapter object from the dll.";
            return false;
        }
        _append(libName, AdapterPtr(adapter));
        return true;
    } catch (...) {
        loadFailReason = "An Unknown exception occured loading: " + libName;
        dv_si_library_unload(handle);
        return false;
    }
}

FrontEndPluginManager::AdapterPtr FrontEndPluginManager::getPlugin(
    const WXNHTTPRequest& request) const
{
    WXNReaderWriterLockGuard guard(_listLock, WXNLOCKTYPE_READER);
    WXNValSlistIterator<WXNSmrPtr<PluginEntry>> it(_loadedPluginList);
    while (it()) {
        const AdapterPtr& adapter = it.key()->plugin;
        if (adapter->canProcess(request))
            return adapter;
    }
    return AdapterPtr();
}

WXNSmrPtr<FrontEndPluginManager::AdapterList> FrontEndPluginManager::getPluginList() const
{
    WXNSmrPtr<AdapterList> list(new AdapterList());
    WXNReaderWriterLockGuard guard(_listLock, WXNLOCKTYPE_READER);
    WXNValSlistIterator<WXNSmrPtr<PluginEntry>> it(_loadedPluginList);
    while (it())
        list->append(it.key()->plugin);
    return list;
}

bool FrontEndPluginManager::_isLoaded(const WXNString& libName) const
{
    WXNReaderWriterLockGuard guard(_listLock, WXNLOCKTYPE_READER);
    WXNValSlistIterator<WXNSmrPtr<PluginEntry>> it(_loadedPluginList);
    while (it()) {
        if (it.key()->name.equalsIgnoreCase(libName))
            return true;
    }
    return false;
}

void FrontEndPluginManager::_append(const WXNString& libName, const AdapterPtr& adapter)
{
    WXNReaderWriterLockGuard guard(_listLock, WXNLOCKTYPE_WRITER);
    _loadedPluginList.append(WXNSmrPtr<PluginEntry>(new PluginEntry(libName, adapter)));
}
