// The session registry: provider loading, the table of registered
// sessions and the release of idle ones.
#include "com/vantor/pelk/tirsa/api/MetaSession.h"

#include <dlfcn.h>

#include <typeinfo>

#include "ApiLog.h"
#include "Exceptions.h"
#include "RegistryLock.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/DynLibrary.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/Context.h"
#include "com/vantor/pelk/bexl/type/ContextScope.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"

namespace com::vantor::pelk::tirsa::api {

namespace bl = bexl::log;
using bexl::io::Properties;
using bexl::mem::ConstRcoRef;
using bexl::sys::DynLibrary;
using bexl::sys::DynSymbol;
using bexl::sys::StackTrack;
using bexl::type::ContainerContext;
using bexl::type::ContextScope;

const char* const MetaSession::CLASS_NAME = "MetaSession";
const char* const MetaSessionManager::CLASS_NAME = "MetaSessionManager";

namespace {

typedef base::SessionManager* (*ManagerFactory)();

// The table of a registry destroyed with entries left.
void* abandonedTable = nullptr;

// Set once the registry has been made; it is never made twice.
std::atomic<bool> registryMade(false);

// The registry's re-entry guard key, not carried into new threads.
uint32_t local_context_key()
{
    static const uint32_t key = bexl::type::Context::allocateKey(0);
    return key;
}

// The registry's log lines go to the foundation's root module.
bl::Module& rootModule()
{
    return ::com_vantor_pelk_bexl_log_module;
}

template <class Build>
void debug(unsigned int line, Build build)
{
    logTo(rootModule(), bl::Severity_DEBUG, __FILE__, line, build);
}

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

// The factory's name: the entry's non-empty pieces between "." and ":",
// joined by "_", then "Manager".
std::string factoryName(const std::string& entryId)
{
    std::string out;
    std::size_t at = 0;
    while (at <= entryId.size()) {
        const std::size_t stop = entryId.find_first_of(".:", at);
        const std::size_t end = stop == std::string::npos ? entryId.size() : stop;
        if (end > at) {
            if (!out.empty())
                out += '_';
            out.append(entryId, at, end - at);
        }
        at = end + 1;
    }
    return out + "Manager";
}

// Runs op, turning a failure into the registry's family-1 error: an
// object-layer one is thrown again as a copy, another standard one as lead,
// its type and " what:" and its text, anything else as unknown.
template <class Op>
auto failedAs(Op op, const std::string& lead, const std::string& unknown) -> decltype(op())
{
    try {
        return op();
    } catch (const Exception& e) {
        e.raise();
        throw;  // an override of raise that returned
    } catch (const std::exception& e) {
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                        lead + typeName(e) + " what:" + e.what());
    } catch (...) {
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, unknown);
    }
}

// Whether the two addresses lie in one loaded image.
bool sameImage(const void* a, const void* b)
{
    Dl_info x;
    Dl_info y;
    return dladdr(a, &x) != 0 && dladdr(b, &y) != 0 && x.dli_fbase == y.dli_fbase;
}

}  // namespace

const bexl::mt::CriticalSection& getLocker()
{
    static const bexl::mt::CriticalSection* const lock = new bexl::mt::CriticalSection(true);
    return *lock;
}

// ---- Map

MetaSessionManager::Map::Map(const std::string& sessionId, const SessionManagerRef& manager,
                             bool hid, bool oop)
    : sessionManager(manager), hidden(hid), oopp(oop)
{
    decomposeSessionId(sessionId, instanceId, providerId, true, true);
}

MetaSessionManager::Map::Map(const Map& other)
    : sessionManager(other.sessionManager),
      hidden(other.hidden),
      oopp(other.oopp),
      instanceId(other.instanceId),
      providerId(other.providerId)
{
}

MetaSessionManager::Map::~Map() {}

std::string MetaSessionManager::Map::getSessionId() const
{
    std::string sid;
    composeSessionId(sid, instanceId, providerId, true, true);
    return sid;
}

const SessionRef& MetaSessionManager::Map::heldSession() const
{
    const std::map<std::string, SessionRef>& kept = getSessions(sessionManager);
    const auto found = kept.find(instanceId);
    if (found == kept.end())
        Exceptions::throwObjectNotFound(instanceId);
    return found->second;
}

SessionRef MetaSessionManager::Map::getSession()
{
    return heldSession();
}

ConstSessionRef MetaSessionManager::Map::getSession() const
{
    return heldSession();
}

std::string MetaSessionManager::Map::getInstanceId() const
{
    return heldSession()->getConfigInstanceId();
}

std::string MetaSessionManager::Map::getSessionManagerId() const
{
    return (oopp ? providerId + "!" : std::string()) +
           MetaSessionManager::getSessionManagerId(sessionManager);
}

std::string MetaSessionManager::Map::getUniqId() const
{
    return getSessionManagerId() + ":" + getInstanceId();
}

// ---- the registry

MetaSession::~MetaSession() {}

MetaSession& MetaSession::getMetaSession()
{
    return MetaSessionManager::getMetaSession();
}

std::atomic<MetaSessionManager*>& MetaSessionManager::findMetaSession()
{
    static std::atomic<MetaSessionManager*> registry(nullptr);
    return registry;
}

MetaSessionManager& MetaSessionManager::getMetaSession()
{
    if (MetaSessionManager* ready = findMetaSession().load(std::memory_order_acquire))
        return *ready;
    RegistryLock lock;
    if (MetaSessionManager* ready = findMetaSession().load(std::memory_order_acquire))
        return *ready;
    if (registryMade.load())
        Exceptions::throwOperationNotAvailable("MetaSessionManager.getMetaSession");
    registryMade = true;
    static MetaSessionManager registry;
    findMetaSession().store(&registry, std::memory_order_release);
    return registry;
}

MetaSessionManager::MetaSessionManager() : maps(new MapTable) {}

MetaSessionManager::~MetaSessionManager()
{
    RegistryLock lock;
    findMetaSession().store(nullptr, std::memory_order_release);
    if (maps.get() == nullptr || maps->empty())
        return;
    logTo(rootModule(), bl::Severity_WARNING, __FILE__, __LINE__, [&](std::ostream& os) {
        const std::size_t count = maps->size();
        os << "Session list should be empty, still contains " << count
           << (count == 1 ? " entry:\n" : " entries:\n");
        for (const auto& entry : *maps) {
            os << "  SessionManagerId: " << entry.second.getSessionManagerId() << "\n"
               << "  SessionId: " << entry.second.getSessionId() << "\n";
            try {
                const Session* session = entry.second.heldSession().get();
                // Less the manager's reference.
                const uint32_t n = session->refCount(true) - 1;
                os << "  " << n << " external ref" << (n == 1 ? "" : "s") << " to "
                   << session->instanceName() << "\n";
            } catch (const std::exception& e) {
                os << "  " << e.what() << "\n";
            }
        }
    });
    const auto forget = [](LifeCycleManager& handlers, const char* kind) {
        if (handlers.size() == 0)
            return;
        logTo(rootModule(), bl::Severity_WARNING, __FILE__, __LINE__, [&](std::ostream& os) {
            os << "There are still " << handlers.size() << " " << kind
               << " handlers registered. These will NOT be executed.";
        });
        handlers.removeAll();
    };
    forget(shutdownManager, "shutdown");
    forget(startupManager, "startup");
    // The remaining managers and sessions are left alive, their libraries
    // loaded, until the process ends; the table stays reachable.
    abandonedTable = maps.release();
}

std::string MetaSessionManager::getSessionManagerId(const SessionManagerRef& manager)
{
    return base::SessionManager::managerName(manager->entry);
}

ConstRcoRef<DynSymbol> MetaSessionManager::getEntry(const SessionManagerRef& manager)
{
    return manager->entry;
}

const std::map<std::string, SessionRef>& MetaSessionManager::getSessions(
    const SessionManagerRef& manager)
{
    return manager->sessions;
}

std::string MetaSessionManager::loadConfig(const std::string& sessionId, Properties& configData,
                                           std::string& entryId, std::string& resourceId,
                                           bool& isOopp)
{
    const SessionConfig config(configData, sessionId);
    const std::string& instanceId = config.getInstanceId();
    const std::string& providerId = config.getProviderId();

    std::vector<std::string> listed;
    config.getProviderIds(listed);
    std::string providers = providerId;
    for (const std::string& word : listed) {
        if (word != providerId)
            providers += " " + word;
    }
    configData.setProperty(config.getProviderListKey(), providers);

    const auto inProcess = [&]() {
        resourceId = config.getResource();
        entryId = bexl::type::StringOps::trimWS(config.getEntry());
        if (resourceId.empty())
            Exceptions::throwMissingParam(config.getProviderResourceKey());
        if (entryId.empty())
            Exceptions::throwMissingParam(config.getProviderEntryKey());
    };
    const auto proxied = [&]() {
        entryId = SessionConfig::VAL_OOPP_SESSION_PROXY_ENTRY;
        resourceId = SessionConfig::VAL_OOPP_SESSION_RESOURCE;
        isOopp = true;
    };
    if (!config.isOoppProcess()) {
        if (config.isOoppEnabled()) {
            configData.setProperty(config.getOopProviderResourceKey(),
                                   SessionConfig::VAL_OOPP_SESSION_RESOURCE);
            configData.setProperty(config.getOopProviderEntryKey(),
                                   SessionConfig::VAL_OOPP_SESSION_ENTRY);
            proxied();
        } else {
            if (config.isOopProviderId()) {
                resourceId = SessionConfig::VAL_OOPP_SESSION_RESOURCE;
                entryId = SessionConfig::VAL_OOPP_SESSION_ENTRY;
            } else {
                inProcess();
            }
            isOopp = config.isOopProviderId();
        }
    } else if (providerId == SessionConfig::VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID) {
        resourceId = SessionConfig::VAL_OOPP_SESSION_RESOURCE;
        entryId = SessionConfig::VAL_OOPP_SESSION_ENTRY;
        isOopp = true;
    } else if (config.isOoppEnabled() &&
               config.getOoppProcessProviderId() == config.getOopProviderId()) {
        inProcess();
        isOopp = false;
    } else {
        configData.setProperty(config.getProviderOopProviderIdKey(),
                               SessionConfig::VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID);
        proxied();
    }
    entryId = factoryName(entryId);

    std::string sid;
    composeSessionId(sid, instanceId, providerId, true, true);
    return sid;
}

SessionRef MetaSessionManager::getSession(const std::string& sessionId,
                                          const Properties& configData)
{
    return getSession(sessionId, configData, false);
}

SessionRef MetaSessionManager::getSessionHidden(const std::string& sessionId,
                                                const Properties& configData)
{
    return getSession(sessionId, configData, true);
}

SessionRef MetaSessionManager::getSession(const std::string& sessionId,
                                          const Properties& configData, bool hidden)
{
    // A provider's failure may be of a type of its own library, which goes
    // when its last handle does: such a failure is handed on as the object
    // layer's own exception, made while the library is still there.
    ConstRcoRef<DynSymbol> entry;
    try {
        return loadSession(sessionId, configData, hidden, entry);
    } catch (const Exception& e) {
        if (!entry || !sameImage(&typeid(e), reinterpret_cast<const void*>(entry->func())))
            throw;
        throw Exception(e);
    }
}

SessionRef MetaSessionManager::loadSession(const std::string& sessionId,
                                           const Properties& configData, bool hidden,
                                           ConstRcoRef<DynSymbol>& entry)
{
    StackTrack mark("getSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Properties settings(configData, false);
    std::string entryId;
    std::string resourceId;
    bool isOopp = false;
    const std::string sid = loadConfig(sessionId, settings, entryId, resourceId, isOopp);

    // Loading and resolving happen outside the lock; the loader keeps one
    // handle per library and symbol.
    const ConstRcoRef<DynLibrary> library = DynLibrary::load(resourceId, true);
    entry = library->symbol(entryId);
    const ConstRcoRef<DynSymbol>& symbol = entry;
    const std::string mgrId = base::SessionManager::managerName(symbol);

    std::string inst;
    std::string prov;
    decomposeSessionId(sid, inst, prov, true, true);

    RegistryLock lock;
    SessionManagerRef manager;
    const MapTable::iterator found = maps->find(sid);
    const bool registered = found != maps->end();
    if (registered) {
        Map& entry = found->second;
        manager = entry.getSessionManager();
        const ConstRcoRef<DynSymbol> held = getEntry(manager);
        if (held->library()->name() != resourceId || held->name() != entryId ||
            entry.getInstanceId() != inst || entry.getProviderId() != prov ||
            entry.isHidden() != hidden)
            Exceptions::throwOperationNotAvailable("MetaSessionManager.getSession(" + sid + ")");
    } else {
        for (const auto& entry : *maps) {
            if (!entry.second.isOopp() && entry.second.getSessionManagerId() == mgrId) {
                manager = entry.second.getSessionManager();
                break;
            }
        }
    }

    SessionRef session;
    if (!manager) {
        const ManagerFactory factory = reinterpret_cast<ManagerFactory>(symbol->func());
        manager = SessionManagerRef(factory());
        if (!manager)
            Exceptions::throwMissingParam(entryId);
        manager->entry = symbol;
        session = failedAs([&] { return manager->acquireSession(inst, settings); }, "class:",
                           "unknown exception");
    } else {
        session = manager->acquireSession(inst, settings);
    }
    if (registered)
        return session;

    maps->emplace(sid, Map(sid, manager, hidden, isOopp));
    lock.release();
    failedAs(
        [&] {
            session->start();
            return 0;
        },
        "Exception calling start() method of: " + sid + " ",
        "Unknown exception calling start() method of:" + sid);
    return session;
}

bool MetaSessionManager::releaseSessions(bool shutdown)
{
    RegistryLock lock;
    StackTrack mark("releaseSessions()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    debug(__LINE__, [&](std::ostream& os) {
        os << "releaseSessions called (shutdown=" << boolText(shutdown) << ")\n"
           << bexl::sys::StackTrace();
    });
    ContextScope guard(&base::sessionContextFactory, &ContextScope::opRemove,
                       local_context_key(), 0, ContainerContext::current());
    if (!guard.active()) {
        debug(__LINE__, [](std::ostream& os) { os << "exiting releaseSessions (recursive)"; });
        return true;
    }
    if (shutdown) {
        debug(__LINE__, [](std::ostream& os) { os << "Running all shutdown handlers..."; });
        shutdownManager.runAll();
        debug(__LINE__, [](std::ostream& os) { os << "Shutdown handlers completed"; });
    }
    if (maps.get() == nullptr || maps->empty()) {
        debug(__LINE__, [](std::ostream& os) {
            os << "exiting releaseSessions (session list is empty.)";
        });
        return true;
    }

    struct Group {
        base::SessionManager* manager;
        std::vector<std::string> ids;
    };
    std::map<std::string, Group> groups;
    for (const auto& entry : *maps) {
        Group& group = groups[entry.second.getSessionManagerId()];
        group.manager = entry.second.getSessionManager().get();
        group.ids.push_back(entry.second.getSessionId());
    }

    for (auto& pair : groups) {
        const std::string& mgrId = pair.first;
        base::SessionManager* manager = pair.second.manager;
        for (const std::string& id : pair.second.ids) {
            std::string inst;
            std::string prov;
            decomposeSessionId(id, inst, prov, true, true);
            const auto held = manager->sessions.find(inst);
            if (held != manager->sessions.end()) {
                const std::size_t before = manager->sessions.size();
                manager->releaseSession(held->second, 1);
                if (manager->sessions.size() == before)
                    continue;
            }
            debug(__LINE__, [&](std::ostream& os) {
                os << "Releasing sessionId entry " << id << " that maps to "
                   << base::SessionManager::CLASS_NAME << " " << mgrId;
            });
            ConstRcoRef<DynLibrary> keepLoaded;
            if (manager->sessions.empty() && manager->refCount(true) == 1) {
                debug(__LINE__, [&](std::ostream& os) {
                    os << "Releasing " << base::SessionManager::CLASS_NAME << " " << mgrId;
                });
                keepLoaded = manager->entry->library();
            }
            try {
                maps->erase(id);
            } catch (...) {
                logTo(rootModule(), bl::Severity_ERROR, __FILE__, __LINE__,
                      [&](std::ostream& os) {
                          os << "Unknown exception caught while trying to release "
                                "sessionManger: "
                             << mgrId << " with with sesssionId: " << id;
                      });
            }
        }
    }

    const bool result = maps->empty();
    debug(__LINE__, [&](std::ostream& os) {
        os << "exiting releaseSessions. maps size: " << maps->size()
           << ", result: " << boolText(result);
    });
    return result;
}

}  // namespace com::vantor::pelk::tirsa::api
