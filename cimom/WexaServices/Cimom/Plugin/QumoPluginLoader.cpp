#include "QumoPluginLoader.h"

#include <cstdlib>
#include <iostream>

#include "CI_Filespec.h"
#include "CI_String.h"
#include "IQumoContextUtilities.h"
#include "QumoConfigManager.h"
#include "WexaBaseException.h"
#include "dv_si_module.h"
#include "dv_si_shutdown.h"

namespace qumo {

namespace {

const char* const g_pCategory[] = {"QumoContextManager", "Security"};
const char* const g_pFunctionString[] = {"getQumoContextManager", "getQumoSecurityManager"};

typedef IPlugin* (*PluginEntry)();

const char* text(const WXNString& s) { return s.buffer() != nullptr ? s.buffer() : ""; }

}  // namespace

const WXNString QumoPluginLoader::PLUGINNAME_TOKEN("PluginName");

QumoPluginLoader* QumoPluginLoader::s_pPluginLoader = nullptr;

QumoPluginLoader::QumoPluginLoader()
    : _contextManagerLoaded(false), _contextManagerEnded(false), _securityManagerLoaded(false)
{
}

QumoPluginLoader* QumoPluginLoader::getQumoPluginLoader()
{
    // A function-local static makes the first use safe from any thread.
    static QumoPluginLoader* const instance = (s_pPluginLoader = new QumoPluginLoader());
    return instance;
}

WXNSmrPtr<IQumoContextManager> QumoPluginLoader::getContextManager()
{
    if (_contextManagerEnded.load(std::memory_order_acquire))
        return WXNSmrPtr<IQumoContextManager>();
    if (!_contextManagerLoaded.load(std::memory_order_acquire)) {
        bool loaded;
        {
            // Two first callers must not both load: the loser's object
            // would replace the pointer the winner already handed out.
            std::lock_guard<std::mutex> guard(_contextManagerLock);
            // The process is ending: no handler is loaded for it.
            if (_contextManagerEnded.load(std::memory_order_relaxed))
                return WXNSmrPtr<IQumoContextManager>();
            if (!_contextManagerLoaded.load(std::memory_order_relaxed)) {
                IPlugin* plugin = loadPlugin(CONTEXT_MANAGER);
                if (plugin != nullptr) {
                    _contextManager = static_cast<IQumoContextManager*>(plugin);
                    _contextManagerLoaded.store(true, std::memory_order_release);
                }
            }
            loaded = _contextManagerLoaded.load(std::memory_order_relaxed);
        }
        // Shut down outside the lock: the shutdown path may ask for the
        // context manager again.
        if (!loaded) {
            std::cout << "-E- Could not initialize the platform specific context manager. " << std::endl;
            dv_si_server_shutdown(1);
        }
    }
    return _contextManager;
}

void QumoPluginLoader::endContextManager(bool keepParts)
{
    WXNSmrPtr<IQumoContextManager> manager;
    {
        std::lock_guard<std::mutex> guard(_contextManagerLock);
        if (_contextManagerEnded.load(std::memory_order_relaxed))
            return;
        _contextManagerEnded.store(true, std::memory_order_release);
        if (_contextManagerLoaded.load(std::memory_order_relaxed))
            manager = _contextManager;
    }
    // Outside the lock: the handler's shutdown may log, and a logger may
    // ask for the handler, which is then told it has gone.
    if (manager.IsNull())
        return;
    if (!keepParts) {
        manager->shutdown();
        return;
    }
    IQumoCommunicationThread* communication = manager->getCommunicationThread();
    if (communication != nullptr)
        communication->StopListenerThread();
}

bool QumoPluginLoader::isContextManagerConfigured()
{
    // The same look-up as loadPlugin's.
    return !QumoConfigManager::getProperty(PLUGINNAME_TOKEN, g_pCategory[CONTEXT_MANAGER]).isNull();
}

IQumoContextUtilities* QumoPluginLoader::configuredContextUtilities()
{
    if (!isContextManagerConfigured())
        return nullptr;
    WXNSmrPtr<IQumoContextManager> manager = getQumoPluginLoader()->getContextManager();
    return manager.IsNull() ? nullptr : manager->getContextUtilities();
}

IQumoSharedStore* QumoPluginLoader::configuredSharedStore()
{
    if (!isContextManagerConfigured())
        return nullptr;
    WXNSmrPtr<IQumoContextManager> manager = getQumoPluginLoader()->getContextManager();
    return manager.IsNull() ? nullptr : manager->getSharedStore();
}

WXNSmrPtr<security::ISecurityManager> QumoPluginLoader::getSecurityManager()
{
    if (!_securityManagerLoaded.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(_securityManagerLock);
        if (!_securityManagerLoaded.load(std::memory_order_relaxed)) {
            IPlugin* plugin = loadPlugin(SECURITY_MANAGER);
            if (plugin == nullptr) {
                std::cout << "-I- Could not initialize the security manager." << std::endl;
                return WXNSmrPtr<security::ISecurityManager>();
            }
            _securityManager = static_cast<security::ISecurityManager*>(plugin);
            _securityManagerLoaded.store(true, std::memory_order_release);
        }
    }
    return _securityManager;
}

IPlugin* QumoPluginLoader::loadPlugin(PluginType type) const
{
    const WXNString category(g_pCategory[type]);
    WXNString pluginName = QumoConfigManager::getProperty(PLUGINNAME_TOKEN, category);
    if (pluginName.isNull()) {
        std::cout << "-W- Could not get config setting " << text(category) << ":"
                  << text(PLUGINNAME_TOKEN) << std::endl;
        return nullptr;
    }
    WXNString loadFailReason;
    IPlugin* plugin = nullptr;
    try {
        plugin = loadPlugin(pluginName, type, loadFailReason);
        if (plugin != nullptr)
            std::cout << "-I- Successfully loaded " << text(category) << " plugin: "
                      << text(pluginName) << std::endl;
    } catch (...) {
        std::cout << "-E- " << text(loadFailReason) << std::endl;
        return nullptr;
    }
    return plugin;
}

IPlugin* QumoPluginLoader::loadPlugin(WXNString& libName, PluginType type,
                                      WXNString& loadFailReason) const
{
    dv_lhandle_t handle = nullptr;
    try {
        // The bare name: no directory, no extension.
        CI_Filespec file(CI_String(text(libName)), CI_Filespec::DONTCARE, 1);
        CI_String base = file.filename();

        char* etext = nullptr;
        dv_err_t err = dv_si_library_nload(base.data(), &etext, &handle);
        if (err != 0) {
            if (etext != nullptr) {
                loadFailReason = etext;
                free(etext);
            }
            return nullptr;
        }
        dv_module_list_t list = nullptr;
        dv_si_module_create_list(&list);
        void* sym = dv_si_lib_find_symbol(handle, list, g_pFunctionString[type]);
        dv_si_module_destroy_list(list);
        if (sym == nullptr) {
            std::cout << "-E- Could not obtain " << text(libName) << " hook method: "
                      << g_pFunctionString[type] << std::endl;
            return nullptr;
        }

        PluginEntry entry = reinterpret_cast<PluginEntry>(sym);
        IPlugin* plugin = entry();
        if (plugin == nullptr) {
            loadFailReason = WXNString("ERROR: could not obtain the ") + g_pCategory[type] +
                             " plugin from the dll.";
            return nullptr;
        }
        return plugin;
    } catch (const WexaBaseException& e) {
        loadFailReason = WXNString("Exception occured while loading: ") + libName + ". " +
                         e.getMessage();
        // Unloaded only after the message is read: the exception may live in the library.
        dv_si_library_unload(handle);
        throw;
    } catch (...) {
        loadFailReason = WXNString("An Unknown exception occured loading: ") + libName;
        dv_si_library_unload(handle);
        throw;
    }
}

}  // namespace qumo
