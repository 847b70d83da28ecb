// The plug-in's indication manager: SMI-S subscriptions on the bridged
// classes mirrored as object-layer filter, listener destination and
// subscription, and the way back: object-layer indications that reach the
// listener are converted and handed to the server. One per plug-in, held by
// the container and by every listener destination it made.
//
// The sender (an array's job, a host's batch) only has its indications for
// the server admitted and put in line; the manager's own hand-off threads
// convert them and hand them on in the order received, so that a server
// queue that is full holds back those threads, not the sender. What is
// raised together (receiveAll) stays together: one entry of the line, one
// hand-off (IProviderContext::deliverIndications). Observers of legacy
// records are notified in the sender's thread.
//
// While indications are disabled nothing is handed on, and what arrives is
// counted: one line names how many at the next enable and at shutdown. A
// sender that follows its indications (api::ind::HandOff) has its share
// kept with them in line until the server holds them; it is told to retry
// them later when they were not handed on (disabled, a failed hand-off,
// behind an earlier batch of its line that was not), and each indication
// dropped because it could not be converted.
#ifndef TIRSA_PROVIDER_MANAGER_INDICATION_H
#define TIRSA_PROVIDER_MANAGER_INDICATION_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CI_JoinableThread.h"
#include "IWexaIndication.h"
#include "IWexaSubscriber.h"
#include "RaisedIndication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"

class IWexaInstanceName;
class IWexaObject;
class IWexaSubscriptionFilter;
class IWexaValue;
class IQueryStatement;

namespace qumo {
class IProviderContext;
}

namespace com::vantor::pelk::tirsa::api {
class CIM_IndicationSubscription;
}

namespace qumo::provider::tirsa::manager {

class Indication : public com::vantor::pelk::tirsa::api::ind::IndicationReceiver {
public:
    enum Source { Provider = 0, Client = 1 };

    // One mirrored subscription.
    class Subscription : public virtual com::vantor::pelk::bexl::mem::RefCntObject {
    public:
        typedef std::vector<WXNSmrPtr<IWexaSubscriber> > Subscribers;

        Subscription(const com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::CIM_IndicationSubscription>&
                         subscription,
                     Source source);
        ~Subscription() override;

        Subscription& operator+=(const WXNSmrPtr<IWexaSubscriber>& subscriber);
        const Subscribers& getSubscribers() const { return n_subscribers; }
        Subscribers& getSubscribers() { return n_subscribers; }
        Source getSource() const { return source; }

        com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::CIM_IndicationSubscription> f_subscription;
        std::string f_subscriptionNameIn;
        std::string f_subscriptionNameOut;
        // The server subscription's full path; empty when it names no filter.
        std::string f_destination;

    private:
        Subscribers n_subscribers;
        Source source;
    };
    typedef com::vantor::pelk::bexl::mem::RcoRef<Subscription> SubscriptionRef;
    typedef std::map<std::string, SubscriptionRef, com::vantor::pelk::bexl::type::StringLessIgnoreCase> Map;

    static const char* const queryLanguageDefault;  // "DMTF:CQL"

    // Both are the container's, which outlives the manager.
    Indication(com::vantor::pelk::tirsa::api::SessionRef& f_session,
               WXNSmrPtr<qumo::IProviderContext>& n_indicationManager);
    ~Indication() override;

    // CIM status codes. A disable hands on what was received before it and
    // keeps the mirrored subscriptions, so that what still arrives is
    // counted; an enable delivers again through them.
    int enable(bool flag);
    // Disables and forgets every mirrored subscription, whatever the state.
    // Their listener destinations hold the manager, so the plug-in calls
    // this before it lets go. What was received before is handed on first;
    // later indications are handed on in the receiving thread.
    void shutdown();
    // Waits until every indication received so far has been handed on.
    void flush();
    int subscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                  const WXNSmrPtr<IQueryStatement>& query);
    int unsubscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                    const WXNSmrPtr<IQueryStatement>& query);

    // Legacy observers: each (indication type, filter list) pair is one
    // synthesized subscription whose record holds the observers. Failures
    // are raised with scope Internal.
    WXNSmrPtr<IWexaValue> subscribe(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                    const WXNSmrPtr<IWexaSubscriber>& subscriber,
                                    IWexaIndication::IndicationType indicationType,
                                    const WXNSmrPtr<IWexaSubscriptionFilter>& filter);
    WXNSmrPtr<IWexaValue> unsubscribe(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                      const WXNSmrPtr<IWexaSubscriber>& subscriber,
                                      IWexaIndication::IndicationType indicationType,
                                      const WXNSmrPtr<IWexaSubscriptionFilter>& filter);

    // The synthesized subscription name of a legacy (type, filter) pair;
    // fills the query language and the query. Raises family 4 for a type
    // or a filter list it cannot map.
    WXNSmrPtr<IWexaInstanceName> getInstanceName(IWexaIndication::IndicationType indicationType,
                                                 const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                                                 WXNString& queryLanguage, WXNString& query) const;

    // The caller holds sync for these two.
    SubscriptionRef subscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                              const WXNString& queryLanguage, const WXNString& query,
                              const std::string& nameIn, Source source);
    SubscriptionRef getSubscription(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                                    std::string& nameIn);

    using com::vantor::pelk::tirsa::api::ind::IndicationReceiver::receive;
    void receive(const com::vantor::pelk::tirsa::api::ConstInstanceRef& indication,
                 const com::vantor::pelk::tirsa::api::InstanceRef& subscription) override;
    void receiveAll(const com::vantor::pelk::tirsa::api::ind::ConstInstanceVector& indications,
                    const com::vantor::pelk::tirsa::api::InstanceRef& subscription) override;
    void receiveAll(const com::vantor::pelk::tirsa::api::ind::ConstInstanceVector& indications,
                    const com::vantor::pelk::tirsa::api::InstanceRef& subscription,
                    const com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::HandOff>& handOff)
        override;

    // The namespace an indication of a class in classNamespace is delivered
    // in, given the session's namespaces: the object layer's internal
    // namespace gives way to one the session serves.
    static std::string originatingNamespace(const std::string& classNamespace,
                                            const std::vector<std::string>& sessionNamespaces);

    // Read-only views for tests and diagnostics, taken under sync.
    uint16_t state() const;
    std::vector<std::string> namesIn() const;
    std::vector<std::string> namesOut() const;
    std::vector<std::string> historyKeys() const;

private:
    Indication(const Indication&) = delete;
    Indication& operator=(const Indication&) = delete;

    void setState(Subscription& record, uint16_t state);
    // Every record disabled, both maps emptied; the caller holds sync.
    void forget();
    // The caller holds sync for these. Whether what comes through the
    // subscription is taken now (count coming: those the manager disabled
    // are counted), and its record, if any.
    bool admitting(const com::vantor::pelk::tirsa::api::Instance& subscription, size_t count,
                   SubscriptionRef& record);
    // True when the indication is to be passed on through the record (a
    // repeat to its destination is not); updates the history.
    bool admit(const com::vantor::pelk::tirsa::api::Instance& indication, const SubscriptionRef& record);
    // The indications not delivered while disabled, told once; the caller
    // holds sync.
    void reportDropped();
    // Admitted indications for the server, raised together.
    typedef com::vantor::pelk::tirsa::api::ind::ConstInstanceVector Received;
    typedef com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::HandOff> HandOffRef;
    // One entry of the line: a batch, with its sender's share (may be null).
    struct Batch {
        Received indications;
        HandOffRef handOff;
    };
    // Converted and handed to the server in one call; those that could not
    // be converted are left out, each told to the share as dropped. A
    // failure, or a share behind a refusal, has them retried.
    void handOn(const Batch& batch);
    qumo::RaisedIndications convert(const Received& received, const HandOffRef& handOff);
    void deliver(const qumo::RaisedIndications& converted, const HandOffRef& handOff);
    // Converts an admitted indication of a legacy record and hands it to
    // the record's observers.
    void notify(const com::vantor::pelk::tirsa::api::ConstInstanceRef& indication,
                const com::vantor::pelk::tirsa::api::InstanceRef& subscription, const SubscriptionRef& record);
    // A hand-off thread: takes from the line, converts beside the others,
    // and hands on in the order taken, until stopped and the line empty.
    void handOff();
    void stopHandOff();
    // Hands a converted indication of a legacy record to its observers.
    void notifySubscribers(const com::vantor::pelk::tirsa::api::Instance& indication,
                           const com::vantor::pelk::tirsa::api::Instance& subscription,
                           const SubscriptionRef& record, const WXNSmrPtr<IWexaObject>& converted);

    com::vantor::pelk::tirsa::api::SessionRef& f_session;
    WXNSmrPtr<qumo::IProviderContext>& n_indicationManager;
    mutable com::vantor::pelk::bexl::mt::CriticalSection sync;
    std::set<std::string> history;
    std::deque<std::string> historyQueue;
    uint32_t historyMax;
    uint16_t f_stateCurrent;
    // Arrived while disabled and not yet told.
    uint64_t droppedWhileDisabled = 0;
    Map f_subscriptionsIn;
    Map f_subscriptionsOut;

    // The line of admitted indications, by batch, and how many it holds;
    // never held together with sync.
    std::mutex lineLock;
    std::condition_variable lineWake;
    std::condition_variable lineDone;
    std::deque<Batch> line;
    size_t lineCount = 0;
    // The indications the line holds at most (a larger batch waits for an
    // empty line), and the threads that convert them.
    static const size_t lineMax = 256;
    static const size_t handOffMax = 4;
    // Taken from the line and not yet handed on; the ticket of the next
    // taken and of the next to hand on.
    size_t handing = 0;
    uint64_t nextTicket = 0;
    uint64_t handedTicket = 0;
    std::condition_variable handedOn;
    bool lineStopped = false;
    std::vector<CI_JoinableThread> handOffThreads;
};

typedef com::vantor::pelk::bexl::mem::RcoRef<Indication> IndicationRef;

}  // namespace qumo::provider::tirsa::manager

#endif
