#include "TirsaProvider.h"

TirsaProvider::TirsaProvider(const WXNString& instanceId, qumo::IProvider& native,
                             const WXNValSlist<WXNString>& nameSpaces)
    : _instanceId(instanceId), _native(&native), _nameSpaces(nameSpaces)
{
}

TirsaProvider::~TirsaProvider() {}

void TirsaProvider::setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                                const WXNString& propertyName, const WXNValue& value,
                                const WXNTransaction& transaction)
{
    _native->setProperty(nameSpace, instanceName, propertyName, value, transaction);
}

void TirsaProvider::enumerateInstanceNames(IInstanceNameCollector& results,
                                           const WXNString& nameSpace, const WXNString& className,
                                           const WXNTransaction& transaction)
{
    _native->enumerateInstanceNames(results, nameSpace, className, transaction);
}

void TirsaProvider::referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                   const WXNInstanceName& instanceName,
                                   const WXNTransaction& transaction,
                                   const WXNString& resultClassName, const WXNString& role)
{
    _native->referenceNames(results, nameSpace, instanceName, transaction, resultClassName, role);
}

void TirsaProvider::associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                    const WXNInstanceName& instanceName,
                                    const WXNTransaction& transaction,
                                    const WXNString& assocClassName,
                                    const WXNString& resultClassName, const WXNString& role,
                                    const WXNString& resultRole)
{
    _native->associatorNames(results, nameSpace, instanceName, transaction, assocClassName,
                             resultClassName, role, resultRole);
}

void TirsaProvider::enumerateClassNames(IStringCollector& results, const WXNString& nameSpace)
{
    _native->enumerateClassNames(results, nameSpace);
}

void TirsaProvider::enumerateClasses(IClassCollector& results, const WXNString& nameSpace)
{
    _native->enumerateClasses(results, nameSpace);
}

WXNSmrPtr<IWexaClass> TirsaProvider::getClass(const WXNString& nameSpace,
                                              const WXNString& className)
{
    return _native->getClass(nameSpace, className);
}

WXNSmrPtr<IWexaTransaction> TirsaProvider::startTransaction(
    WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo)
{
    return _native->startTransaction(wexaTransactionInfo);
}

void TirsaProvider::endTransaction(WXNTransaction transaction)
{
    _native->endTransaction(transaction);
}

WXNObject TirsaProvider::getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                                     WXNTransaction transaction)
{
    return _native->getInstance(nameSpace, instanceName, transaction);
}

void TirsaProvider::getInstance(WXNObject& results, const WXNString& nameSpace,
                                WXNInstanceName instanceName, WXNTransaction transaction,
                                const PropertyList& propertyList)
{
    _native->getInstance(results, nameSpace, instanceName, transaction, propertyList);
}

WXNObjectList TirsaProvider::enumerateInstances(WXNString nameSpace, WXNString className,
                                                WXNTransaction transaction)
{
    return _native->enumerateInstances(nameSpace, className, transaction);
}

void TirsaProvider::enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                                       const WXNString& className,
                                       const WXNTransaction& transaction,
                                       const PropertyList& propertyList)
{
    _native->enumerateInstances(results, nameSpace, className, transaction, propertyList);
}

void TirsaProvider::references(IInstanceCollector& results, const WXNString& nameSpace,
                               const WXNInstanceName& instanceName,
                               const WXNTransaction& transaction, const WXNString& resultClassName,
                               const WXNString& role, const PropertyList& propertyList)
{
    _native->references(results, nameSpace, instanceName, transaction, resultClassName, role,
                        propertyList);
}

WXNObjectList TirsaProvider::references(WXNString nameSpace, WXNInstanceName instanceName,
                                        WXNTransaction transaction, WXNString resultClassName,
                                        WXNString role)
{
    return _native->references(nameSpace, instanceName, transaction, resultClassName, role);
}

WXNValueList TirsaProvider::associators(WXNString nameSpace, WXNInstanceName instanceName,
                                        WXNTransaction transaction, WXNString assocClassName,
                                        WXNString resultClassName, WXNString role,
                                        WXNString resultRole)
{
    return _native->associators(nameSpace, instanceName, transaction, assocClassName,
                                resultClassName, role, resultRole);
}

void TirsaProvider::associators(IValueCollector& results, const WXNString& nameSpace,
                                const WXNInstanceName& instanceName,
                                const WXNTransaction& transaction, const WXNString& assocClassName,
                                const WXNString& resultClassName, const WXNString& role,
                                const WXNString& resultRole, const PropertyList& propertyList)
{
    _native->associators(results, nameSpace, instanceName, transaction, assocClassName,
                         resultClassName, role, resultRole, propertyList);
}

WXNInstanceName TirsaProvider::createInstance(WXNString nameSpace, WXNObject instance,
                                              WXNTransaction transaction)
{
    return _native->createInstance(nameSpace, instance, transaction);
}

void TirsaProvider::deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                                   const WXNTransaction& transaction)
{
    _native->deleteInstance(nameSpace, instanceName, transaction);
}

void TirsaProvider::modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                                   const PropertyList& propertyList,
                                   const WXNTransaction& transaction)
{
    _native->modifyInstance(nameSpace, instance, propertyList, transaction);
}

WXNValue TirsaProvider::executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                                      WXNString methodName, WXNParameterList inParameterList,
                                      WXNParameterList outParameterList, WXNTransaction transaction)
{
    return _native->executeMethod(nameSpace, instanceName, methodName, inParameterList,
                                  outParameterList, transaction);
}

WXNValue TirsaProvider::registerObserver(WXNInstanceName instanceName,
                                         WXNSmrPtr<IWexaSubscriber> subscriber,
                                         IWexaIndication::IndicationType indicationType,
                                         WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                         WXNTransaction transaction)
{
    return _native->registerObserver(instanceName, subscriber, indicationType, filter, transaction);
}

WXNValue TirsaProvider::deregisterObserver(WXNInstanceName instanceName,
                                           WXNSmrPtr<IWexaSubscriber> subscriber,
                                           IWexaIndication::IndicationType indicationType,
                                           WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                           WXNTransaction transaction)
{
    return _native->deregisterObserver(instanceName, subscriber, indicationType, filter,
                                       transaction);
}

void TirsaProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                       WXNHTTPRequest& request, bool& handled,
                                       WXNTransaction transaction)
{
    _native->processHTTPRequest(in, out, request, handled, transaction);
}

void TirsaProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                       WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       bool& handled, WXNTransaction transaction)
{
    _native->processHTTPRequest(in, out, request, response, handled, transaction);
}

void TirsaProvider::startup()
{
    _native->startup();
}

void TirsaProvider::postStartup()
{
    _native->postStartup();
}

void TirsaProvider::postStartupIsComplete()
{
    _native->postStartupIsComplete();
}

void TirsaProvider::shutdown()
{
    _native->shutdown();
}

bool TirsaProvider::getVersion(WXNString& version)
{
    return _native->getVersion(version);
}

void TirsaProvider::initialize(WXNSmrPtr<IWexaRepository> wexaRepository)
{
    _native->initialize(wexaRepository);
}

void TirsaProvider::setWorkArea(const WXNString& workAreaPath)
{
    _native->setWorkArea(workAreaPath);
}

WXNString TirsaProvider::getProviderName()
{
    return _native->getProviderName();
}

void TirsaProvider::debugDump(WXNuint32 level, std::ostream& os)
{
    _native->debugDump(level, os);
}

WXNSmrPtr<IWexaSubscriber> TirsaProvider::getStaticSubscriber()
{
    return _native->getStaticSubscriber();
}

void TirsaProvider::setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber)
{
    _native->setStaticSubscriber(subscriber);
}

WXNCIMStatus TirsaProvider::authorizeSubscription(const WXNInstanceName& instanceName,
                                                  const ClassList& classes,
                                                  const WXNSmrPtr<IQueryStatement>& query)
{
    return _native->authorizeSubscription(instanceName, classes, query);
}

WXNCIMStatus TirsaProvider::activateSubscription(const WXNInstanceName& instanceName,
                                                 const ClassList& classes,
                                                 const WXNSmrPtr<IQueryStatement>& query)
{
    return _native->activateSubscription(instanceName, classes, query);
}

WXNCIMStatus TirsaProvider::deactivateSubscription(const WXNInstanceName& instanceName,
                                                   const ClassList& classes,
                                                   const WXNSmrPtr<IQueryStatement>& query)
{
    return _native->deactivateSubscription(instanceName, classes, query);
}

WXNCIMStatus TirsaProvider::enableIndications()
{
    return _native->enableIndications();
}

WXNCIMStatus TirsaProvider::disableIndications()
{
    return _native->disableIndications();
}

void TirsaProvider::setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& providerContext)
{
    _native->setProviderContext(providerContext);
}

WXNSmrPtr<qumo::IProviderContext> TirsaProvider::getProviderContext() const
{
    return _native->getProviderContext();
}
