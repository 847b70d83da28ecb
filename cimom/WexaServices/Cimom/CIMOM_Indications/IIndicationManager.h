// IIndicationManager: the legacy indication manager as the server, the
// provider context, the operation handler context, the connection monitor
// and the notifier see it: the subscriber registry, the subscriptions in
// their instance and value forms, the notification channels, the routing of
// legacy indications and the status page. One per server (absent unless
// "EnableLegacyIndicationManager" is set), shared through WXNSmrPtr; every
// operation may be called from any thread.
#ifndef IINDICATION_MANAGER_H
#define IINDICATION_MANAGER_H

#include <ostream>

#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "CSubscriberNetworkConnection.h"
#include "ISubscriberManager.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CIndicationNotifier;

class IIndicationManager : public ISubscriberManager, public IWexaSubscriber {
public:
    ~IIndicationManager() override {}

    // informMonitor: wake the connection monitor; cleanupDeleted: withdraw
    // the provider observers of removed subscribers before returning.
    void removeSubscriber(CSubscriberID const& subscriberID, bool informMonitor,
                          bool cleanupDeleted) override = 0;
    // Drops the notification-channel subscribers without a sign of life for
    // 18000 seconds.
    void checkSubscriberStatus() override = 0;
    // A snapshot of the subscribers; null when there are none.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriber> > > getCurrentSubscribers() override = 0;

    // Instance form: indications of the types of the mask about one
    // instance (or every instance of its class when classBased), narrowed
    // to the filter's properties (null: all).
    virtual bool subscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                           WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNSmrPtr<IWexaSubscriptionFilter> filter,
                           IWexaIndication::IndicationType indicationType,
                           WXNString const& localHostName, WXNString const& localPortNumber,
                           bool const& classBased) = 0;
    // False when the subscriber had no subscription under the key.
    virtual bool unsubscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                             WXNSmrPtr<IWexaInstanceName> instanceName,
                             WXNSmrPtr<IWexaSubscriptionFilter> filter,
                             IWexaIndication::IndicationType indicationType,
                             bool const& classBased) = 0;
    // Value form: a source (reference or class name; null: every class)
    // and, for association kinds, the two ends.
    virtual bool subscribe(WXNSmrPtr<CSubscriberID> subscriberID, WXNSmrPtr<IWexaValue>& source,
                           WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right,
                           IWexaIndication::IndicationType indicationType,
                           WXNString const& localHostName, WXNString const& localPortNumber) = 0;
    virtual bool unsubscribe(WXNSmrPtr<CSubscriberID> subscriberID, WXNSmrPtr<IWexaValue>& source,
                             WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right,
                             IWexaIndication::IndicationType indicationType) = 0;
    // Makes the client's open connection its notification channel and
    // writes the rest of the response, the server's session number.
    virtual void registerNotificationChannel(WXNSmrPtr<CSubscriberID> subscriberID,
                                             WXNString const& localHostName,
                                             WXNString const& localPortNumber,
                                             WXNSmrPtr<CSubscriberNetworkConnection> connection,
                                             int unused) = 0;
    virtual void heartBeat(WXNSmrPtr<CSubscriberID>& subscriberID) = 0;
    // The indication sink of providers: queues the indication on the
    // subscribers that want it.
    bool notify(WXNSmrPtr<IWexaIndication> indication) override = 0;
    // False when the subscriber could not be kept.
    virtual bool addSubscriber(WXNSmrPtr<CSubscriber> subscriber) = 0;
    virtual void removeAllSubscribers(bool informMonitor, bool cleanupDeleted) = 0;
    // exactMatch: same session too; otherwise host and port only.
    virtual const WXNSmrPtr<CSubscriber> findSubscriber(CSubscriberID const& subscriberID,
                                                        bool exactMatch) const = 0;
    // The subscription tables as HTML.
    virtual void dump(std::ostream& ostr) = 0;
    virtual WXNSmrPtr<IWexaSubscriber> getSmartSubscriber() = 0;
    virtual void enableIndications() = 0;
    virtual void disableIndications() = 0;
    virtual bool getIndicationsEnabled() const = 0;
    virtual WXNSmrPtr<CIndicationNotifier> getIndicationNotifier() const = 0;

protected:
    IIndicationManager() {}

private:
    IIndicationManager(const IIndicationManager&) = delete;
    IIndicationManager& operator=(const IIndicationManager&) = delete;
};

#endif
