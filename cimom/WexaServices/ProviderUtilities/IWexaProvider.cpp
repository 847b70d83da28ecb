#include "IWexaProvider.h"

#include <atomic>
#include <mutex>

#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ProviderUtilities.h"
#include "WXNLog.h"

namespace {

// One record for the whole process, never released: holders of
// getProvider's answer see providers come and go, and the record never
// deletes a provider, which the provider manager owns.
WXNSmrPtr<IWexaProvider>& smartThis()
{
    static WXNSmrPtr<IWexaProvider>* record = new WXNSmrPtr<IWexaProvider>();
    return *record;
}

// Providers are built and destroyed on several threads at once (start-up
// and shutdown run per provider), so the record is read and written under
// this lock.
std::mutex& smartThisLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::atomic<bool> indicationsEnabled(true);

void notSupported(const char* function, const char* message)
{
    throw CWexaProviderException("WexaProvider", function, message, CIM_ERR_NOT_SUPPORTED);
}

WXNValue booleanValue(bool answer)
{
    return WXNValue(new CWexaValue(answer, CWexaType::boolean));
}

// The collector forms hand on what the list forms answer, one by one.
template <class E, class Collector, class Convert>
void addEach(Collector& results, WXNValSlist<E>& list, Convert convert)
{
    WXNValSlistIterator<E> entries(list);
    while (entries())
        results.add(convert(entries.key()));
}

template <class E>
const E& asIs(const E& entry)
{
    return entry;
}

WXNInstanceName instanceNameOf(const WXNObject& object)
{
    return object->getInstanceName();
}

// registerObserver and deregisterObserver differ only in these calls and
// the names they log under.
struct ObserverChange {
    const char* who;
    const char* nullNameMessage;
    void (IWexaSubscriptionFilter::*filterCall)(WXNSmrPtr<IWexaSubscriptionFilter>,
                                                WXNSmrPtr<IWexaSubscriptionFilter>);
    bool (IWexaObject::*objectCall)(WXNSmrPtr<IWexaSubscriber>, IWexaIndication::IndicationType,
                                    WXNSmrPtr<IWexaSubscriptionFilter>);
};

// Creation and destruction go to the provider's own filters; any other type
// goes to the object the instance name names.
WXNValue changeObserver(IWexaProvider& provider, const ObserverChange& change,
                        const WXNSmrPtr<IWexaSubscriptionFilter>& creationFilter,
                        const WXNSmrPtr<IWexaSubscriptionFilter>& deletionFilter,
                        const WXNInstanceName& instanceName,
                        const WXNSmrPtr<IWexaSubscriber>& subscriber,
                        IWexaIndication::IndicationType indicationType,
                        const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                        const WXNTransaction& transaction)
{
    if (indicationType == IWexaIndication::IndicationCreation) {
        (creationFilter.operator->()->*change.filterCall)(filter,
                                                          WXNSmrPtr<IWexaSubscriptionFilter>());
        return booleanValue(true);
    }
    if (indicationType == IWexaIndication::IndicationDestruction) {
        (deletionFilter.operator->()->*change.filterCall)(filter,
                                                          WXNSmrPtr<IWexaSubscriptionFilter>());
        return booleanValue(true);
    }
    if (instanceName.IsNull()) {
        WXNLog::log(change.who, change.nullNameMessage, WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        return booleanValue(false);
    }
    WXNObject object = provider.getInstance(WXNString(), instanceName, transaction);
    if (object.IsNull())
        return booleanValue(false);
    (object.operator->()->*change.objectCall)(subscriber, indicationType, filter);
    return booleanValue(true);
}

}  // namespace

const char* IWexaProvider::_providerSecurityName = "WexaProvider";

namespace qumo {

void IProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                   WXNHTTPRequest& request, WXNHTTPResponse& response,
                                   bool& handled, WXNTransaction transaction)
{
    (void)in;
    (void)out;
    (void)request;
    (void)response;
    (void)handled;
    (void)transaction;
}

IProvider::~IProvider() {}

void IProvider::stopBackgroundWork() {}

}  // namespace qumo

IWexaProvider::IWexaProvider()
{
    {
        std::lock_guard<std::mutex> guard(smartThisLock());
        smartThis().Set(this);
    }
    _objectCreationFilter = new CWexaSubscriptionFilter;
    _objectDeletionFilter = new CWexaSubscriptionFilter;
    _subscriberInterface = new SubscriberProxy(this);
}

IWexaProvider::~IWexaProvider()
{
    std::lock_guard<std::mutex> guard(smartThisLock());
    smartThis().Set(nullptr);
}

WXNSmrPtr<IWexaProvider> IWexaProvider::getProvider()
{
    std::lock_guard<std::mutex> guard(smartThisLock());
    return smartThis();
}

bool IWexaProvider::getIndicationsEnabled()
{
    return indicationsEnabled.load();
}

void IWexaProvider::setIndicationsEnabled(bool enabled)
{
    indicationsEnabled.store(enabled);
}

void IWexaProvider::setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                                const WXNString& propertyName, const WXNValue& value,
                                const WXNTransaction& transaction)
{
    (void)nameSpace;
    (void)instanceName;
    (void)propertyName;
    (void)value;
    (void)transaction;
    notSupported("setProperty", "intrinsic not supported");
}

void IWexaProvider::enumerateInstanceNames(IInstanceNameCollector& results,
                                           const WXNString& nameSpace,
                                           const WXNString& className,
                                           const WXNTransaction& transaction)
{
    WXNObjectList list = enumerateInstances(nameSpace, className, transaction);
    if (list.IsNull())
        return;
    addEach(results, *list, instanceNameOf);
}

void IWexaProvider::referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                   const WXNInstanceName& instanceName,
                                   const WXNTransaction& transaction,
                                   const WXNString& resultClassName, const WXNString& role)
{
    WXNObjectList list = references(nameSpace, instanceName, transaction, resultClassName, role);
    if (list.IsNull())
        return;
    addEach(results, *list, instanceNameOf);
}

void IWexaProvider::associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                    const WXNInstanceName& instanceName,
                                    const WXNTransaction& transaction,
                                    const WXNString& assocClassName,
                                    const WXNString& resultClassName, const WXNString& role,
                                    const WXNString& resultRole)
{
    WXNValueList list = associators(nameSpace, instanceName, transaction, assocClassName,
                                    resultClassName, role, resultRole);
    if (list.IsNull())
        return;
    WXNValSlistIterator<WXNValue> values(*list);
    while (values()) {
        const WXNValue& value = values.key();
        if (value.IsNull())
            continue;
        WXNSmrPtr<IWexaType> type = value->getType();
        WXNInstanceName name;
        if (type->isReference()) {
            name = value->getReference();
        } else if (!type->isAtomic() && !type->isArray()) {
            WXNObject object = value->getObject();
            if (!object.IsNull())
                name = object->getInstanceName();
        }
        if (!name.IsNull())
            results.add(name);
    }
}

void IWexaProvider::enumerateClassNames(IStringCollector& results, const WXNString& nameSpace)
{
    (void)results;
    (void)nameSpace;
}

void IWexaProvider::enumerateClasses(IClassCollector& results, const WXNString& nameSpace)
{
    (void)results;
    (void)nameSpace;
}

WXNSmrPtr<IWexaClass> IWexaProvider::getClass(const WXNString& nameSpace,
                                              const WXNString& className)
{
    (void)nameSpace;
    (void)className;
    return WXNSmrPtr<IWexaClass>();
}

WXNSmrPtr<IWexaTransaction> IWexaProvider::startTransaction(
    WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo)
{
    (void)wexaTransactionInfo;
    return WXNSmrPtr<IWexaTransaction>();
}

void IWexaProvider::endTransaction(WXNTransaction transaction)
{
    (void)transaction;
}

WXNObject IWexaProvider::getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                                     WXNTransaction transaction)
{
    (void)nameSpace;
    (void)instanceName;
    (void)transaction;
    return WXNObject();
}

void IWexaProvider::getInstance(WXNObject& results, const WXNString& nameSpace,
                                WXNInstanceName instanceName, WXNTransaction transaction,
                                const PropertyList& propertyList)
{
    (void)propertyList;
    results = getInstance(nameSpace, instanceName, transaction);
}

WXNObjectList IWexaProvider::enumerateInstances(WXNString nameSpace, WXNString className,
                                                WXNTransaction transaction)
{
    (void)nameSpace;
    (void)className;
    (void)transaction;
    return WXNObjectList();
}

void IWexaProvider::enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                                       const WXNString& className,
                                       const WXNTransaction& transaction,
                                       const PropertyList& propertyList)
{
    (void)propertyList;
    WXNObjectList list = enumerateInstances(nameSpace, className, transaction);
    if (list.IsNull())
        return;
    addEach(results, *list, asIs<WXNObject>);
}

void IWexaProvider::references(IInstanceCollector& results, const WXNString& nameSpace,
                               const WXNInstanceName& instanceName,
                               const WXNTransaction& transaction,
                               const WXNString& resultClassName, const WXNString& role,
                               const PropertyList& propertyList)
{
    (void)propertyList;
    WXNObjectList list = references(nameSpace, instanceName, transaction, resultClassName, role);
    if (list.IsNull())
        return;
    addEach(results, *list, asIs<WXNObject>);
}

WXNObjectList IWexaProvider::references(WXNString nameSpace, WXNInstanceName instanceName,
                                        WXNTransaction transaction, WXNString resultClassName,
                                        WXNString role)
{
    (void)nameSpace;
    (void)instanceName;
    (void)transaction;
    (void)resultClassName;
    (void)role;
    return WXNObjectList();
}

WXNValueList IWexaProvider::associators(WXNString nameSpace, WXNInstanceName instanceName,
                                        WXNTransaction transaction, WXNString assocClassName,
                                        WXNString resultClassName, WXNString role,
                                        WXNString resultRole)
{
    WXNValueList objectValues(new WXNValSlist<WXNValue>);
    WXNObjectList referenceList =
        references(nameSpace, instanceName, transaction, assocClassName, role);
    if (referenceList.IsNull())
        return objectValues;

    WXNValSlistIterator<WXNObject> associations(*referenceList);
    while (associations()) {
        WXNObject reference = associations.key();
        size_t count = reference->getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property = reference->getPropertyAt(i, true);
            if (!property->getType()->isReference())
                continue;
            if (!resultRole.isNull() && property->getName() != resultRole)
                continue;
            if (!resultClassName.isNull() &&
                !_wexaRepository->isChildOf(nameSpace, property->getType()->getName(),
                                            resultClassName) &&
                property->getValue()->getReference()->getClassname().compareTo(resultClassName,
                                                                                0) != 0)
                continue;

            WXNInstanceName refInstanceName = property->getValue()->getReference();
            WXNObject object = getInstance(nameSpace, refInstanceName, transaction);
            if (object.IsNull()) {
                // The far end exists only as a path: no duplicate test here.
                if (!ProviderUtilities::SameInstance(*instanceName, *refInstanceName))
                    objectValues->append(WXNValue(new CWexaValue(refInstanceName)));
                continue;
            }
            if (ProviderUtilities::SameInstance(*instanceName, *object->getInstanceName()))
                continue;
            // Several associations may lead to the one object: keep it once.
            // The reference values among the results hold no object (asking
            // one for its object throws), so only object values are compared.
            bool seen = false;
            WXNValSlistIterator<WXNValue> found(*objectValues);
            while (!seen && found()) {
                const WXNValue& earlier = found.key();
                if (!earlier->getType()->isReference())
                    seen = earlier->getObject().Get() == object.Get();
            }
            if (!seen)
                objectValues->append(WXNValue(new CWexaValue(object)));
        }
    }
    return objectValues;
}

void IWexaProvider::associators(IValueCollector& results, const WXNString& nameSpace,
                                const WXNInstanceName& instanceName,
                                const WXNTransaction& transaction,
                                const WXNString& assocClassName,
                                const WXNString& resultClassName, const WXNString& role,
                                const WXNString& resultRole, const PropertyList& propertyList)
{
    (void)propertyList;
    WXNValueList list = associators(nameSpace, instanceName, transaction, assocClassName,
                                    resultClassName, role, resultRole);
    if (list.IsNull())
        return;
    addEach(results, *list, asIs<WXNValue>);
}

WXNInstanceName IWexaProvider::createInstance(WXNString nameSpace, WXNObject instance,
                                              WXNTransaction transaction)
{
    (void)nameSpace;
    (void)instance;
    (void)transaction;
    return WXNInstanceName();
}

void IWexaProvider::deleteInstance(const WXNString& nameSpace,
                                   const WXNInstanceName& instanceName,
                                   const WXNTransaction& transaction)
{
    (void)nameSpace;
    (void)instanceName;
    (void)transaction;
    notSupported("deleteInstance", "DeleteInstance intrinsic not supported");
}

void IWexaProvider::modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                                   const PropertyList& propertyList,
                                   const WXNTransaction& transaction)
{
    (void)nameSpace;
    (void)instance;
    (void)propertyList;
    (void)transaction;
    notSupported("modifyInstance", "ModifyInstance intrinsic not supported");
}

WXNValue IWexaProvider::executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                                      WXNString methodName, WXNParameterList inParameterList,
                                      WXNParameterList outParameterList,
                                      WXNTransaction transaction)
{
    (void)nameSpace;
    (void)instanceName;
    (void)methodName;
    (void)inParameterList;
    (void)outParameterList;
    (void)transaction;
    return WXNValue();
}

WXNValue IWexaProvider::registerObserver(WXNInstanceName instanceName,
                                         WXNSmrPtr<IWexaSubscriber> subscriber,
                                         IWexaIndication::IndicationType indicationType,
                                         WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                         WXNTransaction transaction)
{
    static const ObserverChange adding = {"IWexaProvider::registerObserver",
                                          "A NULL instance name was passed into registerObserver.",
                                          &IWexaSubscriptionFilter::addAll,
                                          &IWexaObject::registerObserver};
    return changeObserver(*this, adding, _objectCreationFilter, _objectDeletionFilter,
                          instanceName, subscriber, indicationType, filter, transaction);
}

WXNValue IWexaProvider::deregisterObserver(WXNInstanceName instanceName,
                                           WXNSmrPtr<IWexaSubscriber> subscriber,
                                           IWexaIndication::IndicationType indicationType,
                                           WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                           WXNTransaction transaction)
{
    static const ObserverChange removing = {
        "IWexaProvider::deregisterObserver",
        "A NULL instance name was passed into deregisterObserver.",
        &IWexaSubscriptionFilter::removeAll, &IWexaObject::deregisterObserver};
    return changeObserver(*this, removing, _objectCreationFilter, _objectDeletionFilter,
                          instanceName, subscriber, indicationType, filter, transaction);
}

void IWexaProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                       WXNHTTPRequest& request, bool& handled,
                                       WXNTransaction transaction)
{
    (void)in;
    (void)out;
    (void)request;
    (void)handled;
    (void)transaction;
}

void IWexaProvider::startup() {}

void IWexaProvider::postStartup() {}

void IWexaProvider::postStartupIsComplete() {}

void IWexaProvider::shutdown() {}

bool IWexaProvider::getVersion(WXNString& version)
{
    (void)version;
    return false;
}

void IWexaProvider::initialize(WXNSmrPtr<IWexaRepository> wexaRepository)
{
    _wexaRepository = wexaRepository;
}

void IWexaProvider::setWorkArea(const WXNString& workAreaPath)
{
    _workAreaPath = workAreaPath;
}

WXNString IWexaProvider::getProviderName()
{
    return WXNString(_providerSecurityName);
}

void IWexaProvider::debugDump(WXNuint32 level, std::ostream& os)
{
    (void)level;
    (void)os;
}

WXNSmrPtr<IWexaSubscriber> IWexaProvider::getStaticSubscriber()
{
    return _subscriberInterface;
}

void IWexaProvider::setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber)
{
    (void)subscriber;
}

WXNCIMStatus IWexaProvider::authorizeSubscription(const WXNInstanceName&, const ClassList&,
                                                  const WXNSmrPtr<IQueryStatement>&)
{
    return CIM_ERR_NOT_SUPPORTED;
}

WXNCIMStatus IWexaProvider::activateSubscription(const WXNInstanceName&, const ClassList&,
                                                 const WXNSmrPtr<IQueryStatement>&)
{
    return CIM_ERR_NOT_SUPPORTED;
}

WXNCIMStatus IWexaProvider::deactivateSubscription(const WXNInstanceName&, const ClassList&,
                                                   const WXNSmrPtr<IQueryStatement>&)
{
    return CIM_ERR_NOT_SUPPORTED;
}

WXNCIMStatus IWexaProvider::enableIndications()
{
    return CIM_ERR_NOT_SUPPORTED;
}

WXNCIMStatus IWexaProvider::disableIndications()
{
    return CIM_ERR_NOT_SUPPORTED;
}

void IWexaProvider::setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& providerContext)
{
    _providerContext = providerContext;
}

WXNSmrPtr<qumo::IProviderContext> IWexaProvider::getProviderContext() const
{
    return _providerContext;
}

SubscriberProxy::SubscriberProxy(qumo::IProvider* parent) : parent(parent) {}

SubscriberProxy::~SubscriberProxy()
{
    parent = nullptr;
}

bool SubscriberProxy::notify(WXNSmrPtr<IWexaIndication> indication)
{
    if (!parent->getProviderContext().IsNull())
        parent->getProviderContext()->deliverLegacyIndication(indication);
    return true;
}
