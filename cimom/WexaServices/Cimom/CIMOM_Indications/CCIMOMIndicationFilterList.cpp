#include "CCIMOMIndicationFilterList.h"

namespace {

// Equality of a stored filter with a new one. A subscription without a
// filter (the manager records change subscriptions that way) shares a map
// with other filterless ones only.
bool sameFilter(const WXNSmrPtr<CCIMOMIndicationFilter>& stored,
                const WXNSmrPtr<CCIMOMIndicationFilter>& given)
{
    if (stored.IsNull() || given.IsNull())
        return stored.IsNull() && given.IsNull();
    return *stored == given;
}

}  // namespace

CCIMOMIndicationFilterList::CCIMOMIndicationFilterList() : _filterList(new MapList()) {}

void CCIMOMIndicationFilterList::subscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter,
                                           WXNSmrPtr<CSubscriber> subscriber,
                                           WXNSmrPtr<IWexaInstanceName> instanceName)
{
    if (_instanceName.IsNull())
        _instanceName = instanceName;
    bool found = false;
    WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > it(*_filterList);
    while (it()) {
        if (sameFilter(it.key()->getIndicationFilter(), filter)) {
            it.key()->subscribe(subscriber);
            found = true;
        }
    }
    if (found)
        return;
    WXNSmrPtr<CCIMOMFilterSubscriberMap::RecordList> records(
        new CCIMOMFilterSubscriberMap::RecordList());
    records->append(WXNSmrPtr<CCIMOMSubscriberRecord>(new CCIMOMSubscriberRecord(subscriber)));
    _filterList->append(
        WXNSmrPtr<CCIMOMFilterSubscriberMap>(new CCIMOMFilterSubscriberMap(filter, records)));
}

bool CCIMOMIndicationFilterList::unsubscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter,
                                             WXNSmrPtr<CSubscriber> subscriber, bool& isEmpty)
{
    isEmpty = false;
    WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > it(*_filterList);
    while (it()) {
        WXNSmrPtr<CCIMOMFilterSubscriberMap> map = it.key();
        if (!sameFilter(map->getIndicationFilter(), filter))
            continue;
        bool result = map->unsubscribe(subscriber);
        if (result && !map->hasSubscribers()) {
            it.remove();
            if (_filterList->isEmpty()) {
                isEmpty = true;
                _instanceName = WXNSmrPtr<IWexaInstanceName>();
            }
        }
        return result;
    }
    return false;
}

void CCIMOMIndicationFilterList::notify(const WXNSmrPtr<IWexaIndication>& indication)
{
    WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > it(*_filterList);
    while (it()) {
        WXNSmrPtr<CCIMOMIndicationFilter>& filter = it.key()->getIndicationFilter();
        if (!filter.IsNull() && filter->match(indication))
            it.key()->notify(indication);
    }
}

void CCIMOMIndicationFilterList::removeSubscriber(
    const CSubscriberID& subscriberID, WXNSmrPtr<CCIMOMDeletedFilterRecord::List>& deletedFilters,
    bool& isEmpty)
{
    isEmpty = false;
    MapList emptied;
    {
        WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > it(*_filterList);
        while (it()) {
            it.key()->removeSubscriber(subscriberID);
            if (!it.key()->hasSubscribers())
                emptied.append(it.key());
        }
    }
    WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > it(emptied);
    while (it()) {
        _filterList->removeObject(it.key());
        deletedFilters->append(WXNSmrPtr<CCIMOMDeletedFilterRecord>(
            new CCIMOMDeletedFilterRecord(_instanceName, it.key())));
    }
    isEmpty = _filterList->isEmpty();
}
