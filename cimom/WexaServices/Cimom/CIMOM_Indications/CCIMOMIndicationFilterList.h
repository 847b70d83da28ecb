// CCIMOMIndicationFilterList: the subscriptions of one class (class level)
// or of one instance: one filter-subscriber map per distinct filter, in the
// order they were made. The instance name is null for a class-level list
// and for an instance list emptied by unsubscribe.
//
// No lock of its own: callers hold the class manager's write lock to
// change it and at least its read lock to notify.
#ifndef CCIMOM_INDICATION_FILTER_LIST_H
#define CCIMOM_INDICATION_FILTER_LIST_H

#include "CCIMOMDeletedFilterRecord.h"
#include "CCIMOMFilterSubscriberMap.h"
#include "CCIMOMIndicationFilter.h"
#include "CSubscriber.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class CCIMOMIndicationFilterList {
public:
    typedef WXNValSlist<WXNSmrPtr<CCIMOMFilterSubscriberMap> > MapList;

    CCIMOMIndicationFilterList();

    WXNSmrPtr<IWexaInstanceName>& getInstanceName() { return _instanceName; }
    WXNSmrPtr<MapList>& getFilterSubscriberMapList() { return _filterList; }

    // Adds the subscriber to the map of an equal filter, or makes a map.
    void subscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter, WXNSmrPtr<CSubscriber> subscriber,
                   WXNSmrPtr<IWexaInstanceName> instanceName);
    // Counts the subscriber down in the first map of an equal filter; a map
    // left without subscribers goes. isEmpty tells whether the list is
    // empty afterwards. False when no map has an equal filter or the
    // subscriber holds no record in it.
    bool unsubscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter, WXNSmrPtr<CSubscriber> subscriber,
                     bool& isEmpty);
    // Every map whose filter matches queues the indication.
    void notify(const WXNSmrPtr<IWexaIndication>& indication);
    // Drops the subscriber from every map; each map left without
    // subscribers goes and is appended to deletedFilters.
    void removeSubscriber(const CSubscriberID& subscriberID,
                          WXNSmrPtr<CCIMOMDeletedFilterRecord::List>& deletedFilters,
                          bool& isEmpty);

private:
    CCIMOMIndicationFilterList(const CCIMOMIndicationFilterList&) = delete;
    CCIMOMIndicationFilterList& operator=(const CCIMOMIndicationFilterList&) = delete;

    WXNSmrPtr<IWexaInstanceName> _instanceName;
    WXNSmrPtr<MapList> _filterList;
};

#endif
