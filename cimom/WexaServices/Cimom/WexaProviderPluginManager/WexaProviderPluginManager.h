// WexaProviderPluginManager: the one process-wide owner of every registered
// provider plug-in. initialize reads the package settings ("*_packageprg.xml")
// and every registration file ("*_prg.xml") of the configured directories,
// has each read into a provider record with its classes, and loads the
// provider libraries; the server then drives the providers through start-up,
// post-start-up and shutdown. Afterwards the manager answers which providers
// exist and which provider object carries a name.
//
// Creating a manager makes it the process-wide one (getWexaProviderPluginManager);
// destroying it clears that. The server keeps the owning pointer. The provider
// list is built on the start-up thread inside initialize and only read
// afterwards, so lookups take no lock. The phase operations belong to the
// server's start-up and shutdown threads; the post-start and shutdown phases
// run one thread per provider and wait for them.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iosfwd>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "CWexaProviderURLList.h"
#include "IProviderContext.h"
#include "IWexaRepository.h"
#include "WXNCriticalSection.h"
#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"
#include "WexaProviderClassList.h"
#include "WexaProviderInfo.h"
#include "WexaProviderNameSpaceList.h"
#include "WexaProviderPluginManagerSaxRecords.h"

namespace qumo {
class IProvider;
}

// A provider element that cannot become a registration.
class WexaProviderPluginManagerLoadException {
public:
    explicit WexaProviderPluginManagerLoadException(const WXNString& message);
    const WXNString& getMessage() const;

private:
    WXNString _message;
};

std::ostream& operator<<(std::ostream& out, const WexaProviderPluginManagerLoadException& e);

class WexaProviderPluginManager {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderList;

    // The repository answers the providers' calls back into the server.
    explicit WexaProviderPluginManager(const WXNSmrPtr<IWexaRepository>& repository);
    // Also connects the server's provider context, which must be a
    // qumo::ProviderContext: it gets the repository as its operation
    // interface. A missing context fails the fatal assertion.
    WexaProviderPluginManager(const WXNSmrPtr<IWexaRepository>& repository,
                              const WXNSmrPtr<qumo::IProviderContext>& providerContext);
    // The server's form: the repository callback is a CWexaRepository
    // over this manager, and the context (a qumo::ProviderContext) gets it
    // as its operation interface.
    explicit WexaProviderPluginManager(const WXNSmrPtr<qumo::IProviderContext>& providerContext);
    virtual ~WexaProviderPluginManager();

    // Builds the process-wide manager; the caller keeps the owning pointer.
    static WXNSmrPtr<WexaProviderPluginManager> createWexaProviderPluginManager(
        const WXNSmrPtr<qumo::IProviderContext>& providerContext);

    // Null before a manager is created and after it is destroyed.
    static WexaProviderPluginManager* getWexaProviderPluginManager();

    WXNSmrPtr<IWexaRepository> getRepository();

    // Reads every package settings file and every registration file and
    // loads the providers; failures of one file are logged and leave the
    // others alone.
    void initialize();
    bool isInitialized() const;

    // Guarded operations throw CIMOMException (status 1) once shutdown has
    // begun. The list is shared; callers must not change it.
    ProviderList getAllProviders();
    WXNSmrPtr<WexaProviderInfo> getProviderInfo(const WXNString& providerName);
    qumo::IProvider* findProvider(const WXNString& providerName);
    void addProvider(const WXNSmrPtr<WexaProviderInfo>& provider);

    // Class and URL lookups over the per-namespace class trees. Guarded:
    // locateProviders and locateProviderForURL.
    void addClassList(const WXNSmrPtr<WexaProviderClassList>& classList);
    WXNSmrPtr<WexaProviderClassList> findClassList(const WXNString& nameSpace);
    WXNSmrPtr<WXNValSlist<WXNString> > getNamespaceList();
    ProviderList locateProviders(const WXNString& nameSpace, const WXNString& className);
    WXNSmrPtr<WexaProviderClassList> findLeafClassList(const WXNString& nameSpace,
                                                       const WXNString& className);
    virtual bool isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                           const WXNString& parentClass);
    // Ignored for a provider name that is not registered. Safe against
    // concurrent URL lookups.
    void registerURI(const WXNString& providerName, const WXNString& url);
    WXNSmrPtr<WexaProviderInfo> locateProviderForURL(const WXNString& url);

    // Reads one registration file of the directory.
    void loadProvider(const WXNString& directory, const WXNString& fileName);

    // Start-up in registration order, each provider after its dependencies.
    void startProviders();
    // Runs every started provider's post-start-up on its own thread and
    // returns when all have finished.
    void postStartProviders();
    void postStartupComplete();
    typedef std::chrono::steady_clock Clock;
    // A stop, once the requests have ended and before indications are
    // disabled: every started provider ends its background work
    // (IProvider::stopBackgroundWork), each on a thread of its own, all at
    // once; returns when all have, or at until with the names of those
    // still at it (their threads run on, for the process's end). A failure
    // is logged and the others go on.
    std::vector<WXNString> stopBackgroundWork(Clock::time_point until = Clock::time_point::max());
    // Shuts every started provider down on its own thread, the provider
    // named "PersistenceProvider" last and alone; returns when all are done,
    // or at until with the names of those still shutting down (or not yet
    // begun), whose threads run on for the process's end. With keepObjects
    // (requests were abandoned and may still run inside them) the provider
    // objects are shut down but not deleted.
    std::vector<WXNString> shutdownProviders(bool keepObjects = false,
                                             Clock::time_point until = Clock::time_point::max());
    void reportProviderPostStartup();
    // The shutdown thread of provider has ended.
    void reportProviderShutdown(const WexaProviderInfo* provider);

    // Loop-back requests are served while the server starts; one that
    // needs providers of the list whose start-up has not ended waits for
    // them, at most `bound`, while the server is INITIALIZING or STARTING.
    // A provider still starting at the end of the bound, or when the server
    // begins to shut down, raises CIMOMException status 1 with the reason;
    // one whose start failed is left to the caller's test of loaded
    // providers. The thread that starts the providers never waits: their
    // own calls during start-up are served as they come.
    static const std::chrono::seconds startWaitBound;
    void awaitStarts(const ProviderList& providers,
                     std::chrono::milliseconds bound = startWaitBound);
    // Wakes every waiting request; the server calls it when it begins to
    // shut down.
    void endStartWaits();
    bool keepsProviderObjects() const { return _keepProviderObjects; }

    bool _providerEncountered(const WXNString& providerName);

private:
    friend class WexaProviderPluginManagerStartHandler;
    friend class WexaProviderPluginManagerEndHandler;
    friend class WexaProviderPluginManagerBodyHandler;

    void _connectContext(const WXNSmrPtr<qumo::IProviderContext>& providerContext);

    WexaProviderPluginManager(const WexaProviderPluginManager&);
    WexaProviderPluginManager& operator=(const WexaProviderPluginManager&);

    typedef WXNValMap<WXNString, WXNString> NameMap;

    void _handleShutdown() const;
    void _loadPackages(const WXNString& commonDir);
    void _loadProviders(const WXNString& settingsSet);
    void _loadDirectory(const WXNString& directory);
    bool _addConfigFile(const WXNString& directory, const WXNString& fileName,
                        WXNString& category);
    void _setPrgAndDllPaths(const WXNString& category, const WXNString& directoryKey,
                            const WXNString& libraryKey);
    void _clearReaderState();
    bool _isServerShuttingDown() const;
    bool _startProvider(const WXNSmrPtr<WexaProviderInfo>& provider, const NameMap& dependentMap);
    bool _serverStarting() const;
    // The provider's start has ended, started or not.
    void _startEnded(const WexaProviderInfo* provider);
    // Every start has ended, or the server shuts down.
    void _startsEnded(bool shuttingDown);
    bool _postStartProvider(const WXNSmrPtr<WexaProviderInfo>& provider);
    bool _shutdownProvider(const WXNSmrPtr<WexaProviderInfo>& provider);
    // Waits for the shutdown threads begun to report, not past until;
    // false when the time ran out.
    bool _awaitShutdowns(Clock::time_point until);
    // The names of the providers whose shutdown thread runs, and notBegun
    // (when not null) after them.
    std::vector<WXNString> _stillShuttingDown(const WXNString& notBegun);
    static void _shutdown();

    // Read between files and by request threads while the shutdown
    // closure or shutdownProviders sets it.
    std::atomic<bool> _isPluginManagerShuttingDown;
    std::atomic<bool> _keepProviderObjects{false};
    WXNCriticalSection _shutdownCriticalSection;
    WXNSemaphore _shutdownSemaphore;
    WXNuint32 _providerShutdownCount;
    // Under the section: the providers whose shutdown thread runs.
    std::map<const WexaProviderInfo*, WXNString> _shuttingDown;
    bool _isPluginManagerInitialized;
    WXNCriticalSection _postStartupCriticalSection;
    WXNSemaphore _postStartupSemaphore;
    WXNuint32 _providerPostStartupCount;
    WXNSmrPtr<IWexaRepository> _wexaRepository;
    WexaProviderNameSpaceList _providerNameSpaceList;
    CWexaProviderURLList _wexaProviderURLList;
    ProviderList _providerList;

    // Reader state of the registration file being read.
    WXNSmrPtr<WexaProviderInfo> _currentProvider;
    WXNValSlist<WXNString> _elementHierarchyList;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifierDef> >
        _currentQualifierDefList;
    WXNValSlist<WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> > _currentClassList;
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> _currentClass;
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> _currentMethod;
    WexaProviderPluginManagerSaxProviderQualified* _currentQualified;
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> _currentQualifier;
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifierDef> _currentQualifierDef;

    WXNValSlist<WXNString> _prgPathList;
    WXNValSlist<WXNString> _dllPathList;
    WXNString _prgSettingsFile;
    WXNString _currentWorkAreaPath;
    WXNString _currentPackagePath;
    WXNSmrPtr<NameMap> _loadedFilesMap;
    WXNValSlist<WXNString> _currentURLList;
    WXNSmrPtr<qumo::IProviderContext> _providerContext;

    // The loaded providers whose start has not ended, from the end of
    // initialize until startProviders returns; the requests of awaitStarts
    // wait on _startWake.
    std::mutex _startLock;
    std::condition_variable _startWake;
    std::set<const WexaProviderInfo*> _pendingStarts;
    bool _startWaitsEnded = false;
    std::thread::id _startThread;
};

#endif
