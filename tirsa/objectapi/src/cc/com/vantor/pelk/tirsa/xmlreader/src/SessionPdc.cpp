// The session's performance-data store: the statistics rules, the last
// value handed out per element and rule, the manifest bookkeeping and the
// metrics-refresh settings.
#include "Session.h"

#include <mutex>

#include "PDCConfigDataParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;

void debug(unsigned int line, const char* text)
{
    xmlreaderLog(blog::Severity_DEBUG, __FILE__, line, text);
}

const unsigned long long NO_HISTORY = ~0ULL;

}  // namespace

std::string Session::getPDCKey(int elementType, const std::string& propertyName)
{
    return std::to_string(elementType) + ":" + propertyName;
}

void Session::pushToConfigDataMap(Change& change, int elementType, const std::string& propertyName,
                                  PerformanceDataConfiguration* record)
{
    StackTrack track("pushToConfigDataMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    {
        std::lock_guard<std::mutex> hold(pdcLock);
        // A replaced rule stays owned: copies of the map handed out earlier
        // may still point at it.
        ownedRules.emplace_back(record);
    }
    configDataMap.set(change, getPDCKey(elementType, propertyName), record);
}

Session::ConfigDataMap Session::getPerformanceDataConfiguraionsMap() const
{
    return configDataMap.copy();
}

unsigned long long Session::getPDCHistoricalData(const std::string& source, const std::string& key) const
{
    return historyMap.read([&](const auto& history) {
        const auto inner = history.map().find(source);
        if (inner == history.map().end())
            return NO_HISTORY;
        const auto value = inner->second.find(key);
        return value == inner->second.end() ? NO_HISTORY : value->second;
    });
}

void Session::setPDCHistoricalData(Change& change, const std::string& source, const std::string& key,
                                   unsigned long long value)
{
    historyMap.write(change, [&](auto& history) {
        history.modify(source, [&](HistoryInner& inner) { inner[key] = value; });
    });
}

Session::HistoryMap Session::getPDCHistoricalDataMap() const
{
    return historyMap.copy();
}

void Session::AddInstanceToPDCInstanceMap(Change& change, const api::InstanceRef& instance,
                                          const std::string& id)
{
    pdcInstanceMap.set(change, instance, id);
}

Session::PDCInstanceMap Session::getPDCInstanceMap() const
{
    return pdcInstanceMap.copy();
}

Session::PDCAssocMap Session::getPDCAssocMap() const
{
    return pdcAssocMap.read([](const auto& groups) {
        PDCAssocMap copy;
        for (const auto& entry : groups.map())
            for (const InstanceVector& group : entry.second)
                copy.emplace_hint(copy.end(), entry.first, group);
        return copy;
    });
}

std::vector<Session::InstanceVector> Session::getPDCAssociations(const api::InstanceRef& endpoint) const
{
    return pdcAssocMap.get(endpoint);
}

void Session::pushToPDCAssocMap(Change& change, const api::InstanceRef& endpoint,
                                const api::InstanceRef& association)
{
    StackTrack track("pushToPDCAssocMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string className = association->getClass().getName();
    pdcAssocMap.write(change, [&](auto& groups) {
        groups.modify(endpoint, [&](std::vector<InstanceVector>& ofEnd) {
            for (InstanceVector& group : ofEnd) {
                if (!group.empty() && group.front()->getClass().getName() == className) {
                    group.push_back(association);
                    return;
                }
            }
            ofEnd.push_back(InstanceVector(1, association));
        });
    });
}

void Session::clearPDCData(Change& change, const api::InstanceRef& instance)
{
    StackTrack track("clearPDCData()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    deleteFromAssociationMaps(change, instance);
    const std::string id = getInstanceIDOfInstance(instance);
    if (id.empty()) {
        debug(__LINE__, "In RemoveManifest: key not found!!");
        return;
    }
    instIDMap.erase(change, id);
    debug(__LINE__, "Removed from instIDMap");
    keyPropsIDMap.erase(change, api::InstanceName::encode(instance));
    debug(__LINE__, "Removed from keyPropsIDMap");
    pdcInstanceMap.erase(change, instance);
    debug(__LINE__, "Removed from getPDCInstanceMap!");
}

bool Session::isPdcMetricsRefreshEnabled() const
{
    std::lock_guard<std::mutex> hold(pdcLock);
    return pdcRefreshEnabled && pdcRefreshTime > 0;
}

void Session::setPdcMetricsRefreshEnabled(bool enabled)
{
    std::lock_guard<std::mutex> hold(pdcLock);
    pdcRefreshEnabled = enabled;
}

int64_t Session::getPdcMetricsRefreshTime() const
{
    std::lock_guard<std::mutex> hold(pdcLock);
    return pdcRefreshTime;
}

void Session::setPdcMetricsRefreshTime(int64_t micros)
{
    std::lock_guard<std::mutex> hold(pdcLock);
    pdcRefreshTime = micros;
}

api::DateTime Session::getPdcLastSampledTime() const
{
    std::lock_guard<std::mutex> hold(pdcLock);
    return lastSampledTime;
}

void Session::setPdcLastSampledTime(api::DateTime when)
{
    std::lock_guard<std::mutex> hold(pdcLock);
    lastSampledTime = when;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
