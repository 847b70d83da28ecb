// qumo::SMISIndicationManager: the server's hub for SMI-S indications.
// Providers hand it their indications through the provider context; a
// processing pool matches each one against the filters of the subscriptions
// in the interop namespace and a delivery pool carries every match to its
// listener destination through a protocol adapter, or over the persistent
// connection the listener opened. A destination that fails waits for its
// retry without holding a delivery worker. The indication subscription provider
// reaches it as an ISMISSubscriptionManager to activate subscriptions in
// the providers. The server keeps exactly one, shared through WXNSmrPtr.
//
// "DeliveryThreadCount" and "DeliveryQueueSize" are split between the two
// pools: processing gets half of each, rounded down, delivery the rest.
// A full processing queue holds the pushing thread back.
//
// What is raised is kept from that moment: deliverIndication puts the
// indication in the intake of the indication store, which a thread of its
// own writes in groups and another syncs, each as soon as it can; the processing
// pool takes the intake's indications in the order raised, matches them and
// keeps every match in its destination's line in the store, and only then
// lets the intake's indications go. A listener gets its indications in that
// order, each once: one worker at a time runs a line, holding in memory at
// most "DeliveryQueueSize" of its deliveries and about LINE_MEMORY_BYTES of
// their records, and a delivery's progress is kept as soon as it is done. A
// line is no failure however long: only a delivery that fails (refused,
// timed out, unreachable) meets the retry rules and its subscription's
// OnFatalErrorPolicy, and a listener that is slow or stops answering holds
// back only itself. Each line has its share of "DeliveryStoreMaxSize"; what
// the store cannot take is logged with its counts. So a stop, or a crash,
// loses nothing but what was raised in its last moment; the next start
// matches what was raised and not matched, and delivers what waits. Without
// a store the lines and the intake are kept in memory and end with the
// process.
//
// Thread-safety: deliverIndication is called from any provider thread;
// subscribe and unsubscribe are serialised by subscriptionMutex; the
// persistent-connection table has its own lock, never held while writing on
// a connection nor together with subscriptionMutex. No lock of the manager
// is held while pushing onto a queue.
#ifndef QUMO_SMIS_INDICATION_MANAGER_H
#define QUMO_SMIS_INDICATION_MANAGER_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IProvider.h"
#include "../FrontEndPluginManager/IWexaProtocolAdapter.h"
#include "ISMISIndicationManager.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTraceLog.h"

class CI_Closure;
class CI_ServerQueue;
class WexaBaseException;

namespace qumo {

class DeliveryInfo;
class IndicationStore;
class PersistentConnection;

class SMISIndicationManager : public ISMISIndicationManager {
public:
    typedef IProvider::ClassList ClassList;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;
    typedef WXNSmrPtr<IWexaProtocolAdapter> AdapterPtr;
    typedef WXNSmrPtr<WXNValSlist<AdapterPtr> > AdapterList;

    static const WXNString CIM_MEMBER_OF_COLLECTION;
    static const WXNString CIM_FILTER_COLLECTION_SUBSCRIPTION;
    static const WXNString CIM_INDICATION_SUBSCRIPTION;
    static const WXNString CIM_ABSTRACT_INDICATION_SUBSCRIPTION;
    static const WXNString FILTER;
    static const WXNString HANDLER;
    static const WXNString CIM_FILTER_COLLECTION;
    static const WXNString CIM_INDICATION_FILTER;
    static const WXNString QUERY;
    static const WXNString QUERY_LANGUAGE;
    static const WXNString SOURCE_NAMESPACE;
    static const WXNString SOURCE_NAMESPACES;
    static const WXNString CIM_LISTENER_DESTINATION;
    static const WXNString DESTINATION;
    static const WXNString PERSISTENCE_TYPE;
    static const WXNString ON_FATAL_ERROR_POLICY;
    static const WXNString SUBSCRIPTION_STATE;
    // The namespace of an indication that carries none.
    static const WXNString DEFAULT_INDICATION_NAMESPACE;
    // The disk the indication store may take unless "DeliveryStoreMaxSize"
    // says otherwise, in megabytes.
    static const uint32_t DEFAULT_STORE_MEGABYTES = 1024;
    // The records of a line's deliveries held in memory at most, past the
    // first.
    static const uint64_t LINE_MEMORY_BYTES = 256u << 10;
    // At a stop, the time the matching of what was raised may take; what is
    // left then waits in the intake for the next start.
    static const unsigned STOP_MATCHING_SECONDS = 20;
    // The indications one pass of matching takes at most, and the bytes of
    // their records read from the intake past the first.
    static const size_t PASS_INDICATIONS = 128;
    static const uint64_t PASS_BYTES = 4u << 20;

    // 0 queue entries means unbounded queues; 0 threads gives each pool
    // one; a pool never gets more than 64 threads.
    SMISIndicationManager(uint32_t indicationDeliveryThreads,
                          uint32_t indicationDeliveryQueueSize);

    ~SMISIndicationManager() override { shutdownPools(); }

    bool subscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                   const WXNSmrPtr<IWexaObject>& filter, const SecurityToken& token) override
    {
        return subscribeImpl(subscriptionName, filter, token);
    }
    bool unsubscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                     const WXNSmrPtr<IWexaObject>& filter, const SecurityToken& token) override
    {
        return unsubscribeImpl(subscriptionName, filter, token);
    }
    QUERY_VALIDATE validateQuery(const WXNString& queryLanguage, const WXNString& query,
                                 const WXNString& filterNamespace,
                                 const WXNString& sourceNamespace) const override
    {
        return validateQueryImpl(queryLanguage, query, filterNamespace, sourceNamespace);
    }
    void storeConnection(const WXNString& destinationName, WXNGenericHTTPOStream* stream) override
    {
        storeConnectionImpl(destinationName, stream);
    }

    // Queues the indication for matching; true in every case.
    bool deliverIndication(const WXNString& originatingNamespace,
                           const WXNSmrPtr<IWexaObject>& indication) override
    {
        return deliverIndicationImpl(originatingNamespace, indication);
    }
    // Queues them at once, in order: written to the intake together,
    // matched in passes of up to PASS_INDICATIONS.
    void deliverIndications(const RaisedIndications& indications) override
    {
        deliverIndicationsImpl(indications);
    }
    // The number of the next identifier the server gives (IndicationIdentifiers).
    uint64_t nextIndicationNumber() override { return nextIdentifier(); }
    virtual void enableIndications() { enableIndicationsImpl(); }
    virtual void disableIndications() { indicationsEnabled = false; }
    virtual bool getIndicationsEnabled() const { return indicationsEnabled; }

    // An indication taken for matching: its place in the order taken, its
    // turn as raised (kept across a restart) and whether the store's intake
    // keeps it.
    struct Turn {
        WXNString originatingNamespace;
        WXNSmrPtr<IWexaObject> indication;
        uint64_t turn;
        uint64_t raised;
        bool kept;
    };

    // When the listeners are about to go: each line ends after the
    // delivery on its way; with a store what waits stays there.
    void holdDeliveries();
    // Once the sources have stopped: what was raised is written, matched
    // (for at most STOP_MATCHING_SECONDS, and not past until: what is left
    // waits in the intake) and kept; then both pools close: queued work
    // still runs, further pushes fail.
    void stop(std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
    bool isStopped() const;
    WXNString getInteropNamespace();
    WXNString getAdvertisedHost() const;

    // Property reads that never fail for a missing object, property or value.
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNSmrPtr<IWexaInstanceName>& name,
                                               const WXNString& propertyName);
    WXNString getPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                     const WXNString& propertyName) const;
    uint16_t getPropertyAsUint16(const WXNSmrPtr<IWexaObject>& object,
                                 const WXNString& propertyName, uint16_t defaultValue);
    bool getPropertyAsBoolean(const WXNSmrPtr<IWexaObject>& object, const WXNString& propertyName,
                              bool defaultValue);

    // Filters, class lists and lookups.
    WXNSmrPtr<IQueryStatement> createQueryStatement(const WXNSmrPtr<IWexaObject>& filter);
    ClassList buildClassListFromFilter(const WXNSmrPtr<IWexaObject>& filter,
                                       WXNSmrPtr<IQueryStatement>& query);
    ClassList buildClassListFromCollection(const WXNSmrPtr<IWexaObject>& collection);
    ClassList buildIndicationClassList(const WXNSmrPtr<IQueryStatement>& query) const;
    ClassList getDescendants(const WXNSmrPtr<IWexaClass>& cimClass) const;
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) const;
    WXNSmrPtr<IWexaObject> getInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName);
    WXNSmrPtr<IWexaObject> getReferencedInstance(const WXNSmrPtr<IWexaObject>& source,
                                                 const WXNString& propertyName);
    PropertyList getInstanceNamesFromCollection(const WXNSmrPtr<IWexaInstanceName>& collection,
                                                const WXNString& nameSpace);

    // Normalisation and slicing; neither changes the indication given. An
    // indication without an identifier gets "VANTOR:QUMO." and a number
    // that no run of the server gives twice (IndicationIdentifiers).
    WXNSmrPtr<IWexaObject> normalizeIndication(const WXNSmrPtr<IWexaObject>& indication);
    WXNSmrPtr<IWexaObject> sliceToParent(const WXNSmrPtr<IWexaObject>& indication,
                                         const WXNSmrPtr<IWexaInstanceName>& classPath);

    // Delivery.
    AdapterPtr getAdapterForDestination(const WXNSmrPtr<IWexaObject>& destination);
    bool _deliverOverPersistentConnection(const AdapterPtr& adapter,
                                          const WXNString& originatingNamespace,
                                          const WXNSmrPtr<IWexaObject>& indication,
                                          const WXNSmrPtr<IWexaObject>& destination,
                                          const PropertyList& propertyList);
    WXNGenericHTTPOStream* getConnection(const WXNString& destinationName) const;
    // Closes the stored connection and gives back its connection slot.
    void removeConnection(const WXNString& destinationName);
    WXNString buildExceptionMessage(const WexaBaseException& e, const WXNString& source) const;

    // Log-line helpers: control characters escaped; user information of a
    // URL masked.
    static WXNString escapeForLog(const WXNString& text);
    static WXNString maskUrl(const WXNString& url);

protected:
    // For managers that deliver by other means: no pools.
    SMISIndicationManager();
    // After stop: waits until the workers have run what was queued and left.
    // A derived manager whose overrides the workers call waits in its own
    // destructor.
    void awaitStopped();

    // The server's own client, in process; overridden by test doubles.
    virtual ObjectList enumerateInteropInstances(const WXNString& nameSpace,
                                                 const WXNString& className)
    {
        return cimApiEnumerateInstances(nameSpace, className);
    }
    virtual ObjectList collectionMembers(const WXNString& nameSpace,
                                        const WXNSmrPtr<IWexaInstanceName>& collection)
    {
        return cimApiAssociators(nameSpace, collection);
    }
    virtual WXNSmrPtr<IWexaObject> fetchInstance(const WXNString& nameSpace,
                                                 const WXNSmrPtr<IWexaInstanceName>& name)
    {
        return cimApiGetInstance(nameSpace, name);
    }
    virtual void modifyInstanceInProcess(const WXNString& nameSpace,
                                         const WXNSmrPtr<IWexaObject>& instance,
                                         const PropertyList& propertyList)
    {
        cimApiModifyInstance(nameSpace, instance, propertyList);
    }
    virtual void deleteInstanceInProcess(const WXNString& nameSpace,
                                         const WXNSmrPtr<IWexaInstanceName>& name)
    {
        cimApiDeleteInstance(nameSpace, name);
    }
    // The loaded providers of a namespace, in registration order.
    struct ProviderEntry {
        WXNString name;
        IProvider* provider;
    };
    virtual std::vector<ProviderEntry> providersOf(const WXNString& nameSpace)
    {
        return registeredProviders(nameSpace);
    }
    // The protocol adapters in plug-in list order.
    virtual AdapterList protocolAdapters() { return loadedAdapters(); }
    // The host name of the server's port information; empty when unknown.
    virtual WXNString serverHostName() { return portInfoHostName(); }
    virtual bool indicationSlicingEnabled() { return slicingSetting(); }
    // Where the indication store keeps what the lines cannot hold, and the
    // bytes it may take; an empty directory keeps nothing.
    struct StoreOptions {
        std::string directory;
        uint64_t maxBytes;
    };
    virtual StoreOptions storeOptions() { return storeSettings(); }

    // Delivers in the calling thread, unless the destination's line is
    // running, waits for a retry or has more waiting: then in turn, after
    // what waits.
    void deliver(WXNSmrPtr<DeliveryInfo> info);
    // One pass in a turn of its own, without the intake; its deliveries go
    // to their lines.
    void processIndication(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication);
    void matchIndication(const WXNString& originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                         uint64_t raised, std::vector<WXNSmrPtr<DeliveryInfo> >& matched);
    // One pass over the interop namespace for the group: what each
    // indication matched, in the group's order.
    void matchIndications(const std::vector<Turn>& group, std::vector<WXNSmrPtr<DeliveryInfo> >& matched);

    static void log(const char* operation, const WXNString& text,
                    WexaTraceLog::Severity severity);

private:
    SMISIndicationManager(const SMISIndicationManager&) = delete;
    SMISIndicationManager& operator=(const SMISIndicationManager&) = delete;

    bool subscribeImpl(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                       const WXNSmrPtr<IWexaObject>& filter, const SecurityToken& token);
    bool unsubscribeImpl(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                         const WXNSmrPtr<IWexaObject>& filter, const SecurityToken& token);
    QUERY_VALIDATE validateQueryImpl(const WXNString& queryLanguage, const WXNString& query,
                                     const WXNString& filterNamespace,
                                     const WXNString& sourceNamespace) const;
    void storeConnectionImpl(const WXNString& destinationName, WXNGenericHTTPOStream* stream);
    bool deliverIndicationImpl(const WXNString& originatingNamespace,
                               const WXNSmrPtr<IWexaObject>& indication);
    void deliverIndicationsImpl(const RaisedIndications& indications);
    void enableIndicationsImpl();
    void shutdownPools();
    ObjectList cimApiEnumerateInstances(const WXNString& nameSpace, const WXNString& className);
    ObjectList cimApiAssociators(const WXNString& nameSpace,
                                 const WXNSmrPtr<IWexaInstanceName>& collection);
    WXNSmrPtr<IWexaObject> cimApiGetInstance(const WXNString& nameSpace,
                                             const WXNSmrPtr<IWexaInstanceName>& name);
    void cimApiModifyInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& instance,
                              const PropertyList& propertyList);
    void cimApiDeleteInstance(const WXNString& nameSpace,
                              const WXNSmrPtr<IWexaInstanceName>& name);
    std::vector<ProviderEntry> registeredProviders(const WXNString& nameSpace);
    AdapterList loadedAdapters();
    WXNString portInfoHostName();
    bool slicingSetting();
    StoreOptions storeSettings();

    enum ProviderCall { AUTHORIZE, ACTIVATE, DEACTIVATE };
    // One provider call inside a provider transaction carrying the token;
    // exceptions become a status.
    int callProvider(const ProviderEntry& entry, ProviderCall call,
                     const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                     const ClassList& classes, const WXNSmrPtr<IQueryStatement>& query,
                     const SecurityToken& token);
    // The filter's source namespaces, at least one; the first of them.
    std::vector<WXNString> sourceNamespacesOf(const WXNSmrPtr<IWexaObject>& filter) const;
    WXNString sourceNamespaceOf(const WXNSmrPtr<IWexaObject>& filter) const;
    // The providers of every source namespace, each once.
    std::vector<ProviderEntry> sourceProvidersOf(const WXNSmrPtr<IWexaObject>& filter);
    CI_ServerQueue* createPool(const char* name, uint32_t threads, uint32_t size);
    bool push(CI_ServerQueue* queue, CI_Closure* job, const char* operation);
    // Retries: a destination whose delivery failed waits for its retry
    // time without holding a worker; deliveries to it queue up behind the
    // retry, and a timer hands the destination to a worker when it falls
    // due. A subscription's deliveries end with it.
    struct RetrySchedule;
    enum Outcome { DELIVERED, FAILED, RETRY };
    static std::shared_ptr<RetrySchedule> newRetrySchedule();
    Outcome deliverOnce(const WXNSmrPtr<DeliveryInfo>& info, uint32_t attemptsMade,
                        uint32_t& retryInterval);
    // One pass of the group in its turn.
    void processTurn(uint64_t turn, std::vector<Turn> group);
    uint64_t takeTurn();
    // Every turn taken is released once, with what its pass matched: the
    // pass took count indications, kept of them from the intake, the last
    // raised in turn raised.
    void releaseTurn(uint64_t turn, std::vector<WXNSmrPtr<DeliveryInfo> > deliveries, uint64_t raised,
                     uint64_t count, uint64_t kept);
    void startLines(const std::vector<WXNString>& keys);
    // The deliveries of released passes, by line, for the store.
    typedef std::vector<std::pair<WXNString, std::vector<WXNSmrPtr<DeliveryInfo> > > > ToStore;
    // Keeps them, then lets go of the indications of the intake they came
    // from (fromIntake of them, up to the turn raised).
    void storeDeliveries(const ToStore& batches, uint64_t raised, uint64_t fromIntake);
    // The line's deliveries kept in the store, those of each indication
    // whole, KEEP_INDICATIONS indications a write; of a write that does not
    // fit, each indication's alone, as room is made; how many were kept.
    static const size_t KEEP_INDICATIONS = 8;
    uint64_t keep(IndicationStore& store, const WXNString& line,
                  const std::vector<WXNSmrPtr<DeliveryInfo> >& deliveries);
    // The store, opened once, with the lines and the intake an earlier run
    // left in it.
    IndicationStore* openStore();
    uint64_t nextIdentifier();
    // Starts the lines and the matching of what waits from before the start.
    void restoreLines();
    // Delivers what waits in the line, in order, until it is empty, waits
    // for a retry or deliveries are held.
    void runLine(WXNString destinationKey);
    // A line has ended: once none is left, the heap may be trimmed.
    void lineIdle();
    // The subscriptions that exist, read once.
    void readExisting();
    void runRetryTimer();
    // At stop: the timer ends; without a store, the lines a worker holds
    // run out and the others end.
    void stopRetryTimer();
    // The intake: raised indications wait for their write; the writer
    // thread writes what waits as one group and syncs it; pullers on the
    // processing pool take them in order, a pass at a time, as many as the
    // pool has threads.
    void raise(const RaisedIndications& indications);
    void writeIntake();
    // The intake's syncer, beside the writer.
    void syncIntake();
    void startPullers(std::unique_lock<std::mutex>& intakeGuard);
    void pull();
    // At stop: waits for the raised indications to be written and matched,
    // not past until; false when the time ran out first.
    bool drainIntake(std::chrono::steady_clock::time_point until);
    bool subscriptionEnded(const WXNSmrPtr<IWexaObject>& subscription) const;
    void endSubscription(const WXNSmrPtr<IWexaInstanceName>& subscriptionName, bool ended);
    std::shared_ptr<PersistentConnection> findConnection(const WXNString& name) const;
    void dropConnection(const WXNString& name, const std::shared_ptr<PersistentConnection>& c);

    WXNString interopNamespace;
    std::mutex interopNamespaceLock;
    std::atomic<CI_ServerQueue*> deliveryQueue;
    std::atomic<CI_ServerQueue*> processQueue;
    std::vector<CI_ServerQueue*> closedQueues;
    std::mutex closedQueuesLock;
    std::atomic<bool> indicationsEnabled;
    std::mutex subscriptionMutex;
    WXNString advertisedHost;
    mutable std::mutex advertisedHostLock;
    std::shared_ptr<RetrySchedule> retries;
    // The deliveries one line holds in memory: the configured queue size, of
    // which the delivery queue's share holds the lines' runners; 0 for no
    // bound.
    size_t lineBound = 0;
    // The raised indications held in memory before matching: the
    // processing queue's share of the queue size; 0 for no bound.
    size_t intakeBound = 0;
    // The processing pool's threads, each a puller at most.
    size_t pullersMax = 1;

    static std::map<WXNString, std::shared_ptr<PersistentConnection> > _persistentConnectionsMap;
    static WXNCriticalSection _persistentConnectionMapLock;
};

}  // namespace qumo

#endif
