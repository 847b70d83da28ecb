// qumo::isubp::IndicationSubscriptionProvider: the provider plug-in through
// which clients manage indication delivery in "interop": indication
// filters, CIM-XML listener destinations, subscriptions, filter
// collections with their memberships and filter collection subscriptions.
// It validates each new object, stores it with the repository provider,
// hands subscriptions to the SMI-S indication manager and, at
// post-start-up, publishes the indication service and restores what was
// stored.
//
// One per process, created once (thread-safe) by getInstance and kept
// until the process ends. Every client call runs in a provider
// transaction: reads share the provider lock, changes hold it alone. A
// request that a change sends back to the server runs in process on the
// same thread, and that thread is let in again without waiting for its
// own lock.
#ifndef QUMO_ISUBP_INDICATION_SUBSCRIPTION_PROVIDER_H
#define QUMO_ISUBP_INDICATION_SUBSCRIPTION_PROVIDER_H

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "Provider.h"
#include "WXNReaderWriterLock.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNdatetime.h"
#include "WexaBaseException.h"
#include "WexaTraceLog.h"

class WQumo_Repository;
class WexaTransactionInfo;

namespace qumo {
class ISMISSubscriptionManager;
namespace pf {
class Instance;
}

namespace isubp {

class ISubContext;

class IndicationSubscriptionProvider : public qumo::pf::Provider {
public:
    // A set of property or method names; its ordering ignores case.
    typedef WXNSmrPtr<std::set<WXNString> > NameSet;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > ValueList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;
    typedef WXNSmrPtr<qumo::pf::Instance> PFInstance;
    typedef WXNSmrPtr<qumo::security::ISecurityToken> SecurityToken;

    static IndicationSubscriptionProvider* getInstance();
    using qumo::pf::Provider::getInstance;
    ~IndicationSubscriptionProvider() override;

    // ---- transactions ---------------------------------------------------
    // The read lock for the names of readMethodSet, the write lock for any
    // other; the thread that holds the write lock is let in again with no
    // lock taken.
    WXNSmrPtr<IWexaTransaction> startTransaction(
        WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo) override;
    void endTransaction(WXNTransaction transaction) override;

    // ---- client operations ----------------------------------------------
    WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance,
                                   WXNTransaction transaction) override;
    void deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                        const WXNTransaction& transaction) override;
    void modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                        const PropertyList& propertyList,
                        const WXNTransaction& transaction) override;

    // ---- life cycle -----------------------------------------------------
    void startup() override;
    void postStartup() override;
    void shutdown() override;
    bool getVersion(WXNString& version) override;
    WXNString getProviderName() override;
    void logAuditInfo(const WXNValue& returnValue, const WXNTransaction& transaction,
                      const WXNInstanceName& instanceName, const WXNString& methodName) override;

    // ---- the provider's own virtual operations, in this order -----------
    // The creation dispatch; restore is true only when a stored object is
    // re-created at post-start-up (with a null transaction).
    virtual WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance,
                                           WXNTransaction transaction, bool restore);
    // The same for a restore whose object keeps its stored record as it is.
    WXNInstanceName createInstance(WXNString nameSpace, WXNObject instance, WXNTransaction transaction,
                                   bool restore, bool keepsStoredRecord);
    // Stores one object (added, or replacing the stored copy). A failure
    // throws status 1 or the repository's WexaBaseException.
    virtual void updateRepository(WXNSmrPtr<IWexaObject>& object);
    // Removes one object; one that was never stored counts as removed.
    virtual void deleteFromRepository(WXNSmrPtr<IWexaObject>& object);
    void keepUnrestored(const WXNSmrPtr<IWexaObject>& object);
    // Holds the provider alone, as a writing transaction does, while the
    // stored objects are made again.
    class RestoreLock {
    public:
        explicit RestoreLock(IndicationSubscriptionProvider& provider);
        ~RestoreLock();
        RestoreLock(const RestoreLock&) = delete;
        RestoreLock& operator=(const RestoreLock&) = delete;

    private:
        IndicationSubscriptionProvider& _provider;
    };
    // True when path named such an object, now removed from the repository.
    bool removeUnrestored(const WXNInstanceName& path);
    // Re-creates every stored object of the class.
    virtual void restoreFromRepository(WXNString className);
    // Finds the QUMO_Repository instance and binds the client; never throws.
    virtual bool getRepositoryProvider();

    // Waits while the provider starts, on any thread but the one starting
    // it; closeStart and openStart bracket the start.
    void waitUntilStarted();
    void closeStart();
    void openStart();

    // ---- system values --------------------------------------------------
    // Copies the server's system CreationClassName and Name into the
    // context, looking them up (object manager, hosted service, system)
    // until found; empty while they cannot be determined. When the server
    // refused the look-up, its refusal is returned (else null) so that the
    // caller can pass the cause on.
    std::shared_ptr<WexaBaseException> setSystemValues(ISubContext& context);

    // ---- creation routines (restore flag last) --------------------------
    PFInstance createFilterInstance(ISubContext& context, WXNSmrPtr<IWexaObject>& object,
                                    bool restore);
    PFInstance createDestinationInstance(ISubContext& context, WXNSmrPtr<IWexaObject>& object,
                                         bool restore);
    PFInstance createSubscriptionInstance(ISubContext& context, WXNSmrPtr<IWexaObject>& object,
                                          bool restore);
    PFInstance createFilterCollectionInstance(ISubContext& context,
                                              WXNSmrPtr<IWexaObject>& object, bool restore);
    PFInstance createMemberOfCollectionInstance(ISubContext& context,
                                                WXNSmrPtr<IWexaObject>& object, bool restore);
    PFInstance createFilterCollectionSubscriptionInstance(ISubContext& context,
                                                          WXNSmrPtr<IWexaObject>& object,
                                                          bool restore);

    // Checks the persistence, protocol and Destination rules of the rows
    // the set names (all rows for a null set) and copies them into the
    // context; refusals are status 4.
    void setDestinationProperties(ISubContext& context, const WXNSmrPtr<IWexaObject>& object,
                                  const NameSet& properties);
    // The same for the policy and state properties of a subscription.
    void setSubscriptionProperties(ISubContext& context, WXNSmrPtr<IWexaObject> object,
                                   NameSet properties);
    // SubscriptionInfo is a string exactly equal to subscriptionInfoPropName.
    bool isSubscriptionInternal(WXNSmrPtr<IWexaObject> subscription);

    // ---- post-start-up --------------------------------------------------
    // service: the indication service, the central instance of the DMTF
    // Indications profile; null when it could not be made.
    void registerIndicationSubProfile(
        const WXNSmrPtr<IWexaInstanceName>& service = WXNSmrPtr<IWexaInstanceName>());

    // ---- property sets, check and readers -------------------------------
    static NameSet buildSubscriptionPropertySet();
    static NameSet buildDestinationPropertySet();
    static NameSet buildFilterPropertySet();
    static NameSet buildFilterCollectionPropertySet();
    static NameSet buildMemberOfCollectionPropertySet();
    static NameSet buildReadMethodSet();

    // Refuses (status 4) the first property whose name is outside the set.
    void checkInstanceProperties(const WXNSmrPtr<IWexaObject>& object, const NameSet& allowed);
    // The text of the instance name a reference-valued property holds, or
    // empty.
    WXNString getInstanceNameFromProp(WXNSmrPtr<IWexaProperty> property);
    // Null for a null list; names differing only in case collapse.
    NameSet propertyListToSet(const PropertyList& propertyList);

    // The property's value, or the default when it is missing or null.
    WXNString getPropertyAsString(const WXNSmrPtr<IWexaObject>& object, const WXNString& name,
                                  const WXNString& defaultValue);
    unsigned short getPropertyAsUint16(const WXNSmrPtr<IWexaObject>& object,
                                       const WXNString& name, unsigned short defaultValue);
    unsigned long long getPropertyAsUint64(const WXNSmrPtr<IWexaObject>& object,
                                           const WXNString& name,
                                           unsigned long long defaultValue);
    bool getPropertyAsBoolean(const WXNSmrPtr<IWexaObject>& object, const WXNString& name,
                              bool defaultValue);
    WXNdatetime getPropertyAsDatetime(const WXNSmrPtr<IWexaObject>& object, const WXNString& name,
                                      const WXNdatetime& defaultValue);
    ValueList getPropertyAsArray(const WXNSmrPtr<IWexaObject>& object, const WXNString& name,
                                 ValueList defaultValue);

    // ---- statics, built when the library is loaded, in this order -------
    static const WXNString subscriptionInfoPropName;
    static const NameSet subscriptionPropertySet;
    static const NameSet destinationPropertySet;
    static const NameSet filterPropertySet;
    static const NameSet filterCollPropertySet;
    static const NameSet memberCollPropertySet;
    static const NameSet readMethodSet;
    static const WXNString NAMESPACE;

    // ---- creation dispatch, collections, modification, deletion and
    // ---- post-start-up helpers (declared here by their owner) ----------
    // The registered instance at the path; null for a null path.
    WXNSmrPtr<IWexaObject> registeredAt(const WXNSmrPtr<IWexaInstanceName>& path);
    // The CIM_IndicationFilter members of the collection at the path, by its
    // registered memberships, in the instance manager's order.
    ObjectList memberFiltersOf(const WXNSmrPtr<IWexaInstanceName>& collection);
    // Whether the transaction's caller may create or delete (operation) an
    // instance of the class that only the server and trusted callers may
    // change; settingApplies lets "AllowClientFilterCollection" decide too.
    bool callerMayChange(const WXNTransaction& transaction, const WXNString& className,
                         const char* operation, bool settingApplies);
    // Refuses (status 1, logged) the deletion of an object that instances of
    // resultClass still refer to.
    void refuseIfReferenced(const WXNString& nameSpace, const WXNInstanceName& path,
                            const char* resultClass);
    // Withdraws and deregisters the internal member subscriptions of a
    // filter collection subscription.
    void removeMemberSubscriptions(const PFInstance& collectionSubscription);

protected:
    // Tests derive to replace the requests to the server and the
    // repository; the provider itself is made only by getInstance.
    IndicationSubscriptionProvider();

    // Requests to the server itself, through its process-wide client: the
    // local server in process, on this thread. Errors are the client's.
    virtual ObjectList serverEnumerateInstances(const WXNString& nameSpace,
                                                const WXNString& className);
    virtual ObjectList serverAssociators(const WXNString& nameSpace,
                                         const WXNSmrPtr<IWexaInstanceName>& path,
                                         const WXNString& associationClass,
                                         const WXNString& resultClass);
    virtual ObjectList serverReferences(const WXNString& nameSpace,
                                        const WXNSmrPtr<IWexaInstanceName>& path,
                                        const WXNString& resultClass);

    // The repository client's calls (empty digest, null transaction); codes
    // and exceptions are the client's. repositoryBound is false until
    // getRepositoryProvider has bound a client.
    virtual bool repositoryBound() const;
    virtual WXNuint32 repositoryHasInstance(const WXNSmrPtr<IWexaInstanceName>& path,
                                            bool& found);
    virtual WXNuint32 repositoryAddInstance(const WXNSmrPtr<IWexaObject>& object);
    virtual WXNuint32 repositoryReplaceInstance(const WXNSmrPtr<IWexaObject>& object);
    virtual WXNuint32 repositoryRemoveInstance(const WXNSmrPtr<IWexaInstanceName>& path);
    virtual WXNuint32 repositoryGetInstances(const WXNString& nameSpace,
                                             const WXNString& className, ObjectList& objects);

    // The SMI-S indication manager of the server's provider context (the
    // interface's own accessor is protected); a missing context or manager
    // is a status-1 refusal. Tests derive to hand in their own.
    virtual WXNSmrPtr<qumo::ISMISSubscriptionManager> subscriptionManager();
    // The authenticated caller of the open write transaction, null on the
    // restore (the server's own call) and outside a transaction.
    SecurityToken callerToken(bool restore) const;

    // A reference to the last CIM_IndicationService the server lists in
    // "interop"; null when there is none.
    WXNSmrPtr<IWexaValue> findIndicationService();
    // PersistenceType 3 and isSessionBased true: tied to the client's
    // connection and not stored.
    bool isTransientSessionBased(const WXNSmrPtr<IWexaObject>& destination);

    // Throws qumo::pf::Exception("IndicationSubscriptionProvider", ...).
    [[noreturn]] static void refuse(const WXNString& message, int32_t status);
    // An assigned reference that names a class and its keys: a null or
    // empty one names nothing.
    static bool isPathReference(const WXNSmrPtr<IWexaValue>& value);
    // To the server log, verbosity high, elapsed time 0.
    static void log(WexaTraceLog::Severity severity, const WXNString& source,
                    const WXNString& text);

private:
    IndicationSubscriptionProvider(const IndicationSubscriptionProvider&) = delete;
    IndicationSubscriptionProvider& operator=(const IndicationSubscriptionProvider&) = delete;
    static void _createInstance();

    // Steps of the creation routines that several share.
    void takeSystemValues(ISubContext& context, const WXNSmrPtr<IWexaObject>& object,
                          bool restore);
    void associateWithService(const PFInstance& element, ISubContext& context,
                              const char* routine);
    void storeCreated(const PFInstance& created, const char* routine);

    static IndicationSubscriptionProvider* instance;
    static pthread_once_t once;

    WXNSmrPtr<WQumo_Repository> _repos;
    WXNSmrPtr<WXNReaderWriterLock> _lock;
    WXNString _systemCreationClassName;
    WXNString _systemName;
    // The thread holding the write lock (none when nobody writes) and the
    // record of its transaction.
    std::atomic<std::thread::id> _writer;
    // Stored objects the restore could not make again, by path text: kept
    // in the repository until a client deletes them.
    std::map<WXNString, WXNSmrPtr<IWexaObject> > _unrestored;
    std::mutex _unrestoredLock;
    WXNSmrPtr<WexaTransactionInfo> _writeRecord;
    // Closed from start-up until post-start-up has ended: the server takes
    // requests before its providers have started, and until then neither
    // the server's system nor the indication service can be found.
    std::mutex _startLock;
    std::condition_variable _started;
    bool _starting = false;
    std::thread::id _startingThread;
};

}  // namespace isubp
}  // namespace qumo

#endif
