// CCIMOMFilterSubscriberMap: the subscribers of one filter in one filter
// list, one counted record per subscriber object in the order of first
// subscription. notify hands each of them one copy of the indication, typed
// after the filter.
//
// No lock of its own: callers hold the class manager's write lock to
// change it and at least its read lock to notify.
#ifndef CCIMOM_FILTER_SUBSCRIBER_MAP_H
#define CCIMOM_FILTER_SUBSCRIBER_MAP_H

#include "CCIMOMIndicationFilter.h"
#include "CCIMOMSubscriberRecord.h"
#include "CSubscriberID.h"
#include "IWexaIndication.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class CCIMOMFilterSubscriberMap {
public:
    typedef WXNValSlist<WXNSmrPtr<CCIMOMSubscriberRecord> > RecordList;

    CCIMOMFilterSubscriberMap(WXNSmrPtr<CCIMOMIndicationFilter> indicationFilter,
                              WXNSmrPtr<RecordList> subscriberList);

    WXNSmrPtr<CCIMOMIndicationFilter>& getIndicationFilter() { return _indicationFilter; }
    WXNSmrPtr<CCIMOMIndicationFilter> getIndicationFilter() const { return _indicationFilter; }
    WXNSmrPtr<RecordList>& getSubscriberList() { return _subscriberList; }
    bool hasSubscribers() const { return !_subscriberList->isEmpty(); }

    // Counts the subscriber object once more, or records it with count 1.
    void subscribe(WXNSmrPtr<CSubscriber> subscriber);
    // Counts the subscriber object down, dropping its record at 0; false
    // (and a log line) when it holds no record here.
    bool unsubscribe(WXNSmrPtr<CSubscriber> subscriber);
    // Queues one indication, typed after the filter, on every subscriber.
    void notify(const WXNSmrPtr<IWexaIndication>& indication);
    // Drops the first record with that identity, whatever its count.
    void removeSubscriber(const CSubscriberID& subscriberID);

private:
    CCIMOMFilterSubscriberMap(const CCIMOMFilterSubscriberMap&) = delete;
    CCIMOMFilterSubscriberMap& operator=(const CCIMOMFilterSubscriberMap&) = delete;

    WXNSmrPtr<CCIMOMIndicationFilter> _indicationFilter;
    WXNSmrPtr<RecordList> _subscriberList;
};

#endif
