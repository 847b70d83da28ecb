#include "QumoPluginLoader.h"

#include <iostream>

#include "CI_Filespec.h"
#include "CI_String.h"
#include "QumoConfigManager.h"
#include "WexaBaseException.h"
#include "dv_si_module.h"
#include "dv_si_shutdown.h"

namespace qumo {

namespace {

const char* const g_pCategory[] = {"QumoContextManager"};
const char* const g_pFunctionString[] = {"getQumoContextManager"};

typedef IPlugin* (*PluginEntry)();

const char* text(const WXNString& s) { return s.buffer() != nullptr ? s.buffer() : ""; }

}  // namespace

const WXNString QumoPluginLoader::PLUGINNAME_TOKEN("PluginName");

QumoPluginLoader* QumoPluginLoader::s_pPluginLoader = nullptr;

QumoPluginLoader::QumoPluginLoader() {}

QumoPluginLoader* QumoPluginLoader::getQumoPluginLoader()
{
    // A function-local static makes the first use safe from any thread.
    static QumoPluginLoader* const instance = (s_pPluginLoader = new QumoPluginLoader());
    return instance;
}

WXNSmrPtr<IQumoContextManager> QumoPluginLoader::getContextManager()
{
    if (_contextManager.Get() == nullptr)
        _contextManager = static_cast<IQumoContextManager*>(loadPlugin(CONTEXT_MANAGER));
    if (_contextManager.Get() == nullptr) {
        std::cout << "-E- Could not initialize the platform specific context manager. " << std::endl;
        dv_si_server_shutdown(1);
    }
    return _contextManager;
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
