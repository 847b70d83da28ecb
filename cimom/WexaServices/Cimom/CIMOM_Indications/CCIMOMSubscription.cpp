#include "CCIMOMSubscription.h"

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"

namespace {

bool isInstanceLevel(const WXNSmrPtr<IWexaValue>& value)
{
    return !value.IsNull() && value->getType()->isReference();
}

}  // namespace

CCIMOMSubscription::CCIMOMSubscription(uint32_t bucketCount)
    : _classFilterSubscriberMapList(new CCIMOMIndicationFilterList()),
      _instanceFilterSubscriberMapList(new InstanceMap(hashKeyWXNString, bucketCount))
{}

WXNString CCIMOMSubscription::instanceKey(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    return instanceName->getClassname() + ":" + instanceName->toKeyString();
}

void CCIMOMSubscription::subscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter,
                                   WXNSmrPtr<CSubscriber> subscriber,
                                   WXNSmrPtr<IWexaValue> instance)
{
    if (!isInstanceLevel(instance)) {
        _classFilterSubscriberMapList->subscribe(filter, subscriber,
                                                 WXNSmrPtr<IWexaInstanceName>());
        return;
    }
    WXNSmrPtr<IWexaInstanceName> instanceName = instance->getReference();
    const WXNString key = instanceKey(instanceName);
    WXNSmrPtr<CCIMOMIndicationFilterList> list;
    if (_instanceFilterSubscriberMapList->find(key, list)) {
        list->subscribe(filter, subscriber, instanceName);
        return;
    }
    list = new CCIMOMIndicationFilterList();
    list->subscribe(filter, subscriber, instanceName);
    _instanceFilterSubscriberMapList->insert(key, list);
}

bool CCIMOMSubscription::unsubscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter,
                                     WXNSmrPtr<CSubscriber> subscriber,
                                     WXNSmrPtr<IWexaValue> instance)
{
    bool isEmpty = false;
    if (!isInstanceLevel(instance))
        return _classFilterSubscriberMapList->unsubscribe(filter, subscriber, isEmpty);
    const WXNString key = instanceKey(instance->getReference());
    WXNSmrPtr<CCIMOMIndicationFilterList> list;
    if (!_instanceFilterSubscriberMapList->find(key, list))
        return false;
    bool result = list->unsubscribe(filter, subscriber, isEmpty);
    if (result && isEmpty)
        _instanceFilterSubscriberMapList->remove(key);
    return result;
}

void CCIMOMSubscription::_notifyInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                         const WXNSmrPtr<IWexaIndication>& indication,
                                         bool dropAfterwards)
{
    const WXNString key = instanceKey(instanceName);
    WXNSmrPtr<CCIMOMIndicationFilterList> list;
    if (!_instanceFilterSubscriberMapList->find(key, list))
        return;
    list->notify(indication);
    if (dropAfterwards)
        _instanceFilterSubscriberMapList->remove(key);
}

void CCIMOMSubscription::notify(const WXNSmrPtr<IWexaIndication>& indication, bool isAssociation)
{
    _classFilterSubscriberMapList->notify(indication);
    if (_instanceFilterSubscriberMapList->isEmpty())
        return;
    WXNSmrPtr<IWexaObject> object = indication->getObject();
    if (!isAssociation) {
        bool destroyed = indication->getIndicationType() == IWexaIndication::IndicationDestruction;
        _notifyInstance(object->getInstanceName(), indication, destroyed);
        return;
    }
    WXNSmrPtr<IWexaInstanceName> first = object->getPropertyAt(0)->getValue()->getReference();
    WXNSmrPtr<IWexaInstanceName> second = object->getPropertyAt(1)->getValue()->getReference();
    _notifyInstance(first, indication, false);
    _notifyInstance(second, indication, false);
}

void CCIMOMSubscription::removeSubscriber(
    const CSubscriberID& subscriberID, WXNSmrPtr<CCIMOMDeletedFilterRecord::List>& deletedFilters)
{
    bool isEmpty = false;
    _classFilterSubscriberMapList->removeSubscriber(subscriberID, deletedFilters, isEmpty);
    WXNValSlist<WXNString> emptied;
    {
        WXNValMapIterator<WXNString, WXNSmrPtr<CCIMOMIndicationFilterList> > it(
            *_instanceFilterSubscriberMapList);
        while (it()) {
            it.value()->removeSubscriber(subscriberID, deletedFilters, isEmpty);
            if (isEmpty)
                emptied.append(it.key());
        }
    }
    WXNValSlistIterator<WXNString> it(emptied);
    while (it())
        _instanceFilterSubscriberMapList->remove(it.key());
}
