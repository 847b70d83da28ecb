// CWexaClientIndicationManager: the process-wide client indication
// manager behind getClientIndicationManager. It keeps the registrations,
// keyed by the instance name's text (or the class name when class-based);
// delivering client indications is not its business yet.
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

    bool subscribe(WXNSmrPtr<IWexaInstanceName> instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                   IWexaIndication::IndicationType type, WXNSmrPtr<IWexaSubscriptionFilter> filter,
                   bool isClassBased) override;
    bool unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                     WXNSmrPtr<IWexaSubscriber> subscriber, IWexaIndication::IndicationType type,
                     WXNSmrPtr<IWexaSubscriptionFilter> filter, bool isClassBased) override;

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
