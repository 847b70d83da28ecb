// com::vantor::pelk::tirsa::framework::InstanceManager: the instance cache
// of one framework session. A provider derives one manager per session,
// binds it with startup, fills it in _populateCache and by registering
// instances, and empties it with shutdown; startup and shutdown need the
// session's write lock, registration takes it, lookups and association
// queries take the read lock. The association queries queue external
// instances whose foreign instance has gone; the manager's cleanup thread
// unregisters them. The queue has its own lock, never held together with
// the session lock. The manager's shut-down handler runs shutdown when the
// object layer shuts down; the manager removes it when it goes.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_INSTANCEMANAGER_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_INSTANCEMANAGER_H

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/mt/Queue.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/framework/ClassDirectory.h"
#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::framework {

class CachedAssociation;
class InstanceManager;
class ObjectRefHolder;

// One instance whose associations are to be cleaned up; the queue owns the
// elements it holds, the taker deletes what it takes.
class AssociationCleanupQueueElement : public bexl::mt::QueueElement {
public:
    explicit AssociationCleanupQueueElement(const InstanceRef& ref) : _ref(ref) {}
    ~AssociationCleanupQueueElement() override;
    InstanceRef getInstance() const { return _ref; }

private:
    InstanceRef _ref;
};

// The foundation queue, and a wait for its shutdown: while the queue is
// completed but not yet shut down its reader waits here instead of
// spinning on an empty next.
class AssociationCleanupQueue : public bexl::mt::QueueT<AssociationCleanupQueueElement> {
public:
    explicit AssociationCleanupQueue(unsigned int capacity);
    void shutdown();
    // Returns once shutdown was called.
    void awaitShutdown();

private:
    std::mutex _mutex;
    std::condition_variable _shutDown;
    bool _isShutDown;
};

class AssociationCleanupThread : public bexl::mt::Thread {
public:
    static const char* const CLASS_NAME;  // "AssociationCleanupThread"

    explicit AssociationCleanupThread(InstanceManager& instanceManager);
    AssociationCleanupThread(const AssociationCleanupThread&) = delete;
    AssociationCleanupThread& operator=(const AssociationCleanupThread&) = delete;
    ~AssociationCleanupThread() noexcept override;

    void run() override;

private:
    InstanceManager& _instanceManager;
};

class InstanceManager {
public:
    static const char* const CLASS_NAME;  // "InstanceManager"

    class InstanceManagerShutdown : public api::MetaSession::Shutdown {
    public:
        explicit InstanceManagerShutdown(InstanceManager& instanceManager);
        ~InstanceManagerShutdown() override;
        // shutdown() under the session's write lock.
        void run() override;
        std::string name() const override;  // "InstanceManagerShutdown"
        api::SessionRef getSession() const override;

    private:
        InstanceManager& _myInstanceManager;
    };

    typedef std::map<ObjectRefHolder*, ObjectRefHolder*> InstanceRefDirectory;
    typedef std::vector<std::pair<std::string, std::string>> KeyVector;

    InstanceManager();
    InstanceManager(const InstanceManager&) = delete;
    InstanceManager& operator=(const InstanceManager&) = delete;
    // Removes the shut-down handler; does not call shutdown.
    virtual ~InstanceManager();

    // Both with the session's write lock held by the caller; neither lets
    // an error out (but the first assertion of startup).
    virtual void shutdown();
    virtual void startup(const api::SessionRef& session);

    api::SessionRef getSession() const { return _mySessionRef; }
    static bool isManagedClass(const api::ClassDef& classDef);

    // Take the write lock.
    void registerClass(const api::ClassDef& classDef, bool isAssociation);
    void registerInstance(const ManagedInstanceRef& managedInstance);
    void registerInstance(const InstanceRef& instance);
    void unRegisterInstance(const ManagedInstanceRef& managedInstance);
    void unRegisterInstance(const InstanceRef& instance);
    InstanceRef createExternalInstance(const InstanceRef& instance);

    void registerObjectRefHolder(ObjectRefHolder* ref);
    void unRegisterObjectRefHolder(ObjectRefHolder* ref);

    // Take the read lock; the constraints are not applied by the lookups.
    InstanceRef lookupInstance(const std::string& name, const api::ClassDef& classDef,
                               const api::PropertySet& constraints) const;
    InstanceRef lookupInstance(const std::string& name, const api::PropertySet& constraints) const;
    // Not supported: always fails its assertion.
    InstanceRef lookupInstance(const KeyVector& keys, const api::ClassDef& classDef, bool flag,
                               const api::PropertySet& constraints) const;
    InstanceRef lookupExternalInstance(const ConstInstanceRef& instance) const;
    void enumerateInstances(api::InstanceCollector& collector, const api::SessionRef& session,
                            const api::ClassDef& classDef,
                            const api::PropertySet& constraints) const;
    // The answers are the cached instances themselves: the constraints are
    // applied to them (populating them when asked) and left off them, so
    // that one query's constraints never show on another's answer.
    void associatorsInsts(api::InstanceCollector& output, const ConstInstanceRef& source,
                          const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                          const std::string& role, const std::string& resultRole,
                          const api::PropertySet& constraints);
    void referencesInsts(api::InstanceCollector& output, const ConstInstanceRef& source,
                         const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                         const std::string& role, const api::PropertySet& constraints);

    AssociationCleanupQueue& getAssociationCleanupQueue() { return _associationCleanupQueue; }

protected:
    // Asserts the write lock; the base only marks the cache populated.
    virtual void _populateCache();
    bool _getIsCachePopulated() const { return _myIsCachePopulated; }
    void _setIsCachePopulated(bool populated);
    void _unResolveObjectRefs();
    void _unRegisterAllInstances();

private:
    void assertWriteLock(const char* file, unsigned int line) const;
    void stopCleanupThread();
    // The source of an association query as a managed instance; external
    // set to the external instance standing for a foreign source.
    ManagedInstanceRef managedSource(const ConstInstanceRef& source, InstanceRef& external) const;
    // Walks the source's association set under the read lock.
    void collectFromSource(const ConstInstanceRef& source,
                           const std::function<void(const ManagedInstance&)>& collect);
    // The foreign instance behind a far end, or null after queueing its
    // external instance for the cleanup thread.
    InstanceRef actualForeignInstance(const InstanceRef& farEnd);

    api::SessionRef _mySessionRef;
    bool _myIsCachePopulated;
    InstanceManagerShutdown _myShutdown;
    ClassDirectory::ClassDirectoryRef _myClassDirectory;
    InstanceRefDirectory _myInstanceRefDirectory;
    AssociationCleanupQueue _associationCleanupQueue;
    AssociationCleanupThread _associationCleanupThread;
};

// The far end of the association seen from the source: the first
// reference end that is not the source (the source itself when all are).
InstanceRef findResultRef(const CachedAssociationRef& association, const ConstInstanceRef& source);

}  // namespace com::vantor::pelk::tirsa::framework

#endif
