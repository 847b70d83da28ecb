// FrontEndPluginManager: the process-wide registry of protocol adapters.
// At the end of server construction loadPlugins loads every adapter library
// that "FrontEndPluginManager:PluginList" names (from "PluginDir") and keeps
// the adapters in load order; afterwards it answers which adapter takes an
// HTTP request and which adapters exist.
//
// Ownership: the single manager is created by getInstance and never freed;
// it owns the adapters, and their libraries stay loaded for the life of the
// process. Thread-safety: the adapter list is guarded by a reader-writer
// lock, so requests served by listeners started early may ask getPlugin
// while loadPlugins still appends; adapters must accept concurrent calls.
#ifndef FRONT_END_PLUGIN_MANAGER_H
#define FRONT_END_PLUGIN_MANAGER_H

#include <vector>

#include "IWexaProtocolAdapter.h"
#include "LibrariesAhead.h"
#include "WXNReaderWriterLock.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaOperationHandlerContext;
class WXNHTTPRequest;

class FrontEndPluginManager {
public:
    typedef WXNSmrPtr<IWexaProtocolAdapter> AdapterPtr;
    typedef WXNValSlist<AdapterPtr> AdapterList;

    // One loaded adapter.
    class PluginEntry {
    public:
        PluginEntry(const WXNString& libName, const AdapterPtr& adapter)
            : name(libName), plugin(adapter)
        {
        }
        WXNString name;
        AdapterPtr plugin;
    };

    static FrontEndPluginManager* getInstance();

    // Loads the libraries of the settings' adapters on a thread of its
    // own, so that their mapping and initialisers run beside the rest of
    // the server's construction; nothing is logged and no adapter is made.
    // Called before loadPlugins, from the thread that calls it.
    void loadAhead();

    // Loads every adapter of the settings, handing each factory the
    // context; failures are logged and loading goes on. Ends loadAhead's
    // loads.
    void loadPlugins(IWexaOperationHandlerContext& context);
    // Ends loadAhead's loads without loading the adapters, for a start
    // that ends early.
    void finishAhead();
    // Loads one library ("dir/name" or "dir/name.ext"; the directory does
    // not locate it) and appends its adapter. False with the reason (which
    // may stay empty) when it fails.
    bool loadPlugin(WXNString libName, IWexaOperationHandlerContext& context,
                    WXNString& loadFailReason);

    // The first adapter, in load order, whose canProcess takes the
    // request; null when none does.
    AdapterPtr getPlugin(const WXNHTTPRequest& request) const;
    // A new list of every adapter in load order; the adapters are shared.
    WXNSmrPtr<AdapterList> getPluginList() const;

private:
    FrontEndPluginManager();
    ~FrontEndPluginManager();
    FrontEndPluginManager(const FrontEndPluginManager&) = delete;
    FrontEndPluginManager& operator=(const FrontEndPluginManager&) = delete;

    static std::vector<WXNString> pluginItems(const WXNString& pluginList);
    void _loadPlugins(IWexaOperationHandlerContext& context);
    bool _isLoaded(const WXNString& libName) const;
    void _append(const WXNString& libName, const AdapterPtr& adapter);

    WXNValSlist<WXNSmrPtr<PluginEntry>> _loadedPluginList;
    mutable WXNReaderWriterLock _listLock;
    LibrariesAhead _ahead;

    static FrontEndPluginManager* _instance;
};

#endif
