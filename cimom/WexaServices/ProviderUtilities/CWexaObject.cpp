#include "CWexaObject.h"

#include "CWexaClientObject.h"
#include "CWexaDebugTools.h"
#include "CWexaIndication.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaProvider.h"
#include "WXNLog.h"

namespace {

void warn(const WXNString& message)
{
    WXNLog::log("Provider utilities", message, WexaTraceLog::WEXA_WARNING,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The current provider's static subscriber takes what no observer takes.
void sendToStaticSubscriber(const WXNSmrPtr<IWexaIndication>& indication)
{
    WXNSmrPtr<IWexaProvider> provider = IWexaProvider::getProvider();
    if (provider.IsNull())
        return;
    provider->getStaticSubscriber()->notify(indication);
}

}  // namespace

CWexaObject::CWexaObject() : _referenceCount(0) {}

CWexaObject::CWexaObject(const WXNString& nameSpace, const WXNString& className,
                         const WXNString& key, WXNSmrPtr<PropertyList> properties)
    : CWexaBaseObject(nameSpace, className, key, properties), _referenceCount(0)
{
}

CWexaObject::CWexaObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, const WXNString& className,
                         const WXNString& key, WXNSmrPtr<PropertyList> properties)
    : CWexaBaseObject(nameSpacePath, className, key, properties), _referenceCount(0)
{
}

CWexaObject::CWexaObject(const IWexaObject& source, bool copyProperties)
    : CWexaBaseObject(source, copyProperties), _referenceCount(0)
{
}

CWexaObject::CWexaObject(const IWexaObject& source,
                         WXNSmrPtr<WXNValSlist<WXNString> > propertyFilter)
    : CWexaBaseObject(source, propertyFilter, false), _referenceCount(0)
{
}

CWexaObject::~CWexaObject() {}

void CWexaObject::setProperty(const WXNString& name, WXNSmrPtr<IWexaValue> value,
                              bool notifyObservers)
{
    WXNSmrPtr<IWexaProperty> property = getPropertyByName(name);
    if (property.IsNull()) {
        if (name.isNull())
            warn("Setting property - name is NULL");
        else
            warn("Setting property - could not find property with name " + name);
    }
    if (value.IsNull()) {
        if (name.isNull())
            warn("Setting property - both name and value are NULL");
        else
            warn("Setting property - value is NULL for property with name " + name);
    }
    if (property.IsNull() || value.IsNull())
        return;

    if (*value == *property->getValue())
        return;
    property->setValue(value);
    if (!_changedProperties.contains(name))
        _changedProperties.append(name);
    if (notifyObservers)
        this->notifyObservers();
}

void CWexaObject::setPropertyKey(const WXNString& name, bool isKey)
{
    WXNSmrPtr<IWexaProperty> property = getPropertyByName(name);
    if (!property.IsNull())
        property->setKey(isKey);
}

void CWexaObject::notifyObservers()
{
    WXNSmrPtr<IWexaObject> snapshot(new CWexaClientObject(*this, true));
    // A copy of the list: a subscriber may register or deregister while
    // being notified.
    SubscriptionList subscriptions(_notificationSubscriptions);
    for (uint64_t i = 0; i < subscriptions.entries(); ++i)
        _sendIndication(subscriptions.at(i), snapshot, IWexaIndication::IndicationChange,
                        _changedProperties, nullptr);
    _changedProperties.clear();
}

bool CWexaObject::_sendIndication(WXNSmrPtr<CNotificationSubscription> subscription,
                                  WXNSmrPtr<IWexaObject> object,
                                  IWexaIndication::IndicationType type,
                                  const WXNValSlist<WXNString>& changedProperties,
                                  void* indicationData)
{
    if (type == IWexaIndication::IndicationChange && !subscription.IsNull() &&
        subscription->getIndicationFilterProcessor().notificationNeeded(IWexaIndication::IndicationChange,
                                                                        changedProperties)) {
        WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>(changedProperties));
        WXNSmrPtr<IWexaIndication> indication(
            new CWexaIndication(object, IWexaIndication::IndicationChange, names, nullptr,
                                IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(),
                                false));
        subscription->getSubscriber()->notify(indication);
        WXNLog::log("Indication",
                    "Send indication: " + CWexaDebugTools::indicationToString(indication),
                    WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        return true;
    }
    WXNSmrPtr<IWexaIndication> indication(
        new CWexaIndication(object, type, WXNSmrPtr<WXNValSlist<WXNString> >(), indicationData,
                            IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(),
                            false));
    sendToStaticSubscriber(indication);
    return false;
}

WXNSmrPtr<CNotificationSubscription> CWexaObject::_findSubscription(
    const WXNSmrPtr<IWexaSubscriber>& subscriber)
{
    for (uint64_t i = 0; i < _notificationSubscriptions.entries(); ++i) {
        WXNSmrPtr<CNotificationSubscription>& subscription = _notificationSubscriptions.at(i);
        if (subscription->getSubscriber().Get() == subscriber.Get())
            return subscription;
    }
    return WXNSmrPtr<CNotificationSubscription>();
}

bool CWexaObject::registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                   IWexaIndication::IndicationType type,
                                   WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    if (type != IWexaIndication::IndicationChange)
        return true;
    WXNSmrPtr<CNotificationSubscription> subscription = _findSubscription(subscriber);
    if (subscription.IsNull()) {
        subscription = new CNotificationSubscription(subscriber, type);
        _notificationSubscriptions.append(subscription);
    }
    subscription->getIndicationFilterProcessor().subscribe(type, filter, nullptr, nullptr);
    dv_si_atomic_increment(&_referenceCount);
    return true;
}

bool CWexaObject::deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                     IWexaIndication::IndicationType type,
                                     WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    if (type != IWexaIndication::IndicationChange)
        return true;
    WXNSmrPtr<CNotificationSubscription> subscription = _findSubscription(subscriber);
    if (subscription.IsNull())
        return false;
    CWexaIndicationFilterProcessor& processor = subscription->getIndicationFilterProcessor();
    processor.unsubscribe(type, filter, nullptr, nullptr);
    if (!processor.willTriggerNotification())
        _notificationSubscriptions.removeObject(subscription);
    decrementReferenceCount();
    return true;
}

void CWexaObject::_announce(IWexaIndication::IndicationType type)
{
    if (!IWexaProvider::getIndicationsEnabled() || IWexaProvider::getProvider().IsNull())
        return;
    WXNSmrPtr<IWexaObject> snapshot(new CWexaObject(*this, true));
    WXNSmrPtr<IWexaIndication> indication(
        new CWexaIndication(snapshot, type, WXNSmrPtr<WXNValSlist<WXNString> >(), nullptr,
                            IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(),
                            false));
    sendToStaticSubscriber(indication);
}

void CWexaObject::finalConstruct()
{
    _announce(IWexaIndication::IndicationCreation);
}

void CWexaObject::finalDestroy()
{
    _announce(IWexaIndication::IndicationDestruction);
}

void CWexaObject::_relationship(const WXNString& associationClassName, const WXNString& role,
                                const WXNString& associatedRole,
                                WXNSmrPtr<IWexaInstanceName> associatedInstanceName,
                                void* indicationData, IWexaIndication::IndicationType type)
{
    WXNString nameSpace = getNameSpace();
    if (nameSpace.isNull())
        nameSpace = QUMO_NAMESPACE;
    WXNSmrPtr<CWexaObject> association(
        new CWexaObject(nameSpace, associationClassName, WXNString(), WXNSmrPtr<PropertyList>()));
    association->addProperty(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(role, WXNSmrPtr<IWexaValue>(new CWexaValue(getInstanceName())), false)));
    association->addProperty(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        associatedRole, WXNSmrPtr<IWexaValue>(new CWexaValue(associatedInstanceName)), false)));

    if (type == IWexaIndication::IndicationCreation)
        incrementReferenceCount();
    else
        decrementReferenceCount();

    _sendIndication(WXNSmrPtr<CNotificationSubscription>(), iPtr(association), type,
                    WXNValSlist<WXNString>(), indicationData);
}

void CWexaObject::enterRelationship(const WXNString& associationClassName, const WXNString& role,
                                    const WXNString& associatedRole,
                                    WXNSmrPtr<IWexaInstanceName> associatedInstanceName,
                                    void* indicationData)
{
    _relationship(associationClassName, role, associatedRole, associatedInstanceName,
                  indicationData, IWexaIndication::IndicationCreation);
}

void CWexaObject::leaveRelationship(const WXNString& associationClassName, const WXNString& role,
                                    const WXNString& associatedRole,
                                    WXNSmrPtr<IWexaInstanceName> associatedInstanceName,
                                    void* indicationData)
{
    _relationship(associationClassName, role, associatedRole, associatedInstanceName,
                  indicationData, IWexaIndication::IndicationDestruction);
}

WXNsint32 CWexaObject::getReferenceCount()
{
    return __atomic_load_n(&_referenceCount, __ATOMIC_ACQUIRE);
}

WXNsint32 CWexaObject::incrementReferenceCount()
{
    return dv_si_atomic_increment(&_referenceCount);
}

WXNsint32 CWexaObject::decrementReferenceCount()
{
    if (getReferenceCount() <= 0) {
        __atomic_store_n(&_referenceCount, 0, __ATOMIC_RELEASE);
        return 0;
    }
    dv_si_atomic_decrement(&_referenceCount);
    return getReferenceCount();
}

CWexaObject::SubscriptionList& CWexaObject::getNotificationSubscriptions()
{
    return _notificationSubscriptions;
}

WXNSmrPtr<IWexaObject> CWexaObject::iPtr(const WXNSmrPtr<CWexaObject>& object)
{
    WXNSmrPtr<IWexaObject> result;
    CopySmrPtr(result, object);
    return result;
}

WXNSmrPtr<CWexaObject> CWexaObject::cPtr(const WXNSmrPtr<IWexaObject>& object)
{
    WXNSmrPtr<CWexaObject> result;
    ForceCopySmrPtr(result, object);
    return result;
}
