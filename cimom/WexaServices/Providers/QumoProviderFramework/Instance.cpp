#include "Instance.h"

#include "CWexaDebugTools.h"
#include "CWexaIndication.h"
#include "Context.h"
#include "IProviderContext.h"
#include "InstanceManager.h"
#include "Provider.h"
#include "SMISIndicationFactory.h"
#include "WXNLog.h"

namespace qumo {
namespace pf {

Instance::Instance(InstanceManager& owner)
    : _objectUpdateStamp(0), _instanceName(), _className(), _instanceManager(owner)
{
}

Instance::~Instance() {}

const WXNString& Instance::getClassName() const
{
    return _className;
}

const WXNInstanceName Instance::getInstanceName() const
{
    return _instanceName;
}

size_t Instance::getNumberOfProperties(bool) const
{
    return 0;
}

WXNProperty Instance::getPropertyAt(size_t, bool)
{
    return WXNProperty();
}

WXNProperty Instance::getPropertyByName(const WXNString&, bool)
{
    return WXNProperty();
}

WXNValue Instance::executeMethod(const WXNString&, WXNParameterList, WXNParameterList&,
                                 const WXNTransaction&)
{
    return WXNValue();
}

void Instance::update(Context*) {}

void Instance::updateInstance(Context*) {}

WXNObjectList Instance::associators(const WXNString&, const WXNString&, bool&, Context*)
{
    return WXNObjectList(new WXNValSlist<WXNObject>());
}

void Instance::destroy() {}

void Instance::destroy(const WXNString&) {}

void Instance::associate(const WXNString&, WXNSmrPtr<Instance>) {}

void Instance::disAssociate(const WXNString&, WXNSmrPtr<Instance>) {}

void Instance::prune(time_t) {}

InstanceManager& Instance::getInstanceManager() const
{
    return _instanceManager;
}

bool Instance::operator==(const IWexaObject& rhs) const
{
    WXNInstanceName other = rhs.getInstanceName();
    return *_instanceName == *other;
}

WXNSmrPtr<CNotificationSubscription> Instance::findSubscription(
    const WXNSmrPtr<IWexaSubscriber>& subscriber) const
{
    WXNValSlistIterator<WXNSmrPtr<CNotificationSubscription> > it(_notificationSubscriptions);
    while (it()) {
        if (it.key()->getSubscriber().Get() == subscriber.Get())
            return it.key();
    }
    return WXNSmrPtr<CNotificationSubscription>();
}

bool Instance::registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    if (type != IWexaIndication::IndicationChange)
        return true;
    WXNSmrPtr<CNotificationSubscription> subscription = findSubscription(subscriber);
    if (subscription.IsNull()) {
        subscription = new CNotificationSubscription(subscriber, type);
        _notificationSubscriptions.append(subscription);
    }
    subscription->getIndicationFilterProcessor().subscribe(
        type, filter, WXNSmrPtr<IWexaSubscriptionFilter>(), nullptr);
    return true;
}

bool Instance::deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                  IWexaIndication::IndicationType type,
                                  WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    if (type != IWexaIndication::IndicationChange)
        return true;
    WXNSmrPtr<CNotificationSubscription> subscription = findSubscription(subscriber);
    if (subscription.IsNull())
        return false;
    CWexaIndicationFilterProcessor& processor = subscription->getIndicationFilterProcessor();
    processor.unsubscribe(type, filter, WXNSmrPtr<IWexaSubscriptionFilter>(), nullptr);
    if (!processor.willTriggerNotification())
        _notificationSubscriptions.removeObject(subscription);
    return true;
}

namespace {

const WXNString kIndicationSource("Indication");

void logIndication(const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(kIndicationSource, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

}  // namespace

WXNSmrPtr<Instance> Instance::getSmartThis() const
{
    WXNInstanceName path = getInstanceName();
    if (path.IsNull())
        return WXNSmrPtr<Instance>();
    return _instanceManager.getPFInstance(path, const_cast<Instance*>(this));
}

bool Instance::_fireIndications(IWexaIndication::IndicationType type,
                                const WXNValSlist<WXNString>& changedItems,
                                const WXNObject& previousInstance)
{
    try {
        if (changedItems.isEmpty())
            return true;
        Provider* provider = _instanceManager.getProvider();
        if (provider == nullptr || !provider->getIndicationsEnabled())
            return true;
        WXNSmrPtr<Instance> self = getSmartThis();
        if (self.IsNull())
            return true;
        WXNObject source;
        CopySmrPtr(source, self);

        if (type == IWexaIndication::IndicationChange &&
            provider->hasActiveSubscribers(SMISIndicationFactory::CIM_INST_MODIFICATION, source)) {
            WXNString identifier = provider->getNextIndicationIdentifier();
            WXNObject indication;
            CopySmrPtr(indication, SMISIndicationFactory::createInstModification(
                                       identifier, source, previousInstance));
            provider->getProviderContext()->deliverIndication(
                IWexaObject::getLocalNameSpace(source), indication);
        }
        fireLegacyIndications(type, changedItems, source);
        return true;
    } catch (...) {
        logIndication("Unknown exception in qumo::pf::Instance::_fireIndications",
                      WexaTraceLog::WEXA_ERROR);
        throw;
    }
}

void Instance::fireLegacyIndications(IWexaIndication::IndicationType type,
                                     const WXNValSlist<WXNString>& changedItems,
                                     const WXNObject& source)
{
    WXNValSlistIterator<WXNSmrPtr<CNotificationSubscription> > it(_notificationSubscriptions);
    while (it()) {
        WXNSmrPtr<CNotificationSubscription> subscription = it.key();
        if (!subscription->getIndicationFilterProcessor().notificationNeeded(type, changedItems))
            continue;
        WXNSmrPtr<WXNValSlist<WXNString> > changes(new WXNValSlist<WXNString>(changedItems));
        WXNSmrPtr<IWexaIndication> indication(
            new CWexaIndication(source, type, changes, nullptr, IWexaIndication::IndicationInstance,
                                WXNSmrPtr<WXNValSlist<WXNString> >(), false));
        WXNSmrPtr<IWexaSubscriber> subscriber = subscription->getSubscriber();
        if (subscriber.IsNull())
            logIndication("subscription.getSubscriber() is NULL in "
                          "qumo::pf::Instance::_fireIndications",
                          WexaTraceLog::WEXA_ERROR);
        subscriber->notify(indication);
        logIndication("Send indication: " + CWexaDebugTools::indicationToString(indication),
                      WexaTraceLog::WEXA_TRACE);
    }
}

}  // namespace pf
}  // namespace qumo
