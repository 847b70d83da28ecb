// qumo::QumoPluginLoader: the process-wide loader of the plug-ins chosen by
// configuration: the context manager (setting "PluginName" of category
// "QumoContextManager", entry "getQumoContextManager") and the security
// manager (category "Security", entry "getQumoSecurityManager"). Each is
// loaded on first use and kept for the life of the process, as are their
// libraries: the loader is the one owner of the objects the entries return.
// Without a context manager the server shuts down; a missing security
// manager is answered with null and tried again on the next call. The
// server's shutdown ends the context manager: from then on it is handed
// out no more.
//
// Thread-safety: the accessors may be called from any thread. The first
// load of each kind runs once, under that kind's own lock; afterwards the
// accessors only copy the held pointer, which never changes again. An
// entry function must not ask the loader for its own kind. Messages go to
// standard output.
#ifndef QUMO_QUMOPLUGINLOADER_H
#define QUMO_QUMOPLUGINLOADER_H

#include <atomic>
#include <mutex>

#include "IPlugin.h"
#include "IQumoContextManager.h"
#include "ISecurityManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class QumoPluginLoader {
public:
    enum PluginType { CONTEXT_MANAGER = 0, SECURITY_MANAGER = 1 };

    static const WXNString PLUGINNAME_TOKEN;  // "PluginName"

    // The single instance, created on the first call; never destroyed.
    static QumoPluginLoader* getQumoPluginLoader();

    // The context manager, loaded on first use. When it cannot be loaded the
    // server is shut down with exit code 1 and the call does not return.
    // Null once endContextManager has run: the handler has shut down, and
    // the caller goes on without it.
    WXNSmrPtr<IQumoContextManager> getContextManager();
    // The server's shutdown ends the context manager, once: later calls of
    // getContextManager answer null (nothing is loaded, the process is not
    // ended) and the handler is shut down, which ends its parts. With
    // keepParts (work the shutdown abandoned may still be inside them) only
    // its listener thread is stopped. The object itself stays with the
    // loader to the end of the process, so that a caller that took it just
    // before never holds freed memory.
    void endContextManager(bool keepParts);
    // Whether a context manager is configured at all. The server always
    // configures one; code that also runs in programs without one (tests,
    // tools) asks this first, since getContextManager ends the process.
    static bool isContextManagerConfigured();
    // The configured context manager's utilities; null when none is
    // configured or the handler offers none. A configured handler that
    // cannot be loaded still ends the process.
    static IQumoContextUtilities* configuredContextUtilities();
    // The same for the handler's shared store.
    static IQumoSharedStore* configuredSharedStore();
    // The security manager, loaded on first use; null when it cannot be
    // loaded (the next call tries again).
    WXNSmrPtr<security::ISecurityManager> getSecurityManager();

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
    WXNSmrPtr<security::ISecurityManager> _securityManager;
    // Set once the pointer above is final; read without the lock.
    std::atomic<bool> _contextManagerLoaded;
    // Set, under the lock, by endContextManager.
    std::atomic<bool> _contextManagerEnded;
    std::atomic<bool> _securityManagerLoaded;
    std::mutex _contextManagerLock;
    std::mutex _securityManagerLock;

    static QumoPluginLoader* s_pPluginLoader;
};

}  // namespace qumo

#endif
