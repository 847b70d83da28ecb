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
// A listener gets its indications in the order they were handed to
// deliverIndication, each once: every indication takes a turn there, the
// matches of a pass go to their destinations' lines in turn order, and one
// worker at a time runs a line. A line holds up to "DeliveryQueueSize"
// deliveries in memory; what comes to a full line waits in the indication
// store on disk, in order, up to "DeliveryStoreMaxSize" megabytes, and the
// line takes it back as it empties. A full line is no failure: only a
// delivery that fails (refused, timed out, unreachable) meets the retry rules
// and its subscription's OnFatalErrorPolicy, and a listener that is slow or
// stops answering holds back only itself. What the store cannot take is
// logged with its counts. At stop what waits in memory goes to the store,
// ahead of what waits there, and the next start delivers it.
//
// Thread-safety: deliverIndication is called from any provider thread;
// subscribe and unsubscribe are serialised by subscriptionMutex; the
// persistent-connection table has its own lock, never held while writing on
// a connection nor together with subscriptionMutex. No lock of the manager
// is held while pushing onto a queue.
#ifndef QUMO_SMIS_INDICATION_MANAGER_H
#define QUMO_SMIS_INDICATION_MANAGER_H

#include <atomic>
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
    virtual void enableIndications() { enableIndicationsImpl(); }
    virtual void disableIndications() { indicationsEnabled = false; }
    virtual bool getIndicationsEnabled() const { return indicationsEnabled; }

    // An indication queued for matching, with its turn.
    struct Turn {
        WXNString originatingNamespace;
        WXNSmrPtr<IWexaObject> indication;
        uint64_t turn;
    };

    // Closes both pools: queued work still runs, further pushes fail.
    void stop();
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

    // Normalisation and slicing; neither changes the indication given.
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
    // running, waits for a retry or waits in the store: then in turn,
    // after what waits.
    void deliver(WXNSmrPtr<DeliveryInfo> info);
    // One pass in a turn of its own; its deliveries go to their lines.
    void processIndication(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication);
    void matchIndication(const WXNString& originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                         std::vector<WXNSmrPtr<DeliveryInfo> >& matched);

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
    void processTurn(Turn turn);
    uint64_t takeTurn();
    // Every turn taken is released once, with what its pass matched.
    void releaseTurn(uint64_t turn, std::vector<WXNSmrPtr<DeliveryInfo> > deliveries);
    void startLines(const std::vector<WXNString>& keys);
    // The deliveries of one pass to one line that go to the store.
    typedef std::vector<std::pair<WXNString, std::vector<WXNSmrPtr<DeliveryInfo> > > > ToStore;
    void storeDeliveries(const ToStore& batches);
    // In memory, or for the store; the lines to start. Under the lines' lock.
    void place(const WXNString& key, const std::vector<WXNSmrPtr<DeliveryInfo> >& deliveries,
               std::vector<WXNString>& toRun, ToStore& toStore);
    // The store, opened once, with the lines an earlier run left in it.
    IndicationStore* openStore();
    // Starts the lines that wait in the store only.
    void restoreLines();
    // Delivers what waits in the line, taking back what waits for it in
    // the store, until it is empty or waits for a retry.
    void runLine(WXNString destinationKey);
    // Up to count of what waits for the line in the store, in order; the
    // deliveries an earlier run left go only to subscriptions that exist.
    // used: how many the store gave up, read or not (fewer than count when
    // a file cannot be read now).
    std::vector<WXNSmrPtr<DeliveryInfo> > takeStored(const WXNString& key, size_t count,
                                                     size_t restored, size_t& used);
    // The subscriptions that exist, read once.
    void readExisting();
    void runRetryTimer();
    // At stop, deliveries kept ahead of what waits for the line in the
    // store; the text to log when they are not, else null. Under the
    // persisting lock.
    WXNString keepAhead(const WXNString& key, const std::vector<WXNSmrPtr<DeliveryInfo> >& deliveries);
    // At stop: the timer ends; with a store what waits in memory goes
    // there, ahead of what waits there, else the lines a worker holds run
    // out and the others end.
    void stopRetryTimer();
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
    std::atomic<uint64_t> indicationIDCounter;
    WXNString advertisedHost;
    mutable std::mutex advertisedHostLock;
    std::shared_ptr<RetrySchedule> retries;
    // The deliveries one line holds in memory: the configured queue size, of
    // which the delivery queue's share holds the lines' runners; 0 for no
    // bound.
    size_t lineBound = 0;

    static std::map<WXNString, std::shared_ptr<PersistentConnection> > _persistentConnectionsMap;
    static WXNCriticalSection _persistentConnectionMapLock;
};

}  // namespace qumo

#endif
