// CIndicationManager: the legacy indication manager. Subscribers register
// with it and subscribe to indications about instances (a table keyed by
// instance path text or class name) or about classes and associations (the
// legacy class tree); it asks the providers of what is watched to report
// changes to its own sink, routes what they report onto the subscribers'
// queues, which its notifier thread delivers, and drops subscribers that
// went away. Removed subscribers are withdrawn from the providers in a
// second step, outside every lock.
//
// Created by the server object when "EnableLegacyIndicationManager" is
// set, then started, which starts the connection monitor and the notifier;
// it stops both before it goes. Every operation may be called from any
// thread. Lock order: _indicationManagerLock, then the class manager's
// lock; no provider is called while either is held.
#ifndef CINDICATION_MANAGER_H
#define CINDICATION_MANAGER_H

#include <atomic>
#include <vector>

#include "CLegacySubscriber.h"
#include "CSubscriberList.h"
#include "CSubscriberNetworkConnectionMonitor.h"
#include "CSubscriberTableEntry.h"
#include "IIndicationManager.h"
#include "WXNReaderWriterLock.h"
#include "WXNScalarTypes.h"
#include "WXNValMap.h"

class CCIMOMDeletedFilterRecord;

namespace qumo {
class IProvider;
class IQumoServer;
}

class CIndicationManager : public IIndicationManager {
public:
    typedef WXNValSlist<WXNSmrPtr<CSubscriber> > SubscriberList;
    typedef CLegacySubscriber::Token Token;

    // One removed subscriber and the table entries whose provider
    // observers are still to be withdrawn.
    class CDeletedSubscriberRecord {
    public:
        explicit CDeletedSubscriberRecord(WXNSmrPtr<CSubscriber> subscriber);
        WXNSmrPtr<CSubscriber> getSubscriber() const { return _subscriber; }
        // A new list for the path holding the one removed entry.
        void addTableEntry(WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNSmrPtr<CSubscriberTableEntry> entry);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriberList> > > getSubscriberList() const
        {
            return _subscriberInstanceNameList;
        }

    private:
        WXNSmrPtr<CSubscriber> _subscriber;
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriberList> > > _subscriberInstanceNameList;
    };

    typedef WXNValSlist<WXNSmrPtr<CDeletedSubscriberRecord> > DeletedSubscriberList;
    typedef WXNValSlist<WXNSmrPtr<CCIMOMDeletedFilterRecord> > DeletedFilterList;

    explicit CIndicationManager(qumo::IQumoServer& server);
    ~CIndicationManager() override;

    // Starts the connection monitor and the notifier, whose threads call
    // this object's virtual operations at once: so the owner calls it once
    // the object is built whole, before sharing it. Throws, with neither
    // thread left, when one cannot be started.
    void start();
    // Stops both threads and waits for them; later calls do nothing. A
    // subclass that overrides what they call stops them in its destructor.
    void stop();

    // Has no effect.
    void initialize(WXNSmrPtr<CIndicationManager> self);

    void removeSubscriber(CSubscriberID const& subscriberID, bool informMonitor,
                          bool cleanupDeleted) override;
    void checkSubscriberStatus() override;
    WXNSmrPtr<SubscriberList> getCurrentSubscribers() override;
    bool subscribe(WXNSmrPtr<CSubscriberID> subscriberID, WXNSmrPtr<IWexaInstanceName> instanceName,
                   WXNSmrPtr<IWexaSubscriptionFilter> filter,
                   IWexaIndication::IndicationType indicationType, WXNString const& localHostName,
                   WXNString const& localPortNumber, bool const& classBased) override;
    bool unsubscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                     WXNSmrPtr<IWexaInstanceName> instanceName,
                     WXNSmrPtr<IWexaSubscriptionFilter> filter,
                     IWexaIndication::IndicationType indicationType,
                     bool const& classBased) override;
    bool subscribe(WXNSmrPtr<CSubscriberID> subscriberID, WXNSmrPtr<IWexaValue>& source,
                   WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right,
                   IWexaIndication::IndicationType indicationType, WXNString const& localHostName,
                   WXNString const& localPortNumber) override;
    bool unsubscribe(WXNSmrPtr<CSubscriberID> subscriberID, WXNSmrPtr<IWexaValue>& source,
                     WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right,
                     IWexaIndication::IndicationType indicationType) override;
    void registerNotificationChannel(WXNSmrPtr<CSubscriberID> subscriberID,
                                     WXNString const& localHostName,
                                     WXNString const& localPortNumber,
                                     WXNSmrPtr<CSubscriberNetworkConnection> connection,
                                     int unused) override;
    void heartBeat(WXNSmrPtr<CSubscriberID>& subscriberID) override;
    bool notify(WXNSmrPtr<IWexaIndication> indication) override;
    bool addSubscriber(WXNSmrPtr<CSubscriber> subscriber) override;
    void removeAllSubscribers(bool informMonitor, bool cleanupDeleted) override;
    const WXNSmrPtr<CSubscriber> findSubscriber(CSubscriberID const& subscriberID,
                                                bool exactMatch) const override;
    void dump(std::ostream& ostr) override;
    WXNSmrPtr<IWexaSubscriber> getSmartSubscriber() override;
    void enableIndications() override;
    void disableIndications() override;
    bool getIndicationsEnabled() const override;
    WXNSmrPtr<CIndicationNotifier> getIndicationNotifier() const override;

    // Never used by the server; kept for providers that want an instance.
    WXNSmrPtr<IWexaObject> _getInstanceFromProvider(WXNString const& nameSpace,
                                                    WXNSmrPtr<IWexaInstanceName> instanceName);
    WXNSmrPtr<IWexaObject> _getInstanceFromProvider(WXNSmrPtr<IWexaInstanceName> instanceName);

protected:
    void _deleteSubscriber(WXNSmrPtr<CSubscriber> subscriber);
    void _addDeletedSubscriber(WXNSmrPtr<CDeletedSubscriberRecord> record);
    void _addDeletedFilters(WXNSmrPtr<DeletedFilterList> records);
    void _getDeletedSubscribersList(WXNSmrPtr<DeletedSubscriberList>& subscribers,
                                    WXNSmrPtr<DeletedFilterList>& filters);
    void _cleanupDeletedSubscribers();

    bool _subscribeUnSubscribe(WXNSmrPtr<CSubscriber> subscriber, WXNSmrPtr<IWexaValue>& source,
                               WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right,
                               IWexaIndication::IndicationType indicationType, bool subscribing);
    // The observers of the providers of the path, asked with the token of
    // the subscriber they act for.
    void _subscribeToProvider(WXNSmrPtr<IWexaInstanceName> instanceName,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter, bool classBased,
                              const Token& token);
    void _unsubscribeFromProvider(WXNSmrPtr<IWexaInstanceName> instanceName,
                                  IWexaIndication::IndicationType indicationType,
                                  WXNSmrPtr<IWexaSubscriptionFilter> filter, bool classBased,
                                  const Token& token);
    void _subscribeToProvider(WXNSmrPtr<IWexaValue>& source, WXNSmrPtr<IWexaValue>& left,
                              WXNSmrPtr<IWexaValue>& right,
                              IWexaIndication::IndicationType indicationType, const Token& token);
    void _unsubscribeFromProvider(WXNSmrPtr<IWexaValue>& source, WXNSmrPtr<IWexaValue>& left,
                                  WXNSmrPtr<IWexaValue>& right,
                                  IWexaIndication::IndicationType indicationType,
                                  const Token& token);
    void _deleteSubscriberFromProviders(WXNSmrPtr<CDeletedSubscriberRecord> record);
    void _deleteFilterFromProviders(WXNSmrPtr<CCIMOMDeletedFilterRecord> record);
    [[noreturn]] void _throwClassNotFoundException(WXNSmrPtr<IWexaValue> value);

    // The loaded providers of the path's class, in registration order;
    // tests put their own in.
    virtual std::vector<qumo::IProvider*> _providersOf(const WXNSmrPtr<IWexaInstanceName>& instanceName);

    // The pending lists, for tests; null until the first record.
    size_t _pendingDeletedSubscribers();
    size_t _pendingDeletedFilters();

private:
    CIndicationManager(const CIndicationManager&) = delete;
    CIndicationManager& operator=(const CIndicationManager&) = delete;

    // Walks the providers of the path for one observer call.
    void _callProviders(bool registering, WXNSmrPtr<IWexaInstanceName> instanceName,
                        IWexaIndication::IndicationType indicationType,
                        WXNSmrPtr<IWexaSubscriptionFilter> filter, bool classBased,
                        const Token& token);
    void _valueFormProviders(bool registering, WXNSmrPtr<IWexaValue>& source,
                             WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right,
                             IWexaIndication::IndicationType indicationType, const Token& token);
    // The subscriber under the identity, created (with the caller as owner)
    // when there is none; throws when another caller owns it. Write lock held.
    WXNSmrPtr<CSubscriber> _subscriberFor(const WXNSmrPtr<CSubscriberID>& subscriberID,
                                          const WXNString& localHostName,
                                          const WXNString& localPortNumber, const Token& caller);
    // Wakes the monitor after the subscribers changed; false when it could
    // not be told (a manager not started yet loads them once started).
    bool _subscribersChanged();
    // Refuses a caller that does not own the subscriber.
    static void _checkOwner(const CSubscriber& subscriber, const Token& caller, const char* where);

    qumo::IQumoServer& _qumoServer;
    int32_t _transactionTimeout;
    WXNValMap<WXNString, WXNSmrPtr<CSubscriberList> > _subscriberTable;
    WXNuint32 _serverSessionID;
    SubscriberList _subscribers;
    WXNSmrPtr<ISubscriberManager> _smartThis;
    WXNSmrPtr<CSubscriberNetworkConnectionMonitor> _connectionMonitor;
    WXNSmrPtr<CIndicationNotifier> _indicationNotifer;
    WXNSmrPtr<IWexaSubscriber> _iWexaSubscriberPtr;
    mutable WXNReaderWriterLock _indicationManagerLock;
    int _sendTimeout;
    std::atomic<bool> _indicationsEnabled;
    WXNSmrPtr<DeletedSubscriberList> _deletedSubscribersList;
    WXNSmrPtr<DeletedFilterList> _deletedFiltersList;
};

#endif
