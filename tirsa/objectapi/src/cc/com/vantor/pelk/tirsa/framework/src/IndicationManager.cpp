#include "com/vantor/pelk/tirsa/framework/IndicationManager.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/framework/IndicationQueue.h"

#include <new>

namespace com::vantor::pelk::tirsa::framework {

namespace bl = bexl::log;
namespace ind = api::ind;

const char* const IndicationManagerShutdown::CLASS_NAME = "IndicationManagerShutdown";
const char* const IndicationManager::CLASS_NAME = "IndicationManager";

IndicationManager* IndicationManager::_pSingleton = nullptr;
CI_AutoPtr_U<IndicationManagerShutdown> IndicationManager::_pShutdown;
namespace {
// Never destroyed: the handler may still take it while the process exits.
// Kept in static storage, not on the heap, so that it is no leak once the
// session registry unloads this library.
alignas(bexl::mt::CriticalSection) unsigned char criticalSectionStorage[sizeof(
    bexl::mt::CriticalSection)];
}  // namespace
bexl::mt::CriticalSection& IndicationManager::_criticalSection =
    *new (criticalSectionStorage) bexl::mt::CriticalSection(true);

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

const uint16_t SUBSCRIPTION_ENABLED = 2;
const uint16_t SUBSCRIPTION_DISABLED = 4;

}  // namespace

// ---------------------------------------------------------------------------
// FunctionTracker

FunctionTracker::FunctionTracker(const char* functionName)
    : _functionName(functionName != nullptr ? functionName : "<unknown>")
{
    FW_LOG(bl::Severity_DEBUG, "==> Entering " << _functionName);
}

FunctionTracker::~FunctionTracker()
{
    FW_LOG(bl::Severity_DEBUG, "==> Exiting " << _functionName);
}

// ---------------------------------------------------------------------------
// IndicationManagerShutdown

IndicationManagerShutdown::IndicationManagerShutdown(const api::SessionRef& session)
    : _shutdown(false), _mySession(session)
{
}

IndicationManagerShutdown::~IndicationManagerShutdown()
{
    // The meta-session keeps plain pointers: a destroyed handler must not
    // stay on its list. At process exit the registry may be gone already.
    try {
        remove();
    } catch (...) {
    }
}

void IndicationManagerShutdown::run()
{
    FunctionTracker track(__PRETTY_FUNCTION__);
    Holder hold(IndicationManager::_criticalSection.acquire());
    IndicationManager::shutdown();
    _mySession = api::SessionRef();
}

std::string IndicationManagerShutdown::name() const
{
    return "IndicationManagerShutdown";
}

api::SessionRef IndicationManagerShutdown::getSession() const
{
    return _mySession;
}

// ---------------------------------------------------------------------------
// IndicationManager

void IndicationManager::initialize(const api::SessionRef& indicationSession)
{
    FW_ASSERT_TEXT(indicationSession, "NULL != indicationSession");
    FW_ASSERT_TEXT(nullptr == _pSingleton, "NULL == _pSingleton");
    CI_AutoPtr_U<IndicationManagerShutdown> replaced;
    IndicationManagerShutdown* handler = nullptr;
    {
        Holder hold(_criticalSection.acquire());
        if (_pSingleton == nullptr) {
            _pSingleton = new IndicationManager(indicationSession);
            handler = new IndicationManagerShutdown(indicationSession);
            replaced = _pShutdown;
            _pShutdown = handler;
        }
        FW_ASSERT_TEXT(nullptr != _pSingleton, "NULL != _pSingleton");
    }
    // The meta-session's lock is taken only after this manager's lock is
    // let go: the meta-session runs the shutdown handler, which takes this
    // manager's lock, while it holds its own.
    if (replaced.get() != nullptr)
        replaced->remove();
    if (handler != nullptr)
        (void)handler->add();
}

IndicationManager::IndicationManager(const api::SessionRef& indicationSession)
    : _mySession(), _mySubscriptionNum(0)
{
    FunctionTracker track(__PRETTY_FUNCTION__);
    IndicationQueue::startup();
    _mySession = indicationSession;
}

IndicationManager::~IndicationManager() noexcept(false)
{
    FunctionTracker track(__PRETTY_FUNCTION__);
    FW_LOG(bl::Severity_DEBUG, "Shutting down Indication manager, session refCount "
                                   << static_cast<unsigned long>(_mySession->refCount(true)));
    disableAllSubscriptions();
    FW_LOG(bl::Severity_DEBUG,
           "Remaining session refCount " << static_cast<unsigned long>(_mySession->refCount(true)));
    _mySession = api::SessionRef();
}

IndicationManager& IndicationManager::getInstance()
{
    Holder hold(_criticalSection.acquire());
    if (_pShutdown.get() != nullptr && _pShutdown->getShutdown())
        throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED,
                                  api::ERROR_FLAG_LOGICAL, 0,
                                  "Indication Manager is already shutdown");
    FW_ASSERT_TEXT(nullptr != _pSingleton, "NULL != _pSingleton");
    return *_pSingleton;
}

void IndicationManager::shutdown()
{
    Holder hold(_criticalSection.acquire());
    if (_pSingleton == nullptr)
        return;
    IndicationManager* manager = _pSingleton;
    try {
        FW_ASSERT_TEXT(!_pShutdown->getShutdown(), "!_pShutdown->getShutdown()");
        FW_LOG(bl::Severity_DEBUG, "Shutting down the indication manager");
        _pShutdown->setShutdown(true);
        // No manager counts once its destruction has begun, even if it fails.
        _pSingleton = nullptr;
        delete manager;
    } catch (const api::Exception& e) {
        logCaught(__FILE__, __LINE__,
                          "Exception caught when shutting down IndicationManager : ", e);
    } catch (...) {
        FW_LOG(bl::Severity_ERROR, "Unknown error when shutting down IndicationManager ");
    }
}

void IndicationManager::disableSubscription(const api::InstanceRef& subscription)
{
    ind::Operations::setSubscriptionState(subscription, SUBSCRIPTION_DISABLED);
}

void IndicationManager::disableAllSubscriptions()
{
    FW_LOG(bl::Severity_DEBUG, "Shutting down IndicationQueue");
    IndicationQueue::shutdown();
    const ind::DefFactoryRef defs = ind::getDefFactory(_mySession);
    FW_LOG(bl::Severity_DEBUG, "disabling all subscriptions");
    api::Session::InstanceIteratorRef subscriptions = _mySession->getCachedInstances(
        defs->getCIM_IndicationSubscriptionClassDef(), api::PropertySet::EMPTY);
    while (subscriptions->hasNext()) {
        const api::InstanceRef subscription = subscriptions->next();
        FW_LOG(bl::Severity_DEBUG, "Disabling " << subscription->instanceName());
        const api::InstanceRef filter = subscription->getProperty("Filter").getValue().getReference();
        if (fwLogs(bl::Severity_DEBUG)) {
            const std::string query = filter->getProperty("Query").getValue().getString();
            FW_LOG(bl::Severity_DEBUG, "Filter: " << query);
        }
        ind::Operations::setSubscriptionState(subscription, SUBSCRIPTION_DISABLED);
    }
    FW_LOG(bl::Severity_DEBUG, "Done disabling all subscriptions!");
}

api::InstanceRef IndicationManager::createSubscription(
    const ind::IndicationReceiverRef& receiverRef, const std::string& filter, bool enabled)
{
    FW_LOG(bl::Severity_DEBUG, "creating subscription with filter: " << filter);
    Holder hold(_criticalSection.acquire());
    FW_ASSERT_TEXT(!_pShutdown->getShutdown(), "!_pShutdown->getShutdown()");
    FW_ASSERT_TEXT(receiverRef, "NULL != receiverRef");
    const std::string number = std::to_string(++_mySubscriptionNum);
    const ind::IndicationFactoryRef factory = ind::getIndicationFactory(_mySession);
    const api::InstanceRef destination =
        factory->createListenerDestination("Framework_ListenerDestination_" + number, receiverRef);
    const api::InstanceRef filterInstance =
        factory->createFilter("Framework_IndicationFilter_" + number, filter, "DMTF:CQL", false);
    const api::InstanceRef subscription = factory->createSubscription(filterInstance, destination);
    if (enabled)
        ind::Operations::setSubscriptionState(subscription, SUBSCRIPTION_ENABLED);
    return subscription;
}

void IndicationManager::sendInstIndication(Kind kind, const api::InstanceRef& sourceInstance,
                                           const api::InstanceRef& previousInstance)
{
    static const char* const LEADS[] = {"created instance: ", "deleted instance: ",
                                        "modified instance: "};
    FW_LOG(bl::Severity_DEBUG, LEADS[static_cast<int>(kind)] << sourceInstance->instanceName());
    // Before the section: a framework instance takes its session's lock.
    sourceInstance->assurePopulated();
    Holder hold(_criticalSection.acquire());
    FW_ASSERT_TEXT(!_pShutdown->getShutdown(), "!_pShutdown->getShutdown()");
    const ind::IndicationFactoryRef factory = ind::getIndicationFactory(_mySession);
    api::InstanceRef indication;
    switch (kind) {
    case Kind::Creation: indication = factory->createInstCreation(sourceInstance); break;
    case Kind::Deletion: indication = factory->createInstDeletion(sourceInstance); break;
    case Kind::Modification:
        indication = factory->createInstModification(sourceInstance, previousInstance);
        break;
    }
    IndicationQueue::getInstance().sendIndication(indication);
}

void IndicationManager::sendInstCreation(const api::InstanceRef& sourceInstance)
{
    sendInstIndication(Kind::Creation, sourceInstance, api::InstanceRef());
}

void IndicationManager::sendInstDeletion(const api::InstanceRef& sourceInstance)
{
    sendInstIndication(Kind::Deletion, sourceInstance, api::InstanceRef());
}

void IndicationManager::sendInstModification(const api::InstanceRef& sourceInstance,
                                             const api::InstanceRef& previousInstance)
{
    sendInstIndication(Kind::Modification, sourceInstance, previousInstance);
}

api::InstanceRef IndicationManager::createAlertIndication(const api::PropertySet& properties)
{
    FW_ASSERT_TEXT(!_pShutdown->getShutdown(), "!_pShutdown->getShutdown()");
    return ind::getIndicationFactory(_mySession)->createAlert(properties);
}

api::InstanceRef IndicationManager::createAlertIndication()
{
    FunctionTracker track(__PRETTY_FUNCTION__);
    return createAlertIndication(api::PropertySet());
}

void IndicationManager::sendAlertIndication(const api::InstanceRef& alertIndication)
{
    FW_LOG(bl::Severity_DEBUG, "sending alert indication " << alertIndication->instanceName());
    Holder hold(_criticalSection.acquire());
    FW_ASSERT_TEXT(!_pShutdown->getShutdown(), "!_pShutdown->getShutdown()");
    FW_ASSERT_TEXT(alertIndication->getSession().get() == this->getSession().get(),
               "alertIndication->getSession() == this->getSession()");
    IndicationQueue::getInstance().sendIndication(alertIndication);
}

}  // namespace com::vantor::pelk::tirsa::framework
