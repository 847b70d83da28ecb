#include "CWexaClientIndicationManager.h"

#include "IWexaObject.h"
#include "WXNLog.h"

namespace {

// subscribe and unsubscribe both refuse, and log, a null subscriber.
bool hasSubscriber(const WXNSmrPtr<IWexaSubscriber>& subscriber)
{
    if (!subscriber.IsNull())
        return true;
    WXNLog::log("CWexaClientIndicationManager", "NULL Callback interface.",
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    return false;
}

}  // namespace

CWexaClientIndicationManager::CWexaClientIndicationManager() {}

CWexaClientIndicationManager::~CWexaClientIndicationManager() {}

WXNString CWexaClientIndicationManager::_keyOf(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               bool isClassBased)
{
    if (instanceName.IsNull())
        return WXNString();
    if (isClassBased)
        return WXNString::toLowerCase(instanceName->getClassname());
    return instanceName->toString();
}

bool CWexaClientIndicationManager::subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                                             WXNSmrPtr<IWexaSubscriber> subscriber,
                                             IWexaIndication::IndicationType type,
                                             WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                             bool isClassBased)
{
    if (!hasSubscriber(subscriber))
        return false;
    Registration registration;
    registration.key = _keyOf(instanceName, isClassBased);
    registration.isClassBased = isClassBased;
    registration.subscriber = subscriber;
    registration.type = type;
    registration.filter = filter;
    std::lock_guard<std::mutex> guard(_lock);
    _registrations.push_back(registration);
    return true;
}

bool CWexaClientIndicationManager::unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                                               WXNSmrPtr<IWexaSubscriber> subscriber,
                                               IWexaIndication::IndicationType type,
                                               WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                               bool isClassBased)
{
    if (!hasSubscriber(subscriber))
        return false;
    WXNString key = _keyOf(instanceName, isClassBased);
    std::lock_guard<std::mutex> guard(_lock);
    for (std::vector<Registration>::iterator it = _registrations.begin();
         it != _registrations.end(); ++it) {
        if (it->isClassBased == isClassBased && it->key.equals(key) &&
            it->subscriber.Get() == subscriber.Get() && it->type == type &&
            it->filter.Get() == filter.Get()) {
            _registrations.erase(it);
            return true;
        }
    }
    return false;
}

size_t CWexaClientIndicationManager::countSubscriptions(WXNSmrPtr<IWexaInstanceName> instanceName,
                                                        WXNSmrPtr<IWexaSubscriber> subscriber,
                                                        bool isClassBased) const
{
    WXNString key = _keyOf(instanceName, isClassBased);
    std::lock_guard<std::mutex> guard(_lock);
    size_t count = 0;
    for (const Registration& registration : _registrations)
        if (registration.isClassBased == isClassBased && registration.key.equals(key) &&
            registration.subscriber.Get() == subscriber.Get())
            ++count;
    return count;
}

IWexaClientIndicationManager* getClientIndicationManager()
{
    // Lives for the rest of the process; a function-local static is built
    // once even when several threads ask first.
    static CWexaClientIndicationManager* manager = new CWexaClientIndicationManager;
    return manager;
}

bool CWexaClientIndicationManager::initialize(qumo::IQumoServer& server)
{
    (void)server;
    return true;
}

bool CWexaClientIndicationManager::deinitialize()
{
    std::lock_guard<std::mutex> guard(_lock);
    _registrations.clear();
    return true;
}

WXNuint32 CWexaClientIndicationManager::getSessionID()
{
    return 0;
}

void CWexaClientIndicationManager::postIndication(WXNSmrPtr<IWexaIndication> indication)
{
    if (indication.IsNull())
        return;
    WXNSmrPtr<IWexaObject> object = indication->getObject();
    WXNSmrPtr<IWexaInstanceName> name;
    if (!object.IsNull())
        name = object->getInstanceName();
    WXNString instanceKey = _keyOf(name, false);
    WXNString classKey = _keyOf(name, true);
    unsigned type = static_cast<unsigned>(indication->getIndicationType());

    std::vector<WXNSmrPtr<IWexaSubscriber> > subscribers;
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (const Registration& registration : _registrations) {
            if ((static_cast<unsigned>(registration.type) & type) == 0)
                continue;
            const WXNString& key = registration.isClassBased ? classKey : instanceKey;
            if (registration.key.isNull() || registration.key.equals(key))
                subscribers.push_back(registration.subscriber);
        }
    }
    // A subscriber may subscribe or unsubscribe from inside notify.
    for (WXNSmrPtr<IWexaSubscriber>& subscriber : subscribers)
        subscriber->notify(indication);
}

void CWexaClientIndicationManager::dump(std::ostream& os)
{
    std::lock_guard<std::mutex> guard(_lock);
    for (const Registration& registration : _registrations)
        os << (registration.isClassBased ? "class " : "instance ")
           << (registration.key.isNull() ? "*" : registration.key.data()) << " type "
           << static_cast<unsigned>(registration.type) << '\n';
}

int CWexaClientIndicationManager::getIndicationServerPort()
{
    return 0;
}
