#include "CCIMOMFilterSubscriberMap.h"

#include "CWexaIndication.h"
#include "IWexaObject.h"
#include "IndicationsLog.h"

namespace {

// The type of the indication delivered to a map's subscribers: creation
// and destruction maps pass the incoming type on, association maps name
// their own kind.
IWexaIndication::IndicationType deliveredType(const WXNSmrPtr<CCIMOMIndicationFilter>& filter,
                                              IWexaIndication::IndicationType incoming)
{
    if (filter.IsNull())
        return IWexaIndication::IndicationInvalid;
    switch (filter->getFilterType()) {
    case CCIMOMIndicationFilter::FilterCreate:
    case CCIMOMIndicationFilter::FilterDestroy:
        return incoming;
    case CCIMOMIndicationFilter::FilterAddAssociation:
        return IWexaIndication::IndicationAddition;
    case CCIMOMIndicationFilter::FilterRemoveAssociation:
        return IWexaIndication::IndicationRemoval;
    case CCIMOMIndicationFilter::FilterEnterRelationship:
        return IWexaIndication::IndicationEnterRelationship;
    case CCIMOMIndicationFilter::FilterLeaveRelationship:
        return IWexaIndication::IndicationLeaveRelationship;
    case CCIMOMIndicationFilter::FilterEnterAssociation:
        return IWexaIndication::IndicationEnterAssociation;
    case CCIMOMIndicationFilter::FilterLeaveAssociation:
        return IWexaIndication::IndicationLeaveAssociation;
    default:
        return IWexaIndication::IndicationInvalid;
    }
}

}  // namespace

CCIMOMFilterSubscriberMap::CCIMOMFilterSubscriberMap(
    WXNSmrPtr<CCIMOMIndicationFilter> indicationFilter, WXNSmrPtr<RecordList> subscriberList)
    : _indicationFilter(indicationFilter), _subscriberList(subscriberList)
{}

void CCIMOMFilterSubscriberMap::subscribe(WXNSmrPtr<CSubscriber> subscriber)
{
    bool found = false;
    WXNValSlistIterator<WXNSmrPtr<CCIMOMSubscriberRecord> > it(*_subscriberList);
    while (it()) {
        if (it.key()->getSubscriber().Get() == subscriber.Get()) {
            it.key()->incrementRefCount();
            found = true;
        }
    }
    if (!found)
        _subscriberList->append(
            WXNSmrPtr<CCIMOMSubscriberRecord>(new CCIMOMSubscriberRecord(subscriber)));
}

bool CCIMOMFilterSubscriberMap::unsubscribe(WXNSmrPtr<CSubscriber> subscriber)
{
    WXNValSlistIterator<WXNSmrPtr<CCIMOMSubscriberRecord> > it(*_subscriberList);
    while (it()) {
        if (it.key()->getSubscriber().Get() != subscriber.Get())
            continue;
        if (it.key()->decrementRefCount() == 0)
            it.remove();
        return true;
    }
    indications::serverLog("CIMOM",
                           WXNString("Subscriber ") + subscriber->getSubscriberID()->toString() +
                               " unsubscribed to filter not subscribed to.",
                           WexaTraceLog::WEXA_ERROR);
    return false;
}

void CCIMOMFilterSubscriberMap::notify(const WXNSmrPtr<IWexaIndication>& indication)
{
    // One object shared by every subscriber of the map.
    WXNSmrPtr<IWexaIndication> delivered(new CWexaIndication(
        indication->getObject(), deliveredType(_indicationFilter, indication->getIndicationType()),
        indication->getChangedProperties(), indication->getIndicationData(),
        IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(), false));
    WXNValSlistIterator<WXNSmrPtr<CCIMOMSubscriberRecord> > it(*_subscriberList);
    while (it())
        it.key()->getSubscriber()->notify(delivered);
}

void CCIMOMFilterSubscriberMap::removeSubscriber(const CSubscriberID& subscriberID)
{
    WXNValSlistIterator<WXNSmrPtr<CCIMOMSubscriberRecord> > it(*_subscriberList);
    while (it()) {
        if (*it.key()->getSubscriber()->getSubscriberID() == subscriberID) {
            it.remove();
            return;
        }
    }
}
