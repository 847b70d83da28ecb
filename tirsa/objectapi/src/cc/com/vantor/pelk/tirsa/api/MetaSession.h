// com::vantor::pelk::tirsa::api::MetaSession: the process-wide session
// registry, reached through getMetaSession(). It loads the provider library
// that a session's settings name, keeps one session manager per library and
// entry, starts each new session once and gives idle sessions back; it
// answers lookups across every visible session; it keeps the start-up and
// shutdown handlers. The class operations build and split session
// identifiers (instance [":" provider]) and class paths
// ([[http:]//host/]namespace:class). One recursive registry lock guards the
// table and the managers' session maps; sessions are called outside it
// except while a provider makes or destroys one.
#ifndef COM_VANTOR_PELK_TIRSA_API_METASESSION_H
#define COM_VANTOR_PELK_TIRSA_API_METASESSION_H

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::bexl::sys {
class DynSymbol;
}

namespace com::vantor::pelk::tirsa::api {

class ClassDef;
class PropertySet;

namespace base {
class SessionManager;
}

class MetaSession {
public:
    static const char* const CLASS_NAME;  // "MetaSession"

    struct Filter {
        enum Filters {
            Min = 0,
            None = 1,
            InstanceId = 2,
            ProviderId = 3,
            SessionId = 4,
            SessionName = 5,
            Class = 6,
            Namespace = 7,
            InstanceName = 8,
            Max = 9
        };
    };
    struct Flag {
        enum Flags {
            None = 0,
            Min = 0,
            ThrowIfNotFound = 1,
            ThrowIfMultiple = 2,
            FindFirst = 4,
            Max = 5
        };
    };

    typedef std::vector<SessionRef> SessionVector;
    typedef CI_AutoPtr_U<SessionVector> SessionVectorRef;
    typedef std::pair<SessionRef, const ClassDef*> ClassDefSession;
    typedef CI_AutoPtr_U<ClassDefSession> ClassDefSessionRef;

    // A piece of work run once when the process's providers are ready
    // (Startup) or before it lets its sessions go (Shutdown). The
    // registering code keeps the handler alive and removes it before it
    // goes; the handler's session must be bound.
    class LifeCycle {
    public:
        virtual ~LifeCycle();
        virtual void run() = 0;
        // Shutdown only: run for every handler before the first run, without
        // the registry lock. A handler whose run waits for work of other
        // threads that takes the lock ends that work here. Does nothing
        // unless overridden.
        virtual void prepare();
        virtual std::string name() const = 0;
        virtual SessionRef getSession() const = 0;
        // Both return true when nothing was done (the opposite of a
        // success flag): add after the handlers ran, remove of a handler
        // not registered.
        virtual bool add() = 0;
        virtual bool remove() = 0;
    };
    class Startup : public LifeCycle {
    public:
        bool add() override;
        bool remove() override;
        // Runs every registered start-up handler once, in order.
        static void runAll();
    };
    class Shutdown : public LifeCycle {
    public:
        bool add() override;
        bool remove() override;
        // Runs every registered shutdown handler once, last first.
        static void runAll();
    };

    virtual ~MetaSession();

    // Lookups across every visible session.
    virtual SessionRef findSession(const std::string& id, Filter::Filters filter,
                                   Flag::Flags flag) const = 0;
    virtual SessionVectorRef findSessions(const std::string& id, Filter::Filters filter,
                                          Flag::Flags flag) const = 0;
    // The empty pair when no session knows the class.
    virtual ClassDefSessionRef findClass(const std::string& classPath) const = 0;
    // "Invalid class '<classPath>'." when no session knows the class.
    virtual ClassDefSessionRef getClass(const std::string& classPath) const = 0;
    virtual void getNamespaces(Session::StringVector& namespaces) const = 0;
    virtual Session::InstanceIteratorRef getInstances(const ClassDef& type,
                                                      const PropertySet& constraints) const = 0;
    virtual Session::InstanceIteratorRef getAssociators(const ConstInstanceRef& instance,
                                                        const std::string& assocClass,
                                                        const std::string& resultClass,
                                                        const std::string& roleName,
                                                        const std::string& resultRoleName,
                                                        const PropertySet& constraints) const = 0;
    virtual Session::InstanceIteratorRef getReferences(const ConstInstanceRef& instance,
                                                       const std::string& remoteClass,
                                                       const std::string& resultClass,
                                                       const std::string& roleName,
                                                       const PropertySet& constraints) const = 0;
    virtual Session::InstanceIteratorRef getInstances(const std::string& classPath,
                                                      const PropertySet& constraints) const = 0;
    // Null when no session has the instance.
    virtual InstanceRef findInstance(const std::string& name,
                                     const PropertySet& constraints) const = 0;
    // Not found, the detail the name alone, when no session has the
    // instance.
    virtual InstanceRef getInstance(const std::string& name,
                                    const PropertySet& constraints) const = 0;
    // Opens (loading the provider when needed) and returns the session.
    virtual SessionRef getSession(const std::string& sessionId,
                                  const bexl::io::Properties& configData) = 0;
    // The same, left out of every lookup.
    virtual SessionRef getSessionHidden(const std::string& sessionId,
                                        const bexl::io::Properties& configData) = 0;

    // "Operation not available 'MetaSessionManager.getMetaSession'." once
    // the registry has been destroyed at process exit.
    static MetaSession& getMetaSession();

    // Session identifiers and class paths. With throwIfFailed the first
    // failure throws ("Missing tag or empty value for parameter '...'." or
    // "Invalid parameter '...'."), otherwise it makes the result false.
    static std::string getSessionIdDelimiter();  // ":"
    static std::string getProviderIdDefault();   // "default"
    static bool decomposeSessionId(const std::string& sessionId, std::string& instanceId,
                                   std::string& providerId, bool throwIfFailed,
                                   bool useDefaultProviderId);
    static bool composeSessionId(std::string& sessionId, const std::string& instanceId,
                                 const std::string& providerId, bool throwIfFailed,
                                 bool useDefaultProviderId);
    static bool composeClassPath(std::string& classPath, const std::string& class1,
                                 const std::string& namespace1, const std::string& host,
                                 bool throwIfFailed, bool attachHttpPrefixToHost);
    static bool decomposeClassPath(const std::string& classPath, std::string& class1,
                                   std::string& namespace1, std::string& host,
                                   bool throwIfFailed);
    static bool decomposeClassPath(const std::string& classPath, std::string& class1,
                                   std::string& namespace1, bool throwIfFailed);
};

class MetaSessionManager : public MetaSession {
public:
    static const char* const CLASS_NAME;  // "MetaSessionManager"

    typedef bexl::mem::RcoRef<base::SessionManager> SessionManagerRef;

    // One registry entry: the manager that serves a canonical session
    // identifier.
    class Map {
    public:
        Map(const std::string& sessionId, const SessionManagerRef& sessionManager, bool hidden,
            bool oopp);
        Map(const Map& other);
        ~Map();
        Map& operator=(const Map&) = delete;

        const std::string& getProviderId() const { return providerId; }
        bool isHidden() const { return hidden; }
        bool isOopp() const { return oopp; }
        const SessionManagerRef& getSessionManager() const { return sessionManager; }
        std::string getSessionId() const;
        // Not found, the detail the instance id alone, when the manager
        // keeps none.
        SessionRef getSession();
        ConstSessionRef getSession() const;
        std::string getInstanceId() const;
        // ["<provider>!"] for an out-of-process entry, then library!symbol.
        std::string getSessionManagerId() const;
        // getSessionManagerId() + ":" + getInstanceId().
        std::string getUniqId() const;

    private:
        friend class MetaSessionManager;

        // The manager's own reference: reading through it takes no count,
        // so no release of idle sessions is set off under the lock.
        const SessionRef& heldSession() const;

        SessionManagerRef sessionManager;
        bool hidden;
        bool oopp;
        std::string instanceId;
        std::string providerId;
    };

    // The handlers of one kind, in registration order, not owned. Every
    // operation but removeAll holds the registry lock.
    class LifeCycleManager {
    public:
        LifeCycleManager();
        LifeCycleManager(const LifeCycleManager&) = delete;
        LifeCycleManager& operator=(const LifeCycleManager&) = delete;
        virtual ~LifeCycleManager();

        virtual void removeAll();
        virtual void runAll() = 0;
        // True, registering nothing, once the handlers have run.
        virtual bool add(LifeCycle* handler);
        // True when the handler was not registered.
        virtual bool remove(LifeCycle* handler);
        std::size_t size() const { return objects.size(); }

    protected:
        // Runs one handler's step (its run unless told), logging its
        // failure under kind.
        static void runOne(LifeCycle& handler, const char* kind, void (LifeCycle::*step)() = &LifeCycle::run);

        std::vector<LifeCycle*> objects;
        bool objectsRan;
    };
    class StartupManager : public LifeCycleManager {
    public:
        StartupManager() = default;
        ~StartupManager() override;
        void runAll() override;
    };
    class ShutdownManager : public LifeCycleManager {
    public:
        ShutdownManager() = default;
        ~ShutdownManager() override;
        void runAll() override;
    };

    MetaSessionManager(const MetaSessionManager&) = delete;
    MetaSessionManager& operator=(const MetaSessionManager&) = delete;

    SessionRef findSession(const std::string& id, Filter::Filters filter,
                           Flag::Flags flag) const override;
    SessionVectorRef findSessions(const std::string& id, Filter::Filters filter,
                                  Flag::Flags flag) const override;
    ClassDefSessionRef findClass(const std::string& classPath) const override;
    ClassDefSessionRef getClass(const std::string& classPath) const override;
    void getNamespaces(Session::StringVector& namespaces) const override;
    Session::InstanceIteratorRef getInstances(const ClassDef& type,
                                              const PropertySet& constraints) const override;
    Session::InstanceIteratorRef getAssociators(const ConstInstanceRef& instance,
                                                const std::string& assocClass,
                                                const std::string& resultClass,
                                                const std::string& roleName,
                                                const std::string& resultRoleName,
                                                const PropertySet& constraints) const override;
    Session::InstanceIteratorRef getReferences(const ConstInstanceRef& instance,
                                               const std::string& remoteClass,
                                               const std::string& resultClass,
                                               const std::string& roleName,
                                               const PropertySet& constraints) const override;
    Session::InstanceIteratorRef getInstances(const std::string& classPath,
                                              const PropertySet& constraints) const override;
    InstanceRef findInstance(const std::string& name,
                             const PropertySet& constraints) const override;
    InstanceRef getInstance(const std::string& name,
                            const PropertySet& constraints) const override;
    SessionRef getSession(const std::string& sessionId,
                          const bexl::io::Properties& configData) override;
    SessionRef getSessionHidden(const std::string& sessionId,
                                const bexl::io::Properties& configData) override;

    // Gives back every session that only its manager holds (running the
    // shutdown handlers first when shutdown is set); true when the registry
    // holds no entry afterwards. A call nested on the same thread returns
    // true at once.
    bool releaseSessions(bool shutdown);

    ShutdownManager& getShutdownManager() { return shutdownManager; }
    StartupManager& getStartupManager() { return startupManager; }

    static MetaSessionManager& getMetaSession();

private:
    typedef std::map<std::string, Map> MapTable;
    typedef std::vector<ClassDefSession> ClassDefSessionVector;
    typedef CI_AutoPtr_U<ClassDefSessionVector> ClassDefSessionVectorRef;

    MetaSessionManager();
    ~MetaSessionManager() override;

    static std::atomic<MetaSessionManager*>& findMetaSession();
    static std::string getSessionManagerId(const SessionManagerRef& manager);
    static bexl::mem::ConstRcoRef<bexl::sys::DynSymbol> getEntry(const SessionManagerRef& manager);
    static const std::map<std::string, SessionRef>& getSessions(const SessionManagerRef& manager);

    std::string loadConfig(const std::string& sessionId, bexl::io::Properties& configData,
                           std::string& entryId, std::string& resourceId, bool& isOopp);
    SessionRef getSession(const std::string& sessionId, const bexl::io::Properties& configData,
                          bool hidden);
    // The work of getSession; entry is the provider's entry it resolved,
    // which keeps its library loaded until a failure has been taken over.
    SessionRef loadSession(const std::string& sessionId, const bexl::io::Properties& configData,
                           bool hidden, bexl::mem::ConstRcoRef<bexl::sys::DynSymbol>& entry);

    bool applyFlags(std::size_t size, Flag::Flags flag) const;
    SessionVectorRef findSessions(const std::string& instanceId, const std::string& providerId,
                                  Flag::Flags flag) const;
    SessionVectorRef allSessions() const;
    SessionVectorRef findSessionsBySessionId(const std::string& sessionId,
                                             Flag::Flags flag) const;
    SessionVectorRef findSessionsBySessionName(const std::string& sessionName,
                                               Flag::Flags flag) const;
    SessionVectorRef findSessionsByNamespace(const std::string& namespace1,
                                             Flag::Flags flag) const;
    SessionVectorRef findSessionsByClass(const std::string& classPath, Flag::Flags flag) const;
    ClassDefSessionVectorRef findClassDefSessionsByClass(const std::string& classPath,
                                                         Flag::Flags flag) const;
    SessionVectorRef findSessionsByInstanceName(const std::string& instanceName,
                                                Flag::Flags flag, InstanceRef& instance,
                                                const PropertySet& constraints) const;

    CI_AutoPtr_U<MapTable> maps;
    ShutdownManager shutdownManager;
    StartupManager startupManager;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
