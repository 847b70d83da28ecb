// The synchronization list across a restart. With persistence on every
// record on the list is in the instance cache and none that left it is, so
// the first Initialize after a restart can put the list back together:
// without it every synchronization class would enumerate empty although
// the volumes the records relate came back.
#include "Session.h"

#include <algorithm>
#include <map>

#include "Instance/Instance.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

api::InstanceRef referenceIn(const api::InstanceRef& record, const char* property)
{
    const api::FoundProperty p = record->findProperty(property);
    if (p == nullptr || !p->getValue().isAssigned() ||
        p->getValue().getType().getType() != api::Type::TYPE_REFERENCE)
        return api::InstanceRef();
    return p->getValue().getReference();
}

// The classes whose records the synchronization list holds, bases first;
// a schema may lack some of them.
const char* const SYNCHRONIZATION_CLASSES[] = {"CIM_Synchronized", "CIM_StorageSynchronized",
                                               "QX_StorageSynchronized_SV_SV",
                                               "CIM_GroupSynchronized",
                                               "QX_GroupSynchronized_RG_RG"};

std::string keyText(const api::InstanceRef& element, const char* property)
{
    const api::FoundProperty p = element ? element->findProperty(property) : nullptr;
    if (p == nullptr || !p->getValue().isAssigned())
        return "";
    return p->getValue().toString();
}

}  // namespace

void Session::appendSynchronization(Change& change, const api::InstanceRef& record)
{
    StackTrack track("appendSynchronization()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!record)
        return;
    synchronizations.edit(change, [&record](InstanceVector& list, kept::Undo<InstanceVector>& undo) {
        list.push_back(record);
        undo([](InstanceVector& back) { back.pop_back(); });
    });
    if (!getPersistOperation())
        return;
    cacheOwnEnds(change, record);
    cacheInstance(change, record, true, 1);
    flushCachedInstances(change);
}

bool Session::appendSynchronizationOnce(Change& change, const api::InstanceRef& record)
{
    StackTrack track("appendSynchronizationOnce()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!record)
        return false;
    const bool added = synchronizations.edit(change,
                                             [&record](InstanceVector& list,
                                                       kept::Undo<InstanceVector>& undo) {
        if (std::find(list.begin(), list.end(), record) != list.end())
            return false;
        list.push_back(record);
        undo([](InstanceVector& back) { back.pop_back(); });
        return true;
    });
    if (!added)
        return false;
    if (getPersistOperation()) {
        cacheOwnEnds(change, record);
        cacheInstance(change, record, true, 1);
        flushCachedInstances(change);
    }
    return true;
}

bool Session::removeSynchronization(Change& change, const api::InstanceRef& record)
{
    StackTrack track("removeSynchronization()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!record)
        return false;
    if (!listsSynchronization(record))
        return false;
    const std::string name = record->instanceName();
    api::InstanceRef namesake;
    synchronizations.edit(change, [&](InstanceVector& list, kept::Undo<InstanceVector>& undo) {
        const auto at = std::find(list.begin(), list.end(), record);
        if (at == list.end())
            return;
        const std::size_t position = static_cast<std::size_t>(at - list.begin());
        list.erase(at);
        undo([position, record](InstanceVector& back) {
            back.insert(back.begin() + static_cast<std::ptrdiff_t>(std::min(position, back.size())), record);
        });
        for (const api::InstanceRef& other : list)
            if (other->instanceName() == name) {
                namesake = other;
                break;
            }
    });
    if (!getPersistOperation())
        return true;
    // The cache holds one record per name: a second record of the name
    // that stays listed takes the place of the one that left.
    if (namesake)
        cacheInstance(change, namesake, true, 1);
    else
        uncacheInstance(change, record);
    flushCachedInstances(change);
    return true;
}

void Session::unregisterSynchronization(Change& change, const api::InstanceRef& record)
{
    const std::string name = record->instanceName();
    api::InstanceRef namesake;
    for (const api::InstanceRef& other : synchronizationsCopy())
        if (other.get() != record.get() && other->instanceName() == name) {
            namesake = other;
            break;
        }
    if (GetInstanceRefFromInstIDMap(name).get() == record.get()) {
        if (namesake)
            AddInstanceRefToInstIDMap(change, name, namesake);
        else
            RemoveInstanceRefToInstIDMap(change, name);
    }
    // Only a pair of volumes has a pair key.
    const api::ClassDef* storage = findClass("CIM_StorageSynchronized", true);
    if (storage == nullptr || !record->getClass().isA(*storage))
        return;
    const api::InstanceRef source = referenceIn(record, "SystemElement");
    const api::InstanceRef target = referenceIn(record, "SyncedElement");
    if (!source || !target)
        return;
    // A pair whose roles were reversed keeps the key it was made under.
    const std::string targetKeys = keyText(target, "DeviceID") + keyText(target, "SystemName");
    const std::string sourceKeys = keyText(source, "DeviceID") + keyText(source, "SystemName");
    for (const std::string& pairKey : {targetKeys + sourceKeys, sourceKeys + targetKeys})
        if (GetInstanceRefFromInstIDMap(pairKey).get() == record.get())
            RemoveInstanceRefToInstIDMap(change, pairKey);
    // Nor is either volume the other's replica any more, in this run as
    // after a restart, which pairs the volumes of the records left.
    forgetVolumePair(change, source, target);
}

void Session::forgetSynchronizationsOf(Change& change, const api::InstanceRef& volume)
{
    StackTrack track("forgetSynchronizationsOf()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string name = volume->instanceName();
    const std::string device = keyText(volume, "DeviceID");
    const std::string plus = sharedText(PLUS);
    for (const api::InstanceRef& record : synchronizationsCopy()) {
        const api::InstanceRef source = referenceIn(record, "SystemElement");
        const api::InstanceRef target = referenceIn(record, "SyncedElement");
        const bool fromIt = source && source->instanceName() == name;
        const bool toIt = target && target->instanceName() == name;
        if ((!fromIt && !toIt) || !removeSynchronization(change, record))
            continue;
        unregisterSynchronization(change, record);
        if (toIt && source && !fromIt)
            RemoveItemstrVecRefMap(change,
                                   keyText(source, "DeviceID") + plus + keyText(source,
                                           "SystemName") + "-vostrel",
                                   "DeviceID", device);
        note(blog::Severity_DEBUG, __LINE__, "synchronization gone with its volume: " + record->instanceName());
    }
    RemovestrVecRefMap(change, device + plus + keyText(volume, "SystemName") + "-vostrel");
}

Session::InstanceVector Session::synchronizationsCopy() const
{
    return synchronizations.copy();
}

bool Session::listsSynchronization(const api::InstanceRef& record) const
{
    return synchronizations.read([&record](const InstanceVector& list) {
        return std::find(list.begin(), list.end(), record) != list.end();
    });
}

// A copy that the cache read back from its file (a shipped volume that a
// list held, say) leaves the session's own instance of that name uncached:
// the record would hold it, and through it the session, from inside the
// cache, where the cache's count of session references does not reach, so
// the session would never be freed. The own instance takes the copy's place.
void Session::cacheOwnEnds(Change& change, const api::InstanceRef& record)
{
    for (const char* property : {"SystemElement", "SyncedElement"}) {
        const api::InstanceRef end = referenceIn(record, property);
        if (!end)
            continue;
        const std::string name = end->instanceName();
        if (GetInstanceRefFromInstIDMap(registeredIdOf(name)).get() != end.get())
            continue;
        const api::InstanceRef cached = searchCache(name, nullptr);
        if (cached && cached.get() != end.get())
            cacheInstance(change, end, true, 1);
    }
}

void Session::restoreSynchronizations(Change& change)
{
    if (!getPersistOperation())
        return;
    StackTrack track("restoreSynchronizations()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Every synchronization class the schema has, each record once, in the
    // cache's own order (its names without regard to case).
    std::map<std::string, api::InstanceRef, bexl::type::StringLessIgnoreCase> byName;
    try {
        for (const char* name : SYNCHRONIZATION_CLASSES) {
            const api::ClassDef* type = findClass(name, true);
            if (type == nullptr)
                continue;
            InstanceIteratorRef all = getCachedInstances(*type, api::PropertySet::EMPTY);
            while (all->hasNext()) {
                const api::InstanceRef record = all->next();
                if (record)
                    byName.emplace(record->instanceName(), record);
            }
        }
    } catch (const api::Exception& e) {
        logException("restoreSynchronizations : ", e);
        return;
    }
    InstanceVector cached;
    for (const auto& entry : byName)
        cached.push_back(entry.second);
    const api::ClassDef* storage = findClass("CIM_StorageSynchronized", true);
    std::size_t restored = 0;
    for (const api::InstanceRef& record : cached) {
        try {
            const std::string name = record->instanceName();
            // Read back from the store: no change of one open.
            const bool listed = synchronizations.load([&](InstanceVector& list) {
                if (std::any_of(list.begin(), list.end(),
                                [&name](const api::InstanceRef& r) { return r->instanceName() == name; }))
                    return true;
                list.push_back(record);
                return false;
            });
            if (listed)
                continue;
            ++restored;
            if (storage != nullptr && record->getClass().isA(*storage)) {
                const api::InstanceRef sourceRef = referenceIn(record, "SystemElement");
                const api::InstanceRef targetRef = referenceIn(record, "SyncedElement");
                const api::InstanceRef source =
                    sourceRef ? knownVolume(change, registeredIdOf(sourceRef->instanceName())) : sourceRef;
                const api::InstanceRef target =
                    targetRef ? knownVolume(change, registeredIdOf(targetRef->instanceName())) : targetRef;
                // An end the session no longer knows still names its keys.
                const api::InstanceRef s = source ? source : sourceRef;
                const api::InstanceRef t = target ? target : targetRef;
                if (s && t)
                    AddInstanceRefToInstIDMap(change, keyText(t, "DeviceID") + keyText(t, "SystemName") +
                                                  keyText(s, "DeviceID") + keyText(s, "SystemName"),
                                              record);
                if (source && target) {
                    // The ends the session holds, not copies made from their
                    // names: a copy would hold the session from inside its
                    // own cache.
                    if (auto* own = dynamic_cast<Instance*>(record.get())) {
                        own->privilegedSetProperty("SystemElement",
                                                   api::Value(source, api::Type::TYPE_REFERENCE));
                        own->privilegedSetProperty("SyncedElement",
                                                   api::Value(target, api::Type::TYPE_REFERENCE));
                        cacheOwnEnds(change, record);
                    }
                    AddInstanceRefToVoltoVolRefMap(change, target, source);
                    AddInstanceRefToVoltoVolRefMap(change, source, target);
                }
            } else if (auto* own = dynamic_cast<Instance*>(record.get())) {
                // A group's record holds the groups the session holds, for
                // the same reason.
                for (const char* property : {"SystemElement", "SyncedElement"}) {
                    const api::InstanceRef end = referenceIn(record, property);
                    if (!end)
                        continue;
                    api::InstanceRef held = GetInstanceRefFromInstIDMap(registeredIdOf(end->instanceName()));
                    if (!held)
                        held = searchCache(end->instanceName(), nullptr);
                    if (held && held.get() != end.get())
                        own->privilegedSetProperty(property, api::Value(held, api::Type::TYPE_REFERENCE));
                }
                cacheOwnEnds(change, record);
            }
            AddInstanceRefToInstIDMap(change, name, record);
        } catch (const api::Exception& e) {
            logException("restoreSynchronizations : ", e);
        }
    }
    if (restored != 0 && xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__,
             "synchronizations restored " + std::to_string(restored));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
