#include "Provider.h"

#include "CI_Exception.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Exception.h"
#include "IQumoServer.h"
#include "IWexaProvider.h"
#include "Instance.h"
#include "InstanceDirectory.h"
#include "MessageTable.h"
#include "ProviderCallRequestor.h"
#include "QumoConfigManager.h"
#include "VectorCollector.h"
#include "WXNLog.h"

namespace qumo {
namespace pf {

namespace {

const int32_t kNotSupported = 7;

void logError(const WXNString& source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

WXNValue booleanValue(bool value)
{
    return WXNValue(new CWexaValue(value, CWexaType::boolean));
}

WXNString versionSetting(const char* name, const char* defaultValue)
{
    WXNString version(defaultValue);
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != NULL)
        settings->getString("QUMO", name, version);
    return version;
}

} // namespace

Provider::Provider()
    : _indicationsEnabled(false), _subscriptionCount(0)
{
    _instanceManager.setProvider(this);
    _subscriberInterface = WXNSmrPtr<IWexaSubscriber>(new SubscriberProxy(this));
}

Provider::~Provider() {}

// ---- unsupported intrinsics and class operations -------------------------

void Provider::setProperty(const WXNString&, const WXNInstanceName&, const WXNString&,
                           const WXNValue&, const WXNTransaction&)
{
    throw Exception("qumo::pf::Provider", "setProperty", "intrinsic not supported",
                    kNotSupported);
}

void Provider::deleteInstance(const WXNString&, const WXNInstanceName&, const WXNTransaction&)
{
    throw Exception("deleteInstance", "DeleteInstance intrinsic not supported", kNotSupported);
}

void Provider::modifyInstance(const WXNString&, const WXNObject&, const PropertyList&,
                              const WXNTransaction&)
{
    throw Exception("modifyInstance", "ModifyInstance intrinsic not supported", kNotSupported);
}

WXNInstanceName Provider::createInstance(WXNString, WXNObject, WXNTransaction)
{
    return WXNInstanceName();
}

void Provider::enumerateClassNames(IStringCollector&, const WXNString&)
{
    CI_ASSERT(! "enumerateClassNames (not) implemented");
}

void Provider::enumerateClasses(IClassCollector&, const WXNString&)
{
    CI_ASSERT(! "enumerateClasses (not) implemented");
}

WXNSmrPtr<IWexaClass> Provider::getClass(const WXNString&, const WXNString&)
{
    CI_ASSERT(! "getClass (not) implemented");
    return WXNSmrPtr<IWexaClass>();
}

// ---- instance operations -------------------------------------------------

void Provider::getInstance(WXNObject& results, const WXNString&, WXNInstanceName instanceName,
                           WXNTransaction, const PropertyList&)
{
    results = _instanceManager.getInstance(instanceName);
}

WXNObject Provider::getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                                WXNTransaction transaction)
{
    WXNObject result;
    getInstance(result, nameSpace, instanceName, transaction, PropertyList());
    return result;
}

void Provider::enumerateInstances(IInstanceCollector& results, const WXNString&,
                                  const WXNString& className, const WXNTransaction&,
                                  const PropertyList&)
{
    _instanceManager.enumerateInstances(results, className);
}

WXNObjectList Provider::enumerateInstances(WXNString nameSpace, WXNString className,
                                           WXNTransaction transaction)
{
    VectorCollector<WXNObject> collector;
    enumerateInstances(collector, nameSpace, className, transaction, PropertyList());
    return collector.toList();
}

void Provider::references(IInstanceCollector& results, const WXNString&,
                          const WXNInstanceName& instanceName, const WXNTransaction&,
                          const WXNString& resultClassName, const WXNString& role,
                          const PropertyList&)
{
    _instanceManager.references(results, instanceName, resultClassName, role);
}

WXNObjectList Provider::references(WXNString nameSpace, WXNInstanceName instanceName,
                                   WXNTransaction transaction, WXNString resultClassName,
                                   WXNString role)
{
    VectorCollector<WXNObject> collector;
    references(collector, nameSpace, instanceName, transaction, resultClassName, role,
               PropertyList());
    return collector.toList();
}

void Provider::associators(IValueCollector& results, const WXNString& nameSpace,
                           const WXNInstanceName& instanceName, const WXNTransaction&,
                           const WXNString& assocClassName, const WXNString& resultClassName,
                           const WXNString& role, const WXNString& resultRole,
                           const PropertyList&)
{
    _instanceManager.associators(results, nameSpace, instanceName, assocClassName, role,
                                 resultRole, resultClassName, getWexaRepository());
}

WXNValueList Provider::associators(WXNString nameSpace, WXNInstanceName instanceName,
                                   WXNTransaction transaction, WXNString assocClassName,
                                   WXNString resultClassName, WXNString role,
                                   WXNString resultRole)
{
    VectorCollector<WXNValue> collector;
    associators(collector, nameSpace, instanceName, transaction, assocClassName,
                resultClassName, role, resultRole, PropertyList());
    return collector.toList();
}

void Provider::enumerateInstanceNames(IInstanceNameCollector& results,
                                      const WXNString& nameSpace, const WXNString& className,
                                      const WXNTransaction& transaction)
{
    VectorCollector<WXNObject> collector;
    enumerateInstances(collector, nameSpace, className, transaction, PropertyList());
    for (VectorCollector<WXNObject>::const_iterator it = collector.begin();
         it != collector.end(); ++it)
        results.add((*it)->getInstanceName());
}

void Provider::referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                              const WXNInstanceName& instanceName,
                              const WXNTransaction& transaction,
                              const WXNString& resultClassName, const WXNString& role)
{
    VectorCollector<WXNObject> collector;
    references(collector, nameSpace, instanceName, transaction, resultClassName, role,
               PropertyList());
    for (VectorCollector<WXNObject>::const_iterator it = collector.begin();
         it != collector.end(); ++it)
        results.add((*it)->getInstanceName());
}

void Provider::associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                               const WXNInstanceName& instanceName,
                               const WXNTransaction& transaction,
                               const WXNString& assocClassName,
                               const WXNString& resultClassName, const WXNString& role,
                               const WXNString& resultRole)
{
    VectorCollector<WXNValue> collector;
    associators(collector, nameSpace, instanceName, transaction, assocClassName,
                resultClassName, role, resultRole, PropertyList());
    for (VectorCollector<WXNValue>::const_iterator it = collector.begin();
         it != collector.end(); ++it) {
        const WXNValue& value = *it;
        if (value.IsNull())
            continue;
        WXNSmrPtr<IWexaType> type = value->getType();
        if (type->isReference()) {
            results.add(value->getReference());
        } else if (!type->isAtomic() && !type->isArray()) {
            results.add(value->getObject()->getInstanceName());
        } else {
            CI_ASSERT(! "Unknown item type.");
        }
    }
}

// ---- methods and observers -----------------------------------------------

WXNValue Provider::executeMethod(WXNString, WXNInstanceName instanceName, WXNString methodName,
                                 WXNParameterList inParameterList,
                                 WXNParameterList outParameterList, WXNTransaction transaction)
{
    WXNSmrPtr<Instance> instance = _instanceManager.getPFInstance(instanceName, NULL);
    if (instance.IsNull()) {
        WXNString text("Exception: Object not found : ");
        text += methodName;
        text += " : ";
        text += instanceName->toString();
        logError("qumo::pf::Provider::executeMethod()", text);
        throw Exception("qumo::pf::Provider::executeMethod()",
                        MessageTable::E_PFPROVIDER_ERROR_OBJECT_NOT_FOUND,
                        MessageTable::E_PFPROVIDER_CODE_OBJECT_NOT_FOUND);
    }
    WXNValue result =
        instance->executeMethod(methodName, inParameterList, outParameterList, transaction);
    logAuditInfo(result, transaction, instanceName, methodName);
    return result;
}

WXNValue Provider::registerObserver(WXNInstanceName instanceName,
                                    WXNSmrPtr<IWexaSubscriber> subscriber,
                                    IWexaIndication::IndicationType indicationType,
                                    WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                    WXNTransaction transaction)
{
    WXNObject object;
    getInstance(object, "", instanceName, transaction, PropertyList());
    if (object.IsNull()) {
        logError("qumo::pf::Provider", "A NULL instance name was passed into registerObserver.");
        return booleanValue(false);
    }
    return booleanValue(object->registerObserver(subscriber, indicationType, filter));
}

WXNValue Provider::deregisterObserver(WXNInstanceName instanceName,
                                      WXNSmrPtr<IWexaSubscriber> subscriber,
                                      IWexaIndication::IndicationType indicationType,
                                      WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                      WXNTransaction transaction)
{
    WXNObject object;
    getInstance(object, "", instanceName, transaction, PropertyList());
    if (object.IsNull()) {
        logError("qumo::pf::Provider",
                 "A NULL instance name was passed into deregisterObserver.");
        return booleanValue(false);
    }
    return booleanValue(object->deregisterObserver(subscriber, indicationType, filter));
}

void Provider::processHTTPRequest(WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                                  WXNHTTPRequest&, bool&, WXNTransaction)
{
}

void Provider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                  WXNHTTPRequest& request, WXNHTTPResponse&, bool& handled,
                                  WXNTransaction transaction)
{
    processHTTPRequest(in, out, request, handled, transaction);
}

// ---- life cycle and handles ----------------------------------------------

void Provider::postStartupIsComplete() {}

void Provider::initialize(WXNSmrPtr<IWexaRepository> wexaRepository)
{
    _wexaRepository = wexaRepository;
}

void Provider::setWorkArea(const WXNString& workAreaPath) { _workAreaPath = workAreaPath; }

void Provider::debugDump(WXNuint32, std::ostream&) {}

WXNSmrPtr<IWexaSubscriber> Provider::getStaticSubscriber() { return _subscriberInterface; }

WXNSmrPtr<IWexaSubscriber> Provider::getStaticSubscriber() const { return _subscriberInterface; }

void Provider::setStaticSubscriber(WXNSmrPtr<IWexaSubscriber>) {}

void Provider::setProviderContext(const WXNSmrPtr<IProviderContext>& providerContext)
{
    _providerContext = providerContext;
}

WXNSmrPtr<IProviderContext> Provider::getProviderContext() const { return _providerContext; }

InstanceManager& Provider::getInstanceManager() { return _instanceManager; }

const InstanceManager& Provider::getInstanceManager() const { return _instanceManager; }

// ---- subscriptions and indications ---------------------------------------

WXNCIMStatus Provider::authorizeSubscription(const WXNInstanceName& instanceName,
                                             const ClassList& classes,
                                             const WXNSmrPtr<IQueryStatement>&)
{
    if (classes.IsNull())
        return CIM_SUCCESS;
    if (_providerContext.IsNull())
        return CIM_ERR_ACCESS_DENIED;
    // The caller comes from the provider transaction this call runs in; the
    // server's own subscriptions (a restore at start-up) carry none.
    if (ProviderCallRequestor::isServerOwnCall())
        return CIM_SUCCESS;
    const IQumoServer::SecurityToken requestor = ProviderCallRequestor::getToken();
    const WXNString subscriptionNameSpace =
        instanceName.IsNull() || instanceName->getNameSpacePath().IsNull()
            ? WXNString()
            : instanceName->getNameSpacePath()->getLocalNameSpacePath();
    const IQumoServer& server = _providerContext->getQumoServer();
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*classes);
    while (++it) {
        const WXNSmrPtr<IWexaClass>& indicationClass = it.key();
        if (indicationClass.IsNull())
            continue;
        // Each class is checked where it lives.
        WXNString nameSpace = indicationClass->getNamespace();
        if (nameSpace.isNull())
            nameSpace = subscriptionNameSpace;
        // Outside a provider call there is no token: the server's check then
        // allows only while authentication is switched off.
        if (!server.checkRequestorAccess("class", nameSpace, indicationClass->getName(), "",
                                         requestor, true))
            return CIM_ERR_ACCESS_DENIED;
    }
    return CIM_SUCCESS;
}

WXNCIMStatus Provider::activateSubscription(const WXNInstanceName&, const ClassList&,
                                            const WXNSmrPtr<IQueryStatement>&)
{
    ++_subscriptionCount;
    return CIM_SUCCESS;
}

WXNCIMStatus Provider::deactivateSubscription(const WXNInstanceName&, const ClassList&,
                                              const WXNSmrPtr<IQueryStatement>&)
{
    // Concurrent deactivations never take the count below zero.
    int32_t count = _subscriptionCount.load();
    while (count > 0 && !_subscriptionCount.compare_exchange_weak(count, count - 1)) {
    }
    return CIM_SUCCESS;
}

WXNCIMStatus Provider::enableIndications()
{
    _indicationsEnabled = true;
    return CIM_SUCCESS;
}

WXNCIMStatus Provider::disableIndications()
{
    _indicationsEnabled = false;
    return CIM_SUCCESS;
}

bool Provider::hasActiveSubscribers(const WXNString&, const WXNObject&) const
{
    return _subscriptionCount > 0;
}

WXNString Provider::getNextIndicationIdentifier()
{
    // The server's numbers never come twice, across restarts too.
    const WXNSmrPtr<IProviderContext> context = _providerContext;
    const unsigned long long n = context.IsNull() ? IProviderContext::numberAcrossRuns()
                                                  : context->nextIndicationNumber();
    WXNString identifier("VANTOR:");
    identifier += getProviderName();
    identifier += ".";
    identifier += WXNString(std::to_string(n).c_str());
    return identifier;
}

WXNString Provider::getSMIServerProfileVersion()
{
    return versionSetting("SMIServerProfileVersion", "1.1.0");
}

WXNString Provider::getSMIProfileRegistrationVersion()
{
    return versionSetting("SMIProfileRegistrationVersion", "1.0.0");
}

} // namespace pf
} // namespace qumo
