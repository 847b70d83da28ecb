// qumo::QumoPluginLoader: the process-wide loader of the plug-ins chosen by
// configuration. The context manager named by setting "PluginName" of
// category "QumoContextManager" is loaded on first use and kept for the
// life of the process; without it the server shuts down.
//
// The loader takes no lock: the server loads the context manager on its main
// thread during start-up, after which getContextManager() only copies the
// held pointer. Its messages go to standard output.
#ifndef QUMO_QUMOPLUGINLOADER_H
#define QUMO_QUMOPLUGINLOADER_H

#include "IPlugin.h"
#include "IQumoContextManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class QumoPluginLoader {
public:
    enum PluginType { CONTEXT_MANAGER = 0 };

    static const WXNString PLUGINNAME_TOKEN;  // "PluginName"

    // The single instance, created on the first call; never destroyed.
    static QumoPluginLoader* getQumoPluginLoader();

    // The context manager, loaded on first use. When it cannot be loaded the
    // server is shut down with exit code 1 and the call does not return.
    WXNSmrPtr<IQumoContextManager> getContextManager();

    // Reads the library name from the settings and loads it; null on failure.
    IPlugin* loadPlugin(PluginType type) const;
    // Loads one library by name; null (with loadFailReason filled where
    // there is a reason) on failure. Exceptions of the entry are thrown on.
    IPlugin* loadPlugin(WXNString& libName, PluginType type, WXNString& loadFailReason) const;

private:
    QumoPluginLoader();
    QumoPluginLoader(const QumoPluginLoader&) = delete;
    QumoPluginLoader& operator=(const QumoPluginLoader&) = delete;

    WXNSmrPtr<IQumoContextManager> _contextManager;

    static QumoPluginLoader* s_pPluginLoader;
};

}  // namespace qumo

#endif
