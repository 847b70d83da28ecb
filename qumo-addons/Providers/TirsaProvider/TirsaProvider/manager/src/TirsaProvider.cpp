#include "manager/TirsaProvider.h"

#include <chrono>
#include <iostream>
#include <iterator>
#include <mutex>
#include <vector>

#include "CWexaProviderException.h"
#include "Globals.h"
#include "IQumoServer.h"
#include "IWexaClass.h"
#include "ProviderUtil/WexaProviderTransaction.h"
#include "WexaProviderArgument.h"
#include "WexaProviderPluginManager.h"
#include "com/vantor/pelk/tirsa/api/AdministratorLog.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"
#include "manager/Container.h"
#include "manager/Indication.h"
#include "manager/Intrinsic.h"
#include "manager/src/Log.h"
#include "translator/Exception.h"
#include "translator/String.h"
#include "translator/Transaction.h"

namespace qumo::provider::tirsa::manager {

namespace {

using translator::C::Exception;
typedef Exception::ErrorFamily Family;

// The start-up in progress; the native session manager looks its provider
// up here while the session opens.
std::mutex currentLock;
TirsaProvider* n_providerCurrent = nullptr;

class CurrentStartup {
public:
    explicit CurrentStartup(TirsaProvider& provider)
    {
        std::lock_guard<std::mutex> hold(currentLock);
        if (n_providerCurrent != nullptr)
            throw CWexaProviderException(n_providerName, "startup",
                                         n_providerName + ": concurrent start-up", 1, nullptr);
        n_providerCurrent = &provider;
    }
    ~CurrentStartup() noexcept
    {
        std::lock_guard<std::mutex> hold(currentLock);
        n_providerCurrent = nullptr;
    }
    CurrentStartup(const CurrentStartup&) = delete;
    CurrentStartup& operator=(const CurrentStartup&) = delete;
};

// The controllers' lines on provider hosts, in the server log beside the
// bridge's own.
class ServerHostLifeLog : public com::vantor::pelk::tirsa::oopp::provider::IHostLifeLog {
public:
    void hostLine(bool failure, const std::string& text) override
    {
        logLine(WXNString(text.c_str()), failure ? WexaTraceLog::WEXA_ERROR : WexaTraceLog::WEXA_INFORMATION);
    }
};

// What the object layer tells an administrator (a start that left out
// what its files held): the server log and the console, as the server's
// own errors.
class ServerAdministratorLog : public com::vantor::pelk::tirsa::api::IAdministratorLog {
public:
    void errorLine(const std::string& text) override
    {
        logLine(WXNString(text.c_str()), WexaTraceLog::WEXA_ERROR);
        std::cout << "-E- " << text << std::endl;
    }
};

namespace Scope = translator::F::Context::Provider::Scope;
typedef translator::N::Session::D ServerTransaction;

// The callers of the server transactions started on this thread and not
// yet ended, latest last; the pointers only identify them.
struct Started {
    const ServerTransaction* transaction;
    ServerTransaction::TokenPtr token;
};
thread_local std::vector<Started> startedHere;

// The part of the instance identifier after its first ":", also before
// start-up has split it.
std::string providerIdOf(const Container& container)
{
    if (!container.f_providerId.empty())
        return container.f_providerId;
    const std::string::size_type colon = container.f_instanceId.find(':');
    return colon == std::string::npos ? std::string() : container.f_instanceId.substr(colon + 1);
}

WXNCIMStatus status(int code)
{
    return static_cast<WXNCIMStatus>(code);
}

[[noreturn]] void notSupported(const char* suffix)
{
    Exception::raise(n_providerName + suffix, Family::ERROR_FAMILY_NOT_SUPPORTED,
                     Exception::Internal);
}

// Whether the server describes the source instance's class fully; a class
// or namespace the server does not know throws the repository's error.
bool fullyDescribed(const WXNString& nameSpace, const WXNInstanceName& instanceName)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr || instanceName.IsNull())
        return false;
    WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
    if (repository.IsNull())
        return false;
    WXNSmrPtr<IWexaClass> cls = repository->getClass(nameSpace, instanceName->getClassname());
    return !cls.IsNull() && cls->hasFullMetadata();
}

// How long a request waits for a start-up in progress: far longer than a
// provider host takes to come up, short enough for a client to be told.
const std::chrono::seconds START_WAIT(60);

void endStartup(Container& container, const std::string& failure)
{
    {
        std::lock_guard<std::mutex> hold(container.start.lock);
        container.start.over = true;
        container.start.failure = failure;
    }
    container.start.ended.notify_all();
}

// Waits up to START_WAIT for the end of start-up; whether it succeeded.
bool startedUp(Container& container)
{
    Container::Start& start = container.start;
    std::unique_lock<std::mutex> hold(start.lock);
    if (!start.over) {
        logLine(WXNString(container.f_instanceId.c_str()) + ": a request waits for the start-up to end",
                WexaTraceLog::WEXA_INFORMATION);
        start.ended.wait_for(hold, START_WAIT, [&] { return start.over; });
    }
    return start.over && start.failure.empty();
}

// A request that comes before start-up has ended waits for it; one that
// start-up failed, or that it still keeps waiting after START_WAIT, is
// refused with the reason.
void awaitStartup(Container& container)
{
    if (startedUp(container))
        return;
    Container::Start& start = container.start;
    std::lock_guard<std::mutex> hold(start.lock);
    if (!start.over)
        Exception::raise(container.f_instanceId + " is still starting after " +
                             std::to_string(START_WAIT.count()) + " s",
                         Family::ERROR_FAMILY_FAILED, Exception::External);
    if (!start.failure.empty())
        Exception::raise(container.f_instanceId + " did not start: " + start.failure,
                         Family::ERROR_FAMILY_FAILED, Exception::External);
}

// One request through the object layer: the provider scope carries the
// caller and the transaction on this thread, the end step attaches the
// audit record and raises what the object-layer transaction collected.
// A failure skips the end step.
template <class Body>
void serve(const char* operation, TirsaProvider& provider, const WXNString& nameSpace,
           const WXNTransaction& transaction, Body&& body)
{
    Exception::operationGuard(operation, [&] {
        awaitStartup(provider.getContainer());
        Scope::Activate scope(transaction, provider);
        Intrinsic intrinsic(provider.getContainer(), nameSpace);
        body(intrinsic);
        Scope::Deactivate(transaction, provider.getContainer().f_session).steps();
    });
}

}  // namespace

TirsaProvider* getProviderCurrent()
{
    std::lock_guard<std::mutex> hold(currentLock);
    return n_providerCurrent;
}

TirsaProvider::TirsaProvider(const WexaProviderArgument* argument) : n_provider2(nullptr)
{
    if (argument == nullptr)
        Exception::raise("required argument is empty", Family::ERROR_FAMILY_INVALID_PARAMETER,
                         Exception::Internal);
    const WXNString instanceId = argument->getString();
    if (instanceId.isNull())
        Exception::raise("required instanceId is empty", Family::ERROR_FAMILY_INVALID_PARAMETER,
                         Exception::Internal);
    container.reset(new Container(*this));
    container->f_instanceId = translator::C::String::n2f(instanceId);
    n_provider2 = argument->getProvider();
    container->n_provider2 = n_provider2;
    WXNValSlist<WXNString> nameSpaces;
    argument->getNamespaces(nameSpaces);
    WXNValSlistIterator<WXNString> it(nameSpaces);
    while (it())
        container->f_namespaces.push_back(translator::C::String::n2f(it.key()));
}

// The wrapped native provider belongs to its own library and stays.
TirsaProvider::~TirsaProvider() noexcept = default;


// Instance data, collector and output forms.

void TirsaProvider::enumerateInstanceNames(IInstanceNameCollector& results,
                                           const WXNString& nameSpace, const WXNString& className,
                                           const WXNTransaction& transaction)
{
    if (nativeMode())
        return n_provider2->enumerateInstanceNames(results, nameSpace, className, transaction);
    serve("enumerateInstanceNames", *this, nameSpace, transaction,
          [&](Intrinsic& in) { in.EnumerateInstanceNames(results, className); });
}

void TirsaProvider::enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                                       const WXNString& className,
                                       const WXNTransaction& transaction,
                                       const PropertyList& propertyList)
{
    if (nativeMode())
        return n_provider2->enumerateInstances(results, nameSpace, className, transaction,
                                               propertyList);
    serve("enumerateInstances", *this, nameSpace, transaction, [&](Intrinsic& in) {
        in.EnumerateInstances(results, className, propertyList, transaction);
    });
}

void TirsaProvider::getInstance(WXNObject& results, const WXNString& nameSpace,
                                WXNInstanceName instanceName, WXNTransaction transaction,
                                const PropertyList& propertyList)
{
    if (nativeMode())
        return n_provider2->getInstance(results, nameSpace, instanceName, transaction,
                                        propertyList);
    serve("getInstance", *this, nameSpace, transaction,
          [&](Intrinsic& in) { in.GetInstance(results, instanceName, propertyList); });
}

// The association operations of native mode go to the object layer only
// for classes the server describes fully, and only once a session exists
// to serve them.
bool TirsaProvider::passAssociationOn(const WXNString& nameSpace,
                                      const WXNInstanceName& instanceName) const
{
    if (!nativeMode())
        return false;
    return !fullyDescribed(nameSpace, instanceName) || !container->f_session;
}

void TirsaProvider::associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                    const WXNInstanceName& instanceName,
                                    const WXNTransaction& transaction,
                                    const WXNString& assocClassName,
                                    const WXNString& resultClassName, const WXNString& role,
                                    const WXNString& resultRole)
{
    if (passAssociationOn(nameSpace, instanceName))
        return n_provider2->associatorNames(results, nameSpace, instanceName, transaction,
                                            assocClassName, resultClassName, role, resultRole);
    serve("associatorNames", *this, nameSpace, transaction, [&](Intrinsic& in) {
        in.AssociatorNames(results, instanceName, assocClassName, resultClassName, role,
                           resultRole);
    });
}

void TirsaProvider::associators(IValueCollector& results, const WXNString& nameSpace,
                                const WXNInstanceName& instanceName,
                                const WXNTransaction& transaction, const WXNString& assocClassName,
                                const WXNString& resultClassName, const WXNString& role,
                                const WXNString& resultRole, const PropertyList& propertyList)
{
    if (passAssociationOn(nameSpace, instanceName))
        return n_provider2->associators(results, nameSpace, instanceName, transaction,
                                        assocClassName, resultClassName, role, resultRole,
                                        propertyList);
    serve("associators", *this, nameSpace, transaction, [&](Intrinsic& in) {
        in.Associators(results, instanceName, assocClassName, resultClassName, role, resultRole,
                       propertyList);
    });
}

void TirsaProvider::referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                   const WXNInstanceName& instanceName,
                                   const WXNTransaction& transaction,
                                   const WXNString& resultClassName, const WXNString& role)
{
    if (passAssociationOn(nameSpace, instanceName))
        return n_provider2->referenceNames(results, nameSpace, instanceName, transaction,
                                           resultClassName, role);
    serve("referenceNames", *this, nameSpace, transaction, [&](Intrinsic& in) {
        in.ReferenceNames(results, instanceName, resultClassName, role);
    });
}

void TirsaProvider::references(IInstanceCollector& results, const WXNString& nameSpace,
                               const WXNInstanceName& instanceName,
                               const WXNTransaction& transaction, const WXNString& resultClassName,
                               const WXNString& role, const PropertyList& propertyList)
{
    if (passAssociationOn(nameSpace, instanceName))
        return n_provider2->references(results, nameSpace, instanceName, transaction,
                                       resultClassName, role, propertyList);
    serve("references", *this, nameSpace, transaction, [&](Intrinsic& in) {
        in.References(results, instanceName, resultClassName, role, propertyList);
    });
}

// List forms.

WXNObject TirsaProvider::getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                                     WXNTransaction transaction)
{
    if (nativeMode())
        return n_provider2->getInstance(nameSpace, instanceName, transaction);
    WXNObject result;
    getInstance(result, nameSpace, instanceName, transaction, PropertyList());
    return result;
}

WXNObjectList TirsaProvider::enumerateInstances(WXNString nameSpace, WXNString className,
                                                WXNTransaction transaction)
{
    if (nativeMode())
        return n_provider2->enumerateInstances(nameSpace, className, transaction);
    notSupported("::enumerateInstances");
}

WXNObjectList TirsaProvider::references(WXNString nameSpace, WXNInstanceName instanceName,
                                        WXNTransaction transaction, WXNString resultClassName,
                                        WXNString role)
{
    if (nativeMode())
        return n_provider2->references(nameSpace, instanceName, transaction, resultClassName,
                                       role);
    notSupported("::references");
}

WXNValueList TirsaProvider::associators(WXNString nameSpace, WXNInstanceName instanceName,
                                        WXNTransaction transaction, WXNString assocClassName,
                                        WXNString resultClassName, WXNString role,
                                        WXNString resultRole)
{
    if (nativeMode())
        return n_provider2->associators(nameSpace, instanceName, transaction, assocClassName,
                                        resultClassName, role, resultRole);
    notSupported("::associators");
}

// Changes and methods.

WXNInstanceName TirsaProvider::createInstance(WXNString nameSpace, WXNObject instance,
                                              WXNTransaction transaction)
{
    if (nativeMode())
        return n_provider2->createInstance(nameSpace, instance, transaction);
    WXNInstanceName result;
    serve("createInstance", *this, nameSpace, transaction,
          [&](Intrinsic& in) { in.CreateInstance(result, instance); });
    return result;
}

void TirsaProvider::modifyInstance(const WXNString& nameSpace, const WXNObject& instance,
                                   const PropertyList& propertyList,
                                   const WXNTransaction& transaction)
{
    if (nativeMode())
        return n_provider2->modifyInstance(nameSpace, instance, propertyList, transaction);
    serve("modifyInstance", *this, nameSpace, transaction,
          [&](Intrinsic& in) { in.ModifyInstance(instance, propertyList); });
}

void TirsaProvider::deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                                   const WXNTransaction& transaction)
{
    if (nativeMode())
        return n_provider2->deleteInstance(nameSpace, instanceName, transaction);
    serve("deleteInstance", *this, nameSpace, transaction,
          [&](Intrinsic& in) { in.DeleteInstance(instanceName); });
}

void TirsaProvider::setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                                const WXNString& propertyName, const WXNValue& value,
                                const WXNTransaction& transaction)
{
    if (nativeMode())
        return n_provider2->setProperty(nameSpace, instanceName, propertyName, value, transaction);
    serve("setProperty", *this, nameSpace, transaction,
          [&](Intrinsic& in) { in.SetProperty(instanceName, propertyName, value); });
}

WXNValue TirsaProvider::executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                                      WXNString methodName, WXNParameterList inParameterList,
                                      WXNParameterList outParameterList, WXNTransaction transaction)
{
    if (nativeMode())
        return n_provider2->executeMethod(nameSpace, instanceName, methodName, inParameterList,
                                          outParameterList, transaction);
    WXNValue result;
    serve("executeMethod", *this, nameSpace, transaction, [&](Intrinsic& in) {
        in.InvokeMethod(result, instanceName, methodName, inParameterList, outParameterList);
    });
    return result;
}

// Classes and other requests the object layer does not serve.

void TirsaProvider::enumerateClassNames(IStringCollector& results, const WXNString& nameSpace)
{
    if (nativeMode())
        return n_provider2->enumerateClassNames(results, nameSpace);
    notSupported("::enumerateClassNames");
}

void TirsaProvider::enumerateClasses(IClassCollector& results, const WXNString& nameSpace)
{
    if (nativeMode())
        return n_provider2->enumerateClasses(results, nameSpace);
    notSupported("::enumerateClasses");
}

WXNSmrPtr<IWexaClass> TirsaProvider::getClass(const WXNString& nameSpace,
                                              const WXNString& className)
{
    if (nativeMode())
        return n_provider2->getClass(nameSpace, className);
    notSupported("::getClass");
}

void TirsaProvider::processHTTPRequest(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                                       WXNHTTPRequest& request, bool& handled,
                                       WXNTransaction transaction)
{
    if (nativeMode())
        return n_provider2->processHTTPRequest(in, out, request, handled, transaction);
    notSupported("::processHTTPRequest");
}

WXNSmrPtr<IWexaSubscriber> TirsaProvider::getStaticSubscriber()
{
    if (nativeMode())
        return n_provider2->getStaticSubscriber();
    notSupported("::getStaticSubscriber");
}

void TirsaProvider::setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber)
{
    if (nativeMode())
        return n_provider2->setStaticSubscriber(subscriber);
    notSupported("::setStaticSubscriber");
}

// Transactions.

WXNSmrPtr<IWexaTransaction> TirsaProvider::startTransaction(
    WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo)
{
    if (nativeMode())
        return n_provider2->startTransaction(wexaTransactionInfo);
    return Exception::operationGuard("startTransaction", [&] {
        // Without a session there is no transaction: the operation itself
        // then tells the caller why (the server's answer to a failed
        // transaction start does not).
        if (!startedUp(*container))
            return WXNSmrPtr<IWexaTransaction>();
        return startServerTransaction(wexaTransactionInfo);
    });
}

void TirsaProvider::endTransaction(WXNTransaction transaction)
{
    if (nativeMode())
        return n_provider2->endTransaction(transaction);
    if (transaction.IsNull())
        return;
    Exception::operationGuard("endTransaction", [&] { endServerTransaction(transaction); });
}

// Indications.

WXNCIMStatus TirsaProvider::enableIndications()
{
    if (nativeMode())
        return n_provider2->enableIndications();
    return Exception::operationGuard("enableIndications", [&] {
        const int done = indications().enable(true);
        Intrinsic::resumeIndications(*container);
        return status(done);
    });
}

WXNCIMStatus TirsaProvider::disableIndications()
{
    if (container->state.shutdown.load())
        return CIM_SUCCESS;
    if (nativeMode())
        return n_provider2->disableIndications();
    return Exception::operationGuard("disableIndications",
                                     [&] { return status(indications().enable(false)); });
}

WXNCIMStatus TirsaProvider::authorizeSubscription(const WXNInstanceName& instanceName,
                                                  const ClassList& classes,
                                                  const WXNSmrPtr<IQueryStatement>& query)
{
    if (nativeMode())
        return n_provider2->authorizeSubscription(instanceName, classes, query);
    return Exception::operationGuard("authorizeSubscription", [&] {
        return callerMayRead(classes) ? CIM_SUCCESS : CIM_ERR_ACCESS_DENIED;
    });
}

WXNCIMStatus TirsaProvider::activateSubscription(const WXNInstanceName& instanceName,
                                                 const ClassList& classes,
                                                 const WXNSmrPtr<IQueryStatement>& query)
{
    if (nativeMode())
        return n_provider2->activateSubscription(instanceName, classes, query);
    return Exception::operationGuard("activateSubscription", [&] {
        return status(indications().subscribe(instanceName, query));
    });
}

WXNCIMStatus TirsaProvider::deactivateSubscription(const WXNInstanceName& instanceName,
                                                   const ClassList& classes,
                                                   const WXNSmrPtr<IQueryStatement>& query)
{
    if (container->state.shutdown.load())
        return CIM_SUCCESS;
    if (nativeMode())
        return n_provider2->deactivateSubscription(instanceName, classes, query);
    return Exception::operationGuard("deactivateSubscription", [&] {
        return status(indications().unsubscribe(instanceName, query));
    });
}

WXNValue TirsaProvider::registerObserver(WXNInstanceName instanceName,
                                         WXNSmrPtr<IWexaSubscriber> subscriber,
                                         IWexaIndication::IndicationType indicationType,
                                         WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                         WXNTransaction)
{
    return Exception::operationGuard("registerObserver", [&] {
        return indications().subscribe(instanceName, subscriber, indicationType, filter);
    });
}

WXNValue TirsaProvider::deregisterObserver(WXNInstanceName instanceName,
                                           WXNSmrPtr<IWexaSubscriber> subscriber,
                                           IWexaIndication::IndicationType indicationType,
                                           WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                           WXNTransaction)
{
    return Exception::operationGuard("deregisterObserver", [&] {
        return indications().unsubscribe(instanceName, subscriber, indicationType, filter);
    });
}

Indication& TirsaProvider::indications() const
{
    if (!container->f_indicationManager)
        Exception::raise(n_providerName + ": no indication manager before start-up",
                         Family::ERROR_FAMILY_FAILED, Exception::Internal);
    return *container->f_indicationManager.get();
}

WXNSmrPtr<IWexaTransaction> TirsaProvider::startServerTransaction(
    const WXNSmrPtr<WexaTransactionInfo>& info)
{
    ServerTransaction* transaction = new ServerTransaction(container->f_session, info);
    WXNSmrPtr<IWexaTransaction> result(transaction);
    startedHere.push_back(Started{transaction, transaction->getToken()});
    return result;
}

void TirsaProvider::endServerTransaction(const WXNTransaction& transaction)
{
    ServerTransaction& ours = dynamic_cast<ServerTransaction&>(*transaction);
    for (auto it = startedHere.rbegin(); it != startedHere.rend(); ++it) {
        if (it->transaction == &ours) {
            startedHere.erase(std::next(it).base());
            break;
        }
    }
    ours.end();
}

// A subscription by no caller is the server's own (a restore after
// restart) and passes. A class is this provider's when its session has it
// in any namespace.
bool TirsaProvider::callerMayRead(const ClassList& classes) const
{
    if (startedHere.empty() || startedHere.back().token.IsNull() || classes.IsNull())
        return true;
    const ServerTransaction::TokenPtr& token = startedHere.back().token;
    if (container->n_indicationManager.IsNull() || !container->f_session)
        return false;
    const qumo::IQumoServer& server = container->n_indicationManager->getQumoServer();
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*classes);
    while (it()) {
        const WXNSmrPtr<IWexaClass>& cls = it.key();
        if (cls.IsNull())
            continue;
        const WXNString nameSpace = cls->getNamespace();
        const WXNString className = cls->getName();
        if (container->f_session->findClass(std::string(className.data(), className.length()),
                                            true) == nullptr)
            continue;
        if (!server.checkRequestorAccess("class", nameSpace, className, "", token, true))
            return false;
    }
    return true;
}

// Life cycle and information.

void TirsaProvider::initialize(WXNSmrPtr<IWexaRepository> wexaRepository)
{
    if (nativeMode())
        n_provider2->initialize(wexaRepository);
    container->n_repository = wexaRepository;
}

void TirsaProvider::setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& providerContext)
{
    if (nativeMode())
        return n_provider2->setProviderContext(providerContext);
    container->n_indicationManager = providerContext;
}

WXNSmrPtr<qumo::IProviderContext> TirsaProvider::getProviderContext() const
{
    if (nativeMode())
        return n_provider2->getProviderContext();
    return container->n_indicationManager;
}

// Out-of-process hosts of the configured session run below the work area
// the server gives this provider.
void TirsaProvider::setWorkArea(const WXNString& workAreaPath)
{
    if (nativeMode())
        return n_provider2->setWorkArea(workAreaPath);
    if (!workAreaPath.isNull())
        com::vantor::pelk::tirsa::oopp::provider::OOPPControllerImpl::setWorkArea(
            std::string(workAreaPath.data(), workAreaPath.length()));
}

void TirsaProvider::debugDump(WXNuint32 level, std::ostream& os)
{
    if (nativeMode())
        n_provider2->debugDump(level, os);
}

WXNString TirsaProvider::getProviderName()
{
    if (nativeMode())
        return n_provider2->getProviderName();
    return n_providerName;
}

bool TirsaProvider::getVersion(WXNString& version)
{
    if (nativeMode())
        return n_provider2->getVersion(version);
    if (!n_pluginVersion.isNull()) {
        version = n_pluginVersion;
        return true;
    }
    return WexaProviderGetDllVersion(version);
}

void TirsaProvider::startup()
{
    CurrentStartup current(*this);
    // Before the session starts its host: its first death is told too.
    hostLifeLog = std::make_shared<ServerHostLifeLog>();
    com::vantor::pelk::tirsa::oopp::provider::OOPPControllerImpl::setLifeLog(hostLifeLog);
    // Before the sessions read their files, here and in their hosts.
    administratorLog = std::make_shared<ServerAdministratorLog>();
    com::vantor::pelk::tirsa::api::AdministratorLog::set(administratorLog);
    if (nativeMode())
        n_provider2->startup();
    try {
        Exception::operationGuard("startup", [&] { Intrinsic::startup(*container); });
    } catch (const WexaBaseException& e) {
        endStartup(*container, translator::C::String::n2f(e.getMessage()));
        throw;
    } catch (...) {
        endStartup(*container, "start-up failed");
        throw;
    }
    endStartup(*container, std::string());
}

void TirsaProvider::postStartup()
{
    if (nativeMode())
        return n_provider2->postStartup();
    Exception::operationGuard("postStartup", [&] { Intrinsic::postStartup(*container); });
}

void TirsaProvider::postStartupIsComplete()
{
    if (nativeMode())
        return n_provider2->postStartupIsComplete();
    Exception::operationGuard("postStartupIsComplete",
                              [&] { Intrinsic::postStartupIsComplete(*container); });
}

void TirsaProvider::stopBackgroundWork()
{
    if (nativeMode())
        return n_provider2->stopBackgroundWork();
    if (container->state.shutdown.load())
        return;
    Exception::operationGuard("stopBackgroundWork", [&] { Intrinsic::stopBackgroundWork(*container); });
}

void TirsaProvider::shutdown()
{
    // Marked shut down as the very last thing, on every path: from then on
    // a sibling's release may delete this object.
    struct MarkShutDown {
        std::atomic<bool>& flag;
        ~MarkShutDown() { flag.store(true); }
    } markShutDown{shutDown};
    logLine("shutdown: shutdown begins", WexaTraceLog::WEXA_INFORMATION);
    if (nativeMode()) {
        try {
            n_provider2->shutdown();
        } catch (...) {
            logLine("shutdown: Provider " + WXNString(providerIdOf(*container).c_str()) +
                        " had an exception while shutting down ... continuing",
                    WexaTraceLog::WEXA_WARNING);
        }
    }
    // The hosts have stopped once the sessions are closed; what the
    // controllers say after that is no longer the server's.
    struct EndLifeLog {
        const std::shared_ptr<com::vantor::pelk::tirsa::oopp::provider::IHostLifeLog>& log;
        ~EndLifeLog() { com::vantor::pelk::tirsa::oopp::provider::OOPPControllerImpl::clearLifeLog(log.get()); }
    } endLifeLog{hostLifeLog};
    struct EndAdministratorLog {
        const std::shared_ptr<com::vantor::pelk::tirsa::api::IAdministratorLog>& log;
        ~EndAdministratorLog() { com::vantor::pelk::tirsa::api::AdministratorLog::clear(log.get()); }
    } endAdministratorLog{administratorLog};
    Exception::operationGuard("shutdown", [&] { Intrinsic::shutdown(*container); });
}

}  // namespace qumo::provider::tirsa::manager
