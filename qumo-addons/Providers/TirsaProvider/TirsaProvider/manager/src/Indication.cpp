#include "manager/Indication.h"

#include <sstream>

#include "CWexaBaseObject.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IProviderContext.h"
#include "IQueryStatement.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaValue.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WXNValSlist.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/UniqueID.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstCreation.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstModification.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "Globals.h"
#include "translator/Exception.h"
#include "translator/Indication.h"
#include "translator/InstanceName.h"
#include "translator/Property.h"
#include "translator/String.h"
#include "translator/Value.h"

namespace qumo::provider::tirsa::manager {

namespace api = com::vantor::pelk::tirsa::api;
namespace bexl = com::vantor::pelk::bexl;
namespace C = translator::C;

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Hold;

namespace {

const uint16_t Enabled = api::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled;
const uint16_t Disabled = api::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled;
const char* const VantorNamespace = "root/vantor";

// Values from requests and indications may carry control bytes: never
// raw into the log.
void log(const std::string& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(n_providerName, C::String::f2n(bexl::type::StringOps::escapeControls(text)), severity,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

std::string describe(const api::Instance& instance)
{
    std::ostringstream os;
    os << instance;
    return os.str();
}

// The "Name" key of the instance that a reference key of the name points
// to; empty when either is missing.
std::string referencedName(const WXNSmrPtr<IWexaProperty>& reference)
{
    if (reference.IsNull() || reference->getValue().IsNull())
        return std::string();
    WXNSmrPtr<IWexaInstanceName> target = reference->getValue()->getReference();
    WXNSmrPtr<IWexaProperty> name = C::InstanceName::n2n(target, WXNString("Name"));
    if (name.IsNull() || name->getValue().IsNull())
        return std::string();
    return C::String::n2f(name->getValue()->toString());
}

}  // namespace

const char* const Indication::queryLanguageDefault = "DMTF:CQL";

Indication::Subscription::Subscription(const bexl::mem::RcoRef<api::CIM_IndicationSubscription>& subscription,
                                       Source source)
    : f_subscription(subscription), source(source)
{
}

Indication::Subscription::~Subscription() {}

Indication::Subscription& Indication::Subscription::operator+=(const WXNSmrPtr<IWexaSubscriber>& subscriber)
{
    n_subscribers.push_back(subscriber);
    return *this;
}

Indication::Indication(api::SessionRef& session, WXNSmrPtr<qumo::IProviderContext>& context)
    : f_session(session), n_indicationManager(context), sync(true), historyMax(64), f_stateCurrent(Disabled)
{
}

Indication::~Indication()
{
    try {
        shutdown();
    } catch (const std::exception& e) {
        log(std::string("indication manager release: ") + e.what(), WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        log("indication manager release: unknown exception", WexaTraceLog::WEXA_ERROR);
    }
}

void Indication::setState(Subscription& record, uint16_t state)
{
    record.f_subscription->setSubscriptionState(state);
}

void Indication::forget()
{
    for (auto& entry : f_subscriptionsIn)
        setState(*entry.second, Disabled);
    // A record displaced from the name-in map by a second activation under
    // the same name lives on in the name-out map only; it is forgotten too,
    // so it must not stay enabled in the session.
    for (auto& entry : f_subscriptionsOut) {
        const auto in = f_subscriptionsIn.find(entry.second->f_subscriptionNameIn);
        if (in == f_subscriptionsIn.end() || in->second.get() != entry.second.get())
            setState(*entry.second, Disabled);
    }
    f_subscriptionsIn.clear();
    f_subscriptionsOut.clear();
}

int Indication::enable(bool flag)
{
    {
        Hold hold(sync.acquire());
        const uint16_t wanted = flag ? Enabled : Disabled;
        if (f_stateCurrent == wanted)
            return 0;
        // The subscriptions stay enabled in the session while disabled:
        // what is raised then still arrives, and is counted.
        if (flag) {
            for (auto& entry : f_subscriptionsIn)
                setState(*entry.second, wanted);
            reportDropped();
        }
        f_stateCurrent = wanted;
    }
    // What was admitted before is handed on before the server stops
    // taking it.
    if (!flag)
        flush();
    return 0;
}

void Indication::shutdown()
{
    stopHandOff();
    Hold hold(sync.acquire());
    forget();
    f_stateCurrent = Disabled;
    reportDropped();
}

void Indication::reportDropped()
{
    if (droppedWhileDisabled == 0)
        return;
    log(std::to_string(droppedWhileDisabled) +
            " indications arrived while indications were disabled and were not delivered",
        WexaTraceLog::WEXA_WARNING);
    droppedWhileDisabled = 0;
}

Indication::SubscriptionRef Indication::getSubscription(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                                                        std::string& nameIn)
{
    if (subscriptionName.IsNull())
        return SubscriptionRef();
    nameIn = C::String::n2f(subscriptionName->toFullPathString());
    const auto found = f_subscriptionsIn.find(nameIn);
    return found == f_subscriptionsIn.end() ? SubscriptionRef() : found->second;
}

Indication::SubscriptionRef Indication::subscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                                                  const WXNString& queryLanguage, const WXNString& query,
                                                  const std::string& nameIn, Source source)
{
    std::string filterName;
    std::string destination;
    const WXNSmrPtr<IWexaProperty> filterKey = C::InstanceName::n2n(subscriptionName, WXNString("Filter"));
    if (!filterKey.IsNull()) {
        destination = C::String::n2f(subscriptionName->toFullPathString());
        filterName = referencedName(filterKey);
    }
    if (filterName.empty())
        filterName = "Filter";
    std::string handlerName = referencedName(C::InstanceName::n2n(subscriptionName, WXNString("Handler")));
    if (handlerName.empty())
        handlerName = "Handler";

    const std::string prefix = C::String::n2f(n_providerName) + "." + f_session->getConfigSessionId() + ".";
    api::ind::IndicationFilterRef filter(new api::ind::IndicationFilter(
        f_session, prefix + filterName + "." + C::String::f2f(bexl::sys::UniqueID::nextUid64()),
        bexl::mem::ConstRcoRef<api::CIM_System>(), source == Client));
    filter->setQueryLanguage(queryLanguage.isNull() ? std::string(queryLanguageDefault)
                                                    : C::String::n2f(queryLanguage));
    filter->setQuery(C::String::n2f(query));

    api::ind::ListenerDestinationRef listener(new api::ind::ListenerDestination(
        f_session, prefix + handlerName + "." + C::String::f2f(bexl::sys::UniqueID::nextUid64()),
        bexl::mem::ConstRcoRef<api::CIM_System>()));
    listener->registerReceiver(api::ind::IndicationReceiverRef(this));

    api::ind::IndicationSubscriptionRef made(new api::ind::IndicationSubscription(f_session, filter, listener));
    SubscriptionRef record(new Subscription(bexl::mem::RcoRef<api::CIM_IndicationSubscription>(made), source));
    record->f_subscriptionNameIn = nameIn;
    record->f_subscriptionNameOut = made->instanceName();
    record->f_destination = destination;
    setState(*record, Enabled);

    f_subscriptionsIn[record->f_subscriptionNameIn] = record;
    f_subscriptionsOut[record->f_subscriptionNameOut] = record;
    return record;
}

int Indication::subscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                          const WXNSmrPtr<IQueryStatement>& statement)
{
    const std::string nameIn = C::String::n2f(subscriptionName->toFullPathString());
    Hold hold(sync.acquire());
    const WXNString query = statement->getQuery();
    const WXNString language = statement->getQueryLanguage();
    subscribe(subscriptionName, language, query, nameIn, Client);
    return 0;
}

int Indication::unsubscribe(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                            const WXNSmrPtr<IQueryStatement>&)
{
    Hold hold(sync.acquire());
    std::string nameIn;
    const SubscriptionRef record = getSubscription(subscriptionName, nameIn);
    if (!record) {
        log("No subscription found while unsubscribing. details: " + nameIn, WexaTraceLog::WEXA_INFORMATION);
        return 6;
    }
    setState(*record, Disabled);
    f_subscriptionsIn.erase(record->f_subscriptionNameIn);
    f_subscriptionsOut.erase(record->f_subscriptionNameOut);
    return 0;
}

namespace {

[[noreturn]] void refuse(const std::string& text)
{
    C::Exception::raise(
        C::String::n2f(n_providerName) + "::registerProvider : Error while attempting to subscribe. " + text,
        api::ERROR_FAMILY_INVALID_PARAMETER, C::Exception::Internal);
}

WXNSmrPtr<IWexaProperty> stringKey(const char* name, const WXNString& value)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(WXNString(name), WXNSmrPtr<IWexaValue>(new CWexaValue(value)), true));
}

WXNSmrPtr<IWexaProperty> referenceKey(const char* name, const WXNSmrPtr<IWexaInstanceName>& target)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(WXNString(name), WXNSmrPtr<IWexaValue>(new CWexaValue(target)), true));
}

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > KeyList;

// A "VANTOR_" end of a synthesized subscription: its class, the server's
// system and the given name.
WXNSmrPtr<IWexaInstanceName> endName(const char* className, const WXNString& host, const WXNString& name,
                                     const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    KeyList keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(stringKey("CreationClassName", WXNString(className)));
    keys->append(stringKey("SystemCreationClassName", WXNString("QUMO_System")));
    keys->append(stringKey("SystemName", host));
    keys->append(stringKey("Name", name));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(WXNString(className), keys, path));
}

WXNSmrPtr<IWexaValue> success()
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(true, CWexaType::boolean));
}

}  // namespace

WXNSmrPtr<IWexaInstanceName> Indication::getInstanceName(IWexaIndication::IndicationType indicationType,
                                                         const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                                                         WXNString& queryLanguage, WXNString& query) const
{
    const int type = static_cast<int>(indicationType);
    std::string indicationClass;
    if (type == IWexaIndication::IndicationChange)
        indicationClass = api::CIM_InstModification::classDef().getName();
    else if (type == IWexaIndication::IndicationCreation)
        indicationClass = api::CIM_InstCreation::classDef().getName();
    else if (type == IWexaIndication::IndicationDestruction)
        indicationClass = api::CIM_InstDeletion::classDef().getName();
    else
        refuse("Unsupported indication type: " + std::to_string(type));

    WXNSmrPtr<WXNValSlist<WXNString> > list;
    if (!filter.IsNull())
        list = filter->getFilterList();
    if (list.IsNull())
        refuse("Filter list is NULL");
    const size_t count = list->entries();
    const bool countFits = type == IWexaIndication::IndicationChange ? count >= 1 : count == 1;
    if (!countFits)
        refuse("Incorrect number of filters: " + std::to_string(count) +
               " for given indicationType: " + std::to_string(type));

    const std::string classPath = C::String::n2f(list->at(0));
    const std::string::size_type colon = classPath.find(':');
    if (colon == std::string::npos)
        refuse("Filter classpath is in incorrect format: " + classPath);
    const std::string nameSpace = classPath.substr(0, colon);
    const std::string className = classPath.substr(colon + 1);

    std::string text = "SELECT * FROM " + indicationClass + " WHERE SourceInstance ISA " + className;
    if (type == IWexaIndication::IndicationChange && count > 1) {
        text += " AND ( ";
        bool first = true;
        for (size_t i = 1; i < count; ++i) {
            const std::string property = C::String::n2f(list->at(i));
            if (property.empty())
                continue;
            if (!first)
                text += " OR ";
            first = false;
            text += "SourceInstance." + property + " <> PreviousInstance." + property;
        }
        text += " )";
    }
    queryLanguage = WXNString(queryLanguageDefault);
    query = C::String::f2n(text);

    const WXNString host =
        n_indicationManager.IsNull() ? WXNString() : n_indicationManager->getAdvertisedHostName();
    const WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, C::String::f2n(nameSpace)));
    KeyList keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(referenceKey("Filter", endName("VANTOR_IndicationFilter", host, query, path)));
    keys->append(referenceKey(
        "Handler", endName("VANTOR_ListenerDestinationCIMXML", host, WXNString("IndicationHandler"), path)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(WXNString("VANTOR_IndicationSubscription"), keys, path));
}

WXNSmrPtr<IWexaValue> Indication::subscribe(const WXNSmrPtr<IWexaInstanceName>&,
                                            const WXNSmrPtr<IWexaSubscriber>& subscriber,
                                            IWexaIndication::IndicationType indicationType,
                                            const WXNSmrPtr<IWexaSubscriptionFilter>& filter)
{
    Hold hold(sync.acquire());
    if (subscriber.IsNull())
        refuse("Subscriber list is NULL");
    WXNString language;
    WXNString query;
    const WXNSmrPtr<IWexaInstanceName> name = getInstanceName(indicationType, filter, language, query);
    std::string nameIn;
    SubscriptionRef record = getSubscription(name, nameIn);
    if (!record)
        record = subscribe(name, language, query, nameIn, Provider);
    *record += subscriber;
    return success();
}

WXNSmrPtr<IWexaValue> Indication::unsubscribe(const WXNSmrPtr<IWexaInstanceName>&,
                                              const WXNSmrPtr<IWexaSubscriber>& subscriber,
                                              IWexaIndication::IndicationType indicationType,
                                              const WXNSmrPtr<IWexaSubscriptionFilter>& filter)
{
    Hold hold(sync.acquire());
    WXNString language;
    WXNString query;
    const WXNSmrPtr<IWexaInstanceName> name = getInstanceName(indicationType, filter, language, query);
    std::string nameIn;
    const SubscriptionRef record = getSubscription(name, nameIn);
    if (!record)
        C::Exception::raise("No subscription found while unsubscribing. details: " + nameIn,
                            api::ERROR_FAMILY_NOT_FOUND, C::Exception::Internal);
    Subscription::Subscribers& subscribers = record->getSubscribers();
    std::string failure;
    if (!subscribers.empty()) {
        for (auto it = subscribers.begin(); it != subscribers.end(); ++it) {
            if (it->Get() == subscriber.Get()) {
                subscribers.erase(it);
                break;
            }
        }
    } else {
        failure = "An unsubscribe error occurred with an unexpected subscriber count of 0. details: " + nameIn;
        log(failure, WexaTraceLog::WEXA_ERROR);
    }
    if (subscribers.empty()) {
        setState(*record, Disabled);
        f_subscriptionsIn.erase(record->f_subscriptionNameIn);
        f_subscriptionsOut.erase(record->f_subscriptionNameOut);
    }
    if (!failure.empty())
        C::Exception::raise(failure, api::ERROR_FAMILY_FAILED, C::Exception::Internal);
    return success();
}

bool Indication::admitting(const api::Instance& subscription, size_t count, SubscriptionRef& record)
{
    if (f_stateCurrent == Disabled) {
        droppedWhileDisabled += count;
        return false;
    }
    if (subscription.getProperty("SubscriptionState").getValue().getUint16() == Disabled)
        return false;
    const auto found = f_subscriptionsOut.find(subscription.instanceName());
    if (found != f_subscriptionsOut.end())
        record = found->second;
    return true;
}

bool Indication::admit(const api::Instance& indication, const SubscriptionRef& record)
{
    if (!record || record->getSource() != Client || record->f_destination.empty())
        return true;
    const std::string key =
        indication.getProperty("IndicationIdentifier").getValue().getString() + "." + record->f_destination;
    if (history.insert(key).second) {
        historyQueue.push_back(key);
        if (historyMax != 0 && historyQueue.size() > historyMax) {
            history.erase(historyQueue.front());
            historyQueue.pop_front();
        }
        return true;
    }
    // A repeat counts as the most recent use of its key.
    for (auto it = historyQueue.rbegin(); it != historyQueue.rend(); ++it) {
        if (*it == key) {
            if (it != historyQueue.rbegin()) {
                historyQueue.erase(std::next(it).base());
                historyQueue.push_back(key);
            }
            break;
        }
    }
    return false;
}

namespace {

// The model path of an alert's element or of an instance indication's
// source, as the server's full path text.
void completeModelPath(const api::Instance& indication, const api::SessionRef& session,
                       const WXNSmrPtr<IWexaObject>& converted)
{
    const api::ClassDef* alert = session->findClass("CIM_AlertIndication", true);
    const api::ClassDef* inst = session->findClass("CIM_InstIndication", true);
    const api::ClassDef& cls = indication.getClass();
    const auto qualify = [&](const char* name) {
        api::Value path;
        C::InstanceNameQualified::f2f(indication.getProperty(name).getValue(), path, session);
        const WXNSmrPtr<IWexaProperty> target = converted->getPropertyByName(WXNString(name), true);
        if (!target.IsNull())
            target->setValue(C::Value::f2n(path, api::Type::TYPE_UNKNOWN));
    };
    if (alert != nullptr && cls.isA(*alert)) {
        const api::FoundProperty format = indication.findProperty("AlertingElementFormat");
        if (format != nullptr && format->getValue().isAssigned() && format->getValue().getUint16() == 2 &&
            indication.findProperty("AlertingManagedElement") != nullptr)
            qualify("AlertingManagedElement");
        return;
    }
    if (inst == nullptr || !cls.isA(*inst))
        return;
    if (indication.findProperty("SourceInstanceModelPath") != nullptr) {
        qualify("SourceInstanceModelPath");
        return;
    }
    const api::FoundProperty source = indication.findProperty("SourceInstance");
    if (source == nullptr || !source->getValue().isAssigned())
        return;
    const WXNSmrPtr<IWexaValue> embedded = C::Value::f2n(source->getValue().getReference());
    if (embedded.IsNull() || embedded->getObject().IsNull())
        return;
    const WXNSmrPtr<IWexaInstanceName> name = embedded->getObject()->getInstanceName();
    if (name.IsNull())
        return;
    WXNSmrPtr<CWexaBaseObject> object;
    ForceCopySmrPtr(object, converted);
    if (!object.IsNull())
        object->addProperty(
            C::Property::n2n(WXNString("SourceInstanceModelPath"), C::Value::n2n(name->toFullPathString()), false));
}

}  // namespace

std::string Indication::originatingNamespace(const std::string& classNamespace,
                                             const std::vector<std::string>& sessionNamespaces)
{
    if (classNamespace != VantorNamespace || sessionNamespaces.empty())
        return classNamespace;
    if (sessionNamespaces[0] != VantorNamespace || sessionNamespaces.size() < 2)
        return sessionNamespaces[0];
    return sessionNamespaces[1];
}

void Indication::receive(const api::ConstInstanceRef& indication, const api::InstanceRef& subscription)
{
    receiveAll(api::ind::ConstInstanceVector{indication}, subscription);
}

void Indication::receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef& subscription)
{
    receiveAll(indications, subscription, HandOffRef());
}

void Indication::receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef& subscription,
                            const HandOffRef& handOff)
{
    Batch toServer{Received(), handOff};
    Received toObservers;
    SubscriptionRef record;
    {
        Hold hold(sync.acquire());
        bool taking = false;
        try {
            taking = admitting(*subscription, indications.size(), record);
        } catch (...) {
            log("unknown exception at: receive", WexaTraceLog::WEXA_ERROR);
        }
        if (!taking) {
            // Not handed on: the sender may raise them again.
            if (handOff && f_stateCurrent == Disabled)
                handOff->retryLater("indications are disabled in the server");
            return;
        }
        // Observers of a legacy record are called in the receiving thread.
        Received& admitted = !record || record->getSource() == Client ? toServer.indications : toObservers;
        for (const api::ConstInstanceRef& indication : indications) {
            try {
                if (admit(*indication, record))
                    admitted.push_back(indication);
            } catch (...) {
                log("unknown exception at: receive", WexaTraceLog::WEXA_ERROR);
            }
        }
    }
    if (!toServer.indications.empty()) {
        std::unique_lock<std::mutex> guard(lineLock);
        if (!lineStopped) {
            // Threads to convert what waits, as it waits.
            if (handOffThreads.size() < handOffMax && handOffThreads.size() <= line.size())
                handOffThreads.emplace_back(&Indication::handOff, this);
            // What is raised waits here in memory only for a moment: a
            // sender that raises faster than the server takes it is held
            // back.
            lineDone.wait(guard, [&] {
                return lineStopped || lineCount == 0 || lineCount + toServer.indications.size() <= lineMax;
            });
        }
        if (!lineStopped) {
            lineCount += toServer.indications.size();
            line.push_back(std::move(toServer));
            lineWake.notify_one();
        } else {
            guard.unlock();
            handOn(toServer);
        }
    }
    for (const api::ConstInstanceRef& indication : toObservers)
        notify(indication, subscription, record);
}

void Indication::handOff()
{
    std::unique_lock<std::mutex> guard(lineLock);
    for (;;) {
        lineWake.wait(guard, [this] { return lineStopped || !line.empty(); });
        if (line.empty())
            return;
        Batch received = std::move(line.front());
        line.pop_front();
        lineCount -= received.indications.size();
        const uint64_t ticket = nextTicket++;
        ++handing;
        // Room for a sender.
        lineDone.notify_all();
        guard.unlock();
        // Converted beside the other threads, handed on in the order taken.
        qumo::RaisedIndications converted = convert(received.indications, received.handOff);
        guard.lock();
        handedOn.wait(guard, [&] { return handedTicket == ticket; });
        guard.unlock();
        deliver(converted, received.handOff);
        // The last counts of an indication, a session or the sender's share
        // may be ours: let go outside the lock.
        received = Batch();
        converted = qumo::RaisedIndications();
        guard.lock();
        ++handedTicket;
        --handing;
        handedOn.notify_all();
        // Senders wait for room, flush for an empty line.
        lineDone.notify_all();
    }
}

void Indication::flush()
{
    std::unique_lock<std::mutex> guard(lineLock);
    lineDone.wait(guard, [this] { return line.empty() && handing == 0; });
}

void Indication::stopHandOff()
{
    std::vector<CI_JoinableThread> running;
    {
        std::lock_guard<std::mutex> guard(lineLock);
        lineStopped = true;
        running.swap(handOffThreads);
        lineWake.notify_all();
        lineDone.notify_all();
    }
    for (CI_JoinableThread& t : running) {
        if (t.isCurrent())
            t.detach();
        else
            t.join();
    }
}

qumo::RaisedIndications Indication::convert(const Received& received, const HandOffRef& handOff)
{
    qumo::RaisedIndications out;
    out.reserve(received.size());
    for (const api::ConstInstanceRef& indication : received) {
        const auto dropped = [&](const std::string& why) {
            log("an indication could not be converted and is dropped: " + indication->instanceName() + ": " + why,
                WexaTraceLog::WEXA_ERROR);
            if (!handOff)
                return;
            const api::FoundProperty id = indication->findProperty("IndicationIdentifier");
            handOff->dropped(id != nullptr && id->getValue().isAssigned() ? id->getValue().getString()
                                                                          : indication->instanceName(),
                             "could not be converted: " + why);
        };
        try {
            const api::SessionRef session = indication->getSession();
            qumo::RaisedIndication raised;
            raised.indication = C::Indication::f2n(C::Indication::f2f(indication));
            completeModelPath(*indication, session, raised.indication);
            api::Session::StringVector namespaces;
            session->getNamespaces(namespaces);
            raised.originatingNamespace =
                C::String::f2n(originatingNamespace(indication->getClass().getNamespace(), namespaces));
            out.push_back(raised);
        } catch (const WexaBaseException& e) {
            dropped(C::String::n2f(e.getMessage()));
        } catch (const std::exception& e) {
            dropped(e.what());
        } catch (...) {
            dropped("unknown exception");
        }
    }
    return out;
}

void Indication::deliver(const qumo::RaisedIndications& converted, const HandOffRef& handOff)
{
    // Behind a batch of its sender's line that the server did not take:
    // handed on again after it, in order.
    if (handOff && handOff->behindARefusal()) {
        handOff->retryLater("behind a batch to be handed on again");
        return;
    }
    if (converted.empty())
        return;
    std::string why;
    try {
        n_indicationManager->deliverIndications(converted);
        return;
    } catch (const WexaBaseException& e) {
        why = C::String::n2f(e.getMessage());
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown exception";
    }
    log("indications not handed to the server: " + why, WexaTraceLog::WEXA_ERROR);
    if (handOff)
        handOff->retryLater("the server did not take them: " + why);
}

void Indication::handOn(const Batch& batch)
{
    deliver(convert(batch.indications, batch.handOff), batch.handOff);
}

void Indication::notify(const api::ConstInstanceRef& indication, const api::InstanceRef& subscription,
                        const SubscriptionRef& record)
{
    try {
        const api::SessionRef session = indication->getSession();
        const WXNSmrPtr<IWexaObject> converted = C::Indication::f2n(C::Indication::f2f(indication));
        completeModelPath(*indication, session, converted);
        notifySubscribers(*indication, *subscription, record, converted);
    } catch (...) {
        log("unknown exception at: receive", WexaTraceLog::WEXA_ERROR);
    }
}

void Indication::notifySubscribers(const api::Instance& indication, const api::Instance& subscription,
                                   const SubscriptionRef& record, const WXNSmrPtr<IWexaObject>& converted)
{
    // Observers are outside code: they run on a copy of the list, with the
    // lock released, so one that blocks or calls back cannot stall the
    // manager.
    Subscription::Subscribers subscribers;
    {
        Hold hold(sync.acquire());
        subscribers = record->getSubscribers();
    }
    if (subscribers.empty()) {
        log("No subscribers were found while trying to reroute indication to providers: details: " +
                describe(subscription),
            WexaTraceLog::WEXA_ERROR);
        return;
    }
    const api::ClassDef& cls = indication.getClass();
    IWexaIndication::IndicationType type;
    if (cls.isA(api::CIM_InstModification::classDef()))
        type = IWexaIndication::IndicationChange;
    else if (cls.isA(api::CIM_InstCreation::classDef()))
        type = IWexaIndication::IndicationCreation;
    else if (cls.isA(api::CIM_InstDeletion::classDef()))
        type = IWexaIndication::IndicationDestruction;
    else {
        log("Cannot determine the type of indication that needs to be sent back to a provider based on the type "
            "of the indication class: " +
                C::String::n2f(converted->getClassName()) + " details: " + describe(subscription),
            WexaTraceLog::WEXA_ERROR);
        return;
    }
    WXNSmrPtr<WXNValSlist<WXNString> > changed(new WXNValSlist<WXNString>());
    if (type == IWexaIndication::IndicationChange) {
        const WXNSmrPtr<IWexaProperty> names = converted->getPropertyByName(WXNString("ChangedPropertyNames"), true);
        if (!names.IsNull() && !names->getValue().IsNull() && !names->getValue()->getArray().IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*names->getValue()->getArray());
            while (it()) {
                const WXNSmrPtr<IWexaValue> element = it.key();
                if (element.IsNull() || !element->isAssigned())
                    continue;
                const WXNString text = element->getAsString();
                if (!text.isNull())
                    changed->append(text);
            }
        }
    }
    const WXNSmrPtr<IWexaIndication> legacy(new CWexaIndication(converted, type, changed, nullptr,
                                                                IWexaIndication::IndicationInstance,
                                                                WXNSmrPtr<WXNValSlist<WXNString> >(), false));
    for (const WXNSmrPtr<IWexaSubscriber>& subscriber : subscribers) {
        try {
            subscriber->notify(legacy);
        } catch (...) {
            log("An error occurred while trying to execute a provider callback. details: " + describe(subscription),
                WexaTraceLog::WEXA_ERROR);
        }
    }
}

uint16_t Indication::state() const
{
    Hold hold(sync.acquire());
    return f_stateCurrent;
}

std::vector<std::string> Indication::namesIn() const
{
    Hold hold(sync.acquire());
    std::vector<std::string> out;
    for (const auto& entry : f_subscriptionsIn)
        out.push_back(entry.first);
    return out;
}

std::vector<std::string> Indication::namesOut() const
{
    Hold hold(sync.acquire());
    std::vector<std::string> out;
    for (const auto& entry : f_subscriptionsOut)
        out.push_back(entry.first);
    return out;
}

std::vector<std::string> Indication::historyKeys() const
{
    Hold hold(sync.acquire());
    return std::vector<std::string>(historyQueue.begin(), historyQueue.end());
}

}  // namespace qumo::provider::tirsa::manager
