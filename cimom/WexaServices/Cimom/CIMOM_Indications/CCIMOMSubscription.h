// CCIMOMSubscription: the subscription table of one node of the legacy
// class tree: a class-level filter list, made with the table and never
// replaced, and one filter list per subscribed instance, keyed by the
// instance's class name, ":" and its key string (case-sensitive).
//
// No lock of its own. Callers hold the class manager's write lock for
// every operation, notify included: notifying a destruction drops the
// destroyed instance's entry.
#ifndef CCIMOM_SUBSCRIPTION_H
#define CCIMOM_SUBSCRIPTION_H

#include <stdint.h>

#include "CCIMOMDeletedFilterRecord.h"
#include "CCIMOMIndicationFilter.h"
#include "CCIMOMIndicationFilterList.h"
#include "CSubscriber.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class CCIMOMSubscription {
public:
    typedef WXNValMap<WXNString, WXNSmrPtr<CCIMOMIndicationFilterList> > InstanceMap;

    // bucketCount: of the instance table.
    explicit CCIMOMSubscription(uint32_t bucketCount);

    WXNSmrPtr<CCIMOMIndicationFilterList>& getClassMapList()
    {
        return _classFilterSubscriberMapList;
    }
    WXNSmrPtr<InstanceMap>& getInstanceMapList() { return _instanceFilterSubscriberMapList; }

    // instance: a reference value naming the instance; anything else, or
    // null, subscribes at class level.
    void subscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter, WXNSmrPtr<CSubscriber> subscriber,
                   WXNSmrPtr<IWexaValue> instance);
    // Whether a subscription was counted down.
    bool unsubscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter, WXNSmrPtr<CSubscriber> subscriber,
                     WXNSmrPtr<IWexaValue> instance);
    // Class level first, then the instance entries of the indication's
    // object (association: of the two referenced instances). Outside the
    // association case a destruction drops the instance's entry after it
    // was notified.
    void notify(const WXNSmrPtr<IWexaIndication>& indication, bool isAssociation);
    // deletedFilters must not be null; emptied maps are appended to it.
    void removeSubscriber(const CSubscriberID& subscriberID,
                          WXNSmrPtr<CCIMOMDeletedFilterRecord::List>& deletedFilters);

    // The instance table's key of an instance name.
    static WXNString instanceKey(const WXNSmrPtr<IWexaInstanceName>& instanceName);

private:
    CCIMOMSubscription(const CCIMOMSubscription&) = delete;
    CCIMOMSubscription& operator=(const CCIMOMSubscription&) = delete;

    void _notifyInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                         const WXNSmrPtr<IWexaIndication>& indication, bool dropAfterwards);

    WXNSmrPtr<CCIMOMIndicationFilterList> _classFilterSubscriberMapList;
    WXNSmrPtr<InstanceMap> _instanceFilterSubscriberMapList;
};

#endif
