// CWexaClientIndicationManager: the process-wide client indication
// manager behind getClientIndicationManager. It keeps the registrations,
// keyed by the instance name's text (or the class name when class-based),
// and hands posted indications to the matching subscribers. It runs no
// listener of its own, so it has no session and no indication port (0).
//
// Thread-safe: every operation holds the manager's mutex.
#ifndef CWEXA_CLIENT_INDICATION_MANAGER_H
#define CWEXA_CLIENT_INDICATION_MANAGER_H

#include <mutex>
#include <vector>

#include "IWexaClientIndicationManager.h"

class CWexaClientIndicationManager : public IWexaClientIndicationManager {
public:
    CWexaClientIndicationManager();
    ~CWexaClientIndicationManager() override;

    bool initialize(qumo::IQumoServer& server) override;
    // Drops every registration.
    bool deinitialize() override;
    bool subscribe(WXNSmrPtr<IWexaInstanceName> instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                   IWexaIndication::IndicationType type, WXNSmrPtr<IWexaSubscriptionFilter> filter,
                   bool isClassBased) override;
    bool unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                     WXNSmrPtr<IWexaSubscriber> subscriber, IWexaIndication::IndicationType type,
                     WXNSmrPtr<IWexaSubscriptionFilter> filter, bool isClassBased) override;
    WXNuint32 getSessionID() override;
    // Subscribers registered for the indication's object (by instance name,
    // by class, or for every object) with the indication's type among their
    // types are notified, outside the manager's lock.
    void postIndication(WXNSmrPtr<IWexaIndication> indication) override;
    // One line per registration.
    void dump(std::ostream& os) override;
    int getIndicationServerPort() override;

    // Registrations of this subscriber under the name's key, for any type.
    size_t countSubscriptions(WXNSmrPtr<IWexaInstanceName> instanceName,
                              WXNSmrPtr<IWexaSubscriber> subscriber, bool isClassBased) const;

private:
    CWexaClientIndicationManager(const CWexaClientIndicationManager&);
    CWexaClientIndicationManager& operator=(const CWexaClientIndicationManager&);

    struct Registration {
        WXNString key;
        bool isClassBased;
        WXNSmrPtr<IWexaSubscriber> subscriber;
        IWexaIndication::IndicationType type;
        WXNSmrPtr<IWexaSubscriptionFilter> filter;
    };

    static WXNString _keyOf(const WXNSmrPtr<IWexaInstanceName>& instanceName, bool isClassBased);

    mutable std::mutex _lock;
    std::vector<Registration> _registrations;
};

#endif
