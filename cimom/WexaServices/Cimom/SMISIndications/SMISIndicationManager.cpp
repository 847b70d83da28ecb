#include "SMISIndicationManager.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "CIMOM.h"
#include "CI_Exception.h"
#include "CI_ServerQueue.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaValue.h"
#include "PersistentConnection.h"
#include "PortInfo.h"
#include "ServerSettings.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"

namespace qumo {

const WXNString SMISIndicationManager::CIM_MEMBER_OF_COLLECTION("CIM_MemberOfCollection");
const WXNString SMISIndicationManager::CIM_FILTER_COLLECTION_SUBSCRIPTION(
    "CIM_FilterCollectionSubscription");
const WXNString SMISIndicationManager::CIM_INDICATION_SUBSCRIPTION("CIM_IndicationSubscription");
const WXNString SMISIndicationManager::CIM_ABSTRACT_INDICATION_SUBSCRIPTION(
    "CIM_AbstractIndicationSubscription");
const WXNString SMISIndicationManager::FILTER("Filter");
const WXNString SMISIndicationManager::HANDLER("Handler");
const WXNString SMISIndicationManager::CIM_FILTER_COLLECTION("VANTOR_FilterCollection");
const WXNString SMISIndicationManager::CIM_INDICATION_FILTER("CIM_IndicationFilter");
const WXNString SMISIndicationManager::QUERY("Query");
const WXNString SMISIndicationManager::QUERY_LANGUAGE("QueryLanguage");
const WXNString SMISIndicationManager::SOURCE_NAMESPACE("SourceNamespace");
const WXNString SMISIndicationManager::SOURCE_NAMESPACES("SourceNamespaces");
const WXNString SMISIndicationManager::CIM_LISTENER_DESTINATION("CIM_ListenerDestination");
const WXNString SMISIndicationManager::DESTINATION("Destination");
const WXNString SMISIndicationManager::PERSISTENCE_TYPE("PersistenceType");
const WXNString SMISIndicationManager::ON_FATAL_ERROR_POLICY("OnFatalErrorPolicy");
const WXNString SMISIndicationManager::SUBSCRIPTION_STATE("SubscriptionState");
const WXNString SMISIndicationManager::DEFAULT_INDICATION_NAMESPACE("root/vantor/qumo");
const uint32_t SMISIndicationManager::DEFAULT_STORE_MEGABYTES;
const uint64_t SMISIndicationManager::LINE_MEMORY_BYTES;
const unsigned SMISIndicationManager::STOP_MATCHING_SECONDS;
const size_t SMISIndicationManager::PASS_INDICATIONS;
const uint64_t SMISIndicationManager::PASS_BYTES;
const size_t SMISIndicationManager::KEEP_INDICATIONS;

namespace {

const uint32_t MAX_POOL_THREADS = 64;

// 0 stays unlimited; 1 is raised to 2 so that each pool gets one.
uint32_t normalized(uint32_t value)
{
    return value == 1 ? 2 : value;
}

}  // namespace

SMISIndicationManager::SMISIndicationManager()
    : deliveryQueue(nullptr),
      processQueue(nullptr),
      indicationsEnabled(false),
      advertisedHost("localhost"),
      retries(newRetrySchedule())
{
}

SMISIndicationManager::SMISIndicationManager(uint32_t indicationDeliveryThreads,
                                             uint32_t indicationDeliveryQueueSize)
    : SMISIndicationManager()
{
    // A thread count of 0 would mean unlimited threads: each pool gets one.
    const uint32_t threads =
        indicationDeliveryThreads == 0 ? 2 : normalized(indicationDeliveryThreads);
    const uint32_t size = normalized(indicationDeliveryQueueSize);
    lineBound = size;
    intakeBound = size / 2;
    pullersMax = std::max<size_t>(1, std::min<uint32_t>(threads / 2, MAX_POOL_THREADS));
    deliveryQueue = createPool("SMISIndicationManager Delivery Queue", threads / 2 + threads % 2,
                               size / 2 + size % 2);
    processQueue = createPool("SMISIndicationManager Process Queue", threads / 2, size / 2);
}

void SMISIndicationManager::shutdownPools()
{
    stop();
    // Queued jobs call back into this object.
    awaitStopped();
}

CI_ServerQueue* SMISIndicationManager::createPool(const char* name, uint32_t threads,
                                                  uint32_t size)
{
    if (threads > MAX_POOL_THREADS)
        threads = MAX_POOL_THREADS;
    log("SMISIndicationManager",
        WXNString("Creating indication ") + name + " with " +
            WXNString::itoa(static_cast<long>(threads)) + " threads and queue size is " +
            (size == 0 ? WXNString("unlimited") : WXNString::itoa(static_cast<long>(size))),
        WexaTraceLog::WEXA_INFORMATION);
    CI_ServerQueue* queue = size == 0 ? new CI_ServerQueue(CI_String(name))
                                      : new CI_ServerQueue(CI_String(name), size);
    queue->addThreads(threads);
    return queue;
}

void SMISIndicationManager::stop(std::chrono::steady_clock::time_point until)
{
    // What was raised is matched and kept, then the lines end with what
    // they hold.
    holdDeliveries();
    drainIntake(until);
    // Waiting retries end here; the timer pushes nothing after it.
    stopRetryTimer();
    std::atomic<CI_ServerQueue*>* pools[] = {&processQueue, &deliveryQueue};
    for (std::atomic<CI_ServerQueue*>* pool : pools) {
        CI_ServerQueue* queue = pool->exchange(nullptr);
        if (queue == nullptr)
            continue;
        queue->close();
        std::lock_guard<std::mutex> guard(closedQueuesLock);
        closedQueues.push_back(queue);
    }
}

void SMISIndicationManager::awaitStopped()
{
    std::vector<CI_ServerQueue*> queues;
    {
        std::lock_guard<std::mutex> guard(closedQueuesLock);
        queues.swap(closedQueues);
    }
    // A worker holds its job while counted, and one that has not started
    // yet finds the jobs still queued.
    for (CI_ServerQueue* queue : queues) {
        while (queue->size() > 0 || queue->threadCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        queue->detach();
    }
}

bool SMISIndicationManager::isStopped() const
{
    return processQueue.load() == nullptr && deliveryQueue.load() == nullptr;
}

void SMISIndicationManager::enableIndicationsImpl()
{
    const WXNString host = serverHostName();
    if (!host.isNull()) {
        std::lock_guard<std::mutex> guard(advertisedHostLock);
        advertisedHost = host;
    }
    indicationsEnabled = true;
    // What waited in the store when the server last stopped.
    restoreLines();
}

WXNString SMISIndicationManager::getAdvertisedHost() const
{
    std::lock_guard<std::mutex> guard(advertisedHostLock);
    return advertisedHost;
}

WXNString SMISIndicationManager::portInfoHostName()
{
    try {
        WXNSmrPtr<IWexaOperationHandlerContext> context =
            CIMOM::getInstance().getOperationHandlerContext();
        if (context.IsNull())
            return WXNString();
        return const_cast<PortInfo&>(context->getPortInfo()).getHostName();
    } catch (const WexaBaseException&) {
        // No server (yet): the host stays as it is.
        return WXNString();
    }
}

WXNString SMISIndicationManager::getInteropNamespace()
{
    std::lock_guard<std::mutex> guard(interopNamespaceLock);
    if (interopNamespace.isNull()) {
        WexaProviderPluginManager* manager =
            WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager != nullptr) {
            WXNSmrPtr<WexaProviderInfo> info = manager->getProviderInfo("ServerProfileProvider");
            if (!info.IsNull())
                interopNamespace = info->getNameSpace();
        }
    }
    return interopNamespace;
}

WXNSmrPtr<IWexaProperty> SMISIndicationManager::getPropertyByName(
    const WXNSmrPtr<IWexaInstanceName>& name, const WXNString& propertyName)
{
    WXNSmrPtr<IWexaProperty> found;
    if (name.IsNull())
        return found;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys = name->getKeyProperties();
    if (keys.IsNull())
        return found;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
    while (++it) {
        if (!it.key().IsNull() && it.key()->getName().equalsIgnoreCase(propertyName))
            found = it.key();
    }
    return found;
}

WXNString SMISIndicationManager::getPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                                        const WXNString& propertyName) const
{
    if (object.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(propertyName, true);
    if (property.IsNull() || property->getValue().IsNull())
        return WXNString();
    return property->getValue()->getAsString();
}

uint16_t SMISIndicationManager::getPropertyAsUint16(const WXNSmrPtr<IWexaObject>& object,
                                                    const WXNString& propertyName,
                                                    uint16_t defaultValue)
{
    if (object.IsNull())
        return defaultValue;
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(propertyName, true);
    if (property.IsNull() || property->getValue().IsNull())
        return defaultValue;
    return property->getValue()->getAsUInt16();
}

bool SMISIndicationManager::getPropertyAsBoolean(const WXNSmrPtr<IWexaObject>& object,
                                                 const WXNString& propertyName, bool defaultValue)
{
    if (object.IsNull())
        return defaultValue;
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(propertyName, true);
    if (property.IsNull() || property->getValue().IsNull())
        return defaultValue;
    return property->getValue()->getAsBool();
}

bool SMISIndicationManager::slicingSetting()
{
    return settings::getBool("Indication", "IndicationSlicingEnabled", false);
}

SMISIndicationManager::StoreOptions SMISIndicationManager::storeSettings()
{
    // In the server's work area, beside what the providers keep there.
    WXNString work = settings::getString("QUMO", "ProviderWorkAreaBase", "");
    std::string base;
    if (!work.isNull() && work.length() > 0) {
        QumoConfigManager::cvtToAbsolutePath(work);
        base.assign(work.data(), work.length());
    } else {
        char* here = getcwd(nullptr, 0);
        base = here != nullptr ? here : ".";
        free(here);
    }
    const uint64_t megabytes =
        settings::getUint32("Indication", "DeliveryStoreMaxSize", DEFAULT_STORE_MEGABYTES);
    return StoreOptions{base + "/indications", megabytes << 20};
}

bool SMISIndicationManager::push(CI_ServerQueue* queue, CI_Closure* job, const char* operation)
{
    try {
        if (queue == nullptr)
            CI_ExWarningCI_EQUECLOSED().throwThis();
        queue->push(job);
        return true;
    } catch (const CI_Exception& e) {
        job->detach();
        log(operation, WXNString("Error enqueuing closure: ") + e.asString(78).data(),
            WexaTraceLog::WEXA_ERROR);
        return false;
    }
}

void SMISIndicationManager::log(const char* operation, const WXNString& text,
                                WexaTraceLog::Severity severity)
{
    // "_deliverOverPersistentConnection" is its own source.
    const WXNString source = operation[0] == '_'
                                 ? WXNString(operation)
                                 : WXNString("qumo::SMISIndicationManager::") + operation;
    try {
        WXNLog::log(source, escapeForLog(text), severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
        // A log that cannot take the line must not stop an indication.
    }
}

WXNString SMISIndicationManager::escapeForLog(const WXNString& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text.data()[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return WXNString(out.c_str());
}

WXNString SMISIndicationManager::maskUrl(const WXNString& url)
{
    const std::string text(url.isNull() ? "" : url.data());
    const size_t scheme = text.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = text.find_first_of("/?#", start);
    const size_t at = text.rfind('@', end);
    if (at == std::string::npos || at < start)
        return url;
    return WXNString((text.substr(0, start) + "***" + text.substr(at)).c_str());
}

}  // namespace qumo
