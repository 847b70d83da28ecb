// The session's lookup maps and related-instance lists. Each map is read
// and written under its own process-wide mutex, only around the access,
// and kept in its container (Kept.h), which notes every change;
// the lists are mirrored into the instance cache as VANTOR_Location
// instances whose Name holds the members' names: the first part under the
// list's key, then, for a long list, full parts of older members under
// numbered keys, so that a member put first rewrites the first part only.
#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Session.h"

#include "CallStores.h"
#include "SessionMirror.h"
#include "Instance/Instance.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::sys::StackTrack;

namespace {

const char LOCATION_PREFIX[] = "root/vantor:VANTOR_Location%PhysicalPosition=";
const char LOCATION_CLASS[] = "VANTOR_Location";
// Tries of a list change that other threads keep overtaking.
const unsigned MOST_LIST_ATTEMPTS = 1000;
// Members of a list mirror's full part; the first part holds fewer than
// twice as many.
const std::size_t LIST_PART = 32;
// Members of a part that members put at once make (putRun): a part reads
// back whatever it holds, and a change writes fewer, larger ones.
const std::size_t RUN_PART = 1024;
// No list key begins so: a part never takes a list's place.
const char LIST_PART_PREFIX[] = "ListPart ";

// The part-th full part of the mirror of the list key; its oldest members
// are in part 1.
std::string partKey(const std::string& key, std::size_t part)
{
    return LIST_PART_PREFIX + std::to_string(part) + " " + key;
}

// The Name of a mirror's part: each name escaped, followed by a blank.
template <class It>
std::string partText(It begin, It end)
{
    std::string text;
    for (It it = begin; it != end; ++it) {
        text += mirror::escapeName(*it);
        text += ' ';
    }
    return text;
}

void logLine(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

// Array-level instances that a later registration never replaces.
struct Protected {
    const char* fragment;
    bool capitals;
};

const Protected PROTECTED[] = {
    {"CreationClassName=Corv_BlockStatisticsService%Name=VantorBlockStatisticsService", true},
    {"Chassis", true},
    {"ConfigurationService", true},
    {"Corv_StorageSystem.CreationClassName", true},
    {"Farl_StorageSystem.CreationClassName", true},
    {"QueryStatisticsCollection", true},
    {"Corv_ReplicationServiceCapabilities", true},
    {"Corv_StorageConfigurationServiceCapabilities", true},
    {"Corv_SpCard", false},
    {"Corv_StorageProcessorSystem", true},
    {"Corv_TierPolicyService", true},
    {"Corv_TierPolicyRule", true},
    {"Corv_TierSettingData", true},
    {"Corv_StorageTierCapabilities", true},
    {"Farl_UnifiedStoragePool", true},
    {"StoragePool", true},
    {"Corv_VirtualProvisioningPool", true},
    {"QX_RegisteredProfile", true},
};

std::string capitals(const char* text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool isProtected(const std::string& name)
{
    for (const Protected& p : PROTECTED) {
        if (name.find(p.fragment) != std::string::npos)
            return true;
        if (p.capitals && name.find(capitals(p.fragment)) != std::string::npos)
            return true;
    }
    return false;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// An index of a kept map holds the map's own key, whose address lasts as
// long as its entry: one of the same text held before gives way to it.
template <class Index, class... Value>
void holdOwnKey(Index& index, const std::string& key, Value&&... value)
{
    const auto there = index.find(key);
    if (there != index.end())
        index.erase(there);
    index.emplace(&key, std::forward<Value>(value)...);
}

}  // namespace

namespace mirror {

std::string escapeName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::string> items(const std::string& text)
{
    std::vector<std::string> items;
    if (text.find(' ') == std::string::npos) {
        const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
        if (first == std::string::npos)
            items.push_back(std::string());
        else
            items.push_back(text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1));
        return items;
    }
    std::string item;
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == ' ') {
            if (backslashes % 2 == 1) {
                item.back() = ' ';
            } else {
                items.push_back(item);
                item.clear();
            }
            backslashes = 0;
            continue;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        item += c;
    }
    items.push_back(item);
    return items;
}

}  // namespace mirror

void Session::logException(const char* prefix, const std::exception& e) const
{
    if (!xmlreaderModule().isSeveritySatisfied(blog::Severity_ERROR))
        return;
    std::ostringstream text;
    text << prefix << e.what() << " @\n";
    if (const auto* trace = dynamic_cast<const bexl::sys::StackTrace*>(&e))
        text << *trace;
    logLine(blog::Severity_ERROR, __LINE__, text.str());
}

void Session::raiseInAChange(Change& change) const
{
    if (change.stored() != nullptr)
        throw;
}

std::string Session::locationName(const std::string& key) const
{
    // Keys are often instance names: their "%" and "=" are escaped in the
    // location's name, as in the name the cache keeps it under.
    if (key.find_first_of("\\%=\"\a\b\f\n\r\t\v") == std::string::npos)
        return LOCATION_PREFIX + key;
    return api::InstanceName::encode(std::string("root/vantor:") + LOCATION_CLASS,
                                     {{"PhysicalPosition", key}},
                                     api::SessionRef(const_cast<Session*>(this)));
}

// ---- identifier map

api::InstanceRef Session::GetInstanceRefFromInstIDMap(const std::string& id) const
{
    StackTrack track("GetInstanceRefFromInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const api::InstanceRef found = instIDMap.get(id);
        if (found && unpublished.hides(found.get()))
            return api::InstanceRef();
        if (!found && isInitialized() && getPersistOperation() && contains(id, "InstanceID")) {
            logLine(blog::Severity_DEBUG, __LINE__, "get cache " + id);
            return searchCache(id, nullptr);
        }
        return found;
    } catch (const api::Exception& e) {
        logException("get cache : ", e);
        logLine(blog::Severity_DEBUG, __LINE__, "GetInstanceRefFromInstIDMap not found " + id);
        return api::InstanceRef();
    }
}

void Session::AddInstanceRefToInstIDMap(Change& change, const std::string& id,
                                        const api::InstanceRef& instance)
{
    StackTrack track("AddInstanceRefToInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const api::InstanceRef stored = GetInstanceRefFromInstIDMap(id);
        if (stored && isProtected(stored->instanceName()))
            return;
        if (!instance)
            return;
        instIDMap.set(change, id, instance);
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
        raiseInAChange(change);
    }
}

void Session::RemoveInstanceRefToInstIDMap(Change& change, const std::string& id)
{
    StackTrack track("RemoveInstanceRefToInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    instIDMap.erase(change, id);
}

void Session::IdsByClass::drop(const std::string& id, const api::InstanceRef& was)
{
    if (!was)
        return;
    const auto bucket = entries.find(&was->getClass());
    if (bucket == entries.end())
        return;
    const auto entry = bucket->second.find(id);
    if (entry != bucket->second.end())
        bucket->second.erase(entry);
    if (bucket->second.empty())
        entries.erase(bucket);
}

void Session::IdsByClass::put(const std::string& id, const api::InstanceRef& now)
{
    if (now)
        holdOwnKey(entries[&now->getClass()], id, now);
}

Session::InstanceVector* Session::FindInstanceRefInInstIDMap(const std::string& fragment) const
{
    StackTrack track("FindInstanceRefInInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::unique_ptr<InstanceVector> found(new InstanceVector);
    instIDMap.read([&](const auto& ids) {
        for (const auto& entry : ids.map()) {
            try {
                if (entry.second && !entry.first.empty() && contains(entry.first, "root/vantor") &&
                    entry.first.find(fragment) != std::string::npos && !unpublished.hides(entry.second.get()))
                    found->push_back(entry.second);
            } catch (const api::Exception& e) {
                logException("instIDMap : ", e);
            }
        }
    });
    if (found->empty())
        logLine(blog::Severity_ERROR, __LINE__, "instance Not found for this key  " + fragment);
    return found.release();
}

Session::InstIDMap Session::getInstIDMapCopy() const
{
    StackTrack track("getInstIDMapCopy()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return instIDMap.read([this](const auto& ids) {
        InstIDMap copy;
        for (const auto& entry : ids.map()) {
            if (entry.second && !unpublished.hides(entry.second.get()))
                copy.emplace_hint(copy.end(), entry.first, entry.second);
        }
        return copy;
    });
}

Session::InstIDMap Session::getInstIDMapEntriesOf(
    const std::string& className, const std::function<bool(const api::Instance&)>& skip) const
{
    return instIDMap.read([&](const auto& ids) {
        InstIDMap copy;
        for (const auto& bucket : ids.index().entries) {
            if (bucket.first->getName() != className)
                continue;
            for (const auto& entry : bucket.second) {
                if (!unpublished.hides(entry.second.get()) && !(skip && skip(*entry.second)))
                    copy.emplace(*entry.first, entry.second);
            }
        }
        return copy;
    });
}

Session::InstanceVector Session::getElementsOf(const api::ClassDef& type, bool cached) const
{
    // By the instances' own classes: the registry's children of a class
    // need not hold every class that derives from it.
    InstanceVector elements = instIDMap.read([&](const auto& ids) {
        InstanceVector found;
        for (const auto& bucket : ids.index().entries) {
            if (!bucket.first->isA(type))
                continue;
            for (const auto& entry : bucket.second)
                if (!unpublished.hides(entry.second.get()))
                    found.push_back(entry.second);
        }
        return found;
    });
    if (!cached || !getPersistOperation())
        return elements;
    for (InstanceIteratorRef cached = getCachedInstances(type, api::PropertySet::EMPTY); cached->hasNext();) {
        const api::InstanceRef element = cached->next();
        if (element)
            elements.push_back(element);
    }
    return elements;
}

Session::StrVecRefMap Session::getStrVecRefMapCopy() const
{
    return strVecRefMap.read([](const auto& lists) {
        StrVecRefMap copy;
        for (const auto& entry : lists.map())
            copy.emplace_hint(copy.end(), entry.first,
                              InstanceVector(entry.second.members.begin(), entry.second.members.end()));
        return copy;
    });
}

Session::JobVolMap Session::getJobVolRefMapCopy() const
{
    restoreJobVolRefMap();
    return JobVolRefMap.read([this](const auto& jobs) {
        JobVolMap copy;
        for (const auto& entry : jobs.map())
            if (!unpublished.hides(&entry.first))
                copy.emplace_hint(copy.end(), entry.first, entry.second);
        return copy;
    });
}

Session::InstIDMap Session::getKeyPropsMapCopy() const
{
    return keyPropsIDMap.copy();
}

Session::RefPairMap Session::getVoltoVolRefMapCopy() const
{
    return VoltoVolRefMap.copy();
}

Session::RefPairMap Session::getGroupToViewRefMapCopy() const
{
    return GroupToViewRefMap.copy();
}

Session::RefPairMap Session::getGroupToPolicyRefMapCopy() const
{
    return GroupToPolicyRefMap.copy();
}

std::vector<std::pair<std::string, api::InstanceRef>> Session::getDeletedInstancesCopy() const
{
    return deletedInstancesMap.read([](const auto& deleted) {
        std::vector<std::pair<std::string, api::InstanceRef>> copy;
        for (const auto& entry : deleted.map())
            copy.emplace_back(entry.first.first->getName(), entry.first.second);
        return copy;
    });
}

std::map<std::string, std::map<std::string, uint64_t>> Session::getPoolHoldersCopy() const
{
    return poolHolders.read([this](const auto& holders) {
        std::map<std::string, std::map<std::string, uint64_t>> copy;
        for (const auto& entry : holders.map())
            if (!unpublished.hides(&entry.first))
                copy[entry.first.first][entry.first.second] = entry.second;
        return copy;
    });
}

void Session::releaseInstances()
{
    StackTrack track("releaseInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // No job moves any more: the clock holds the session too.
    stopJobs();
    // What the outbox still holds would reach no one once the instances
    // go, and be marked handed on all the same: it stays stored. Its thread
    // ends here: a session that outlives its stop keeps none running.
    outbox.close();
    // The instances go after the locks are free, the session after them.
    const api::SessionRef keep(this);
    // A change open on another thread ends before anything goes, and one
    // stored in pieces too.
    const std::lock_guard<std::mutex> staging(stagingLock);
    ChangeLock change(*this);
    const auto ids = instIDMap.release();
    std::shared_ptr<RecordIndex> index;
    {
        // What it holds holds instances, and they the session.
        std::lock_guard<std::recursive_mutex> hold(getClassLock());
        index.swap(recordIndex);
    }
    const auto keys = keyPropsIDMap.release();
    const auto policies = GroupToPolicyRefMap.release();
    const auto lists = strVecRefMap.release();
    const auto volumes = VoltoVolRefMap.release();
    const auto views = GroupToViewRefMap.release();
    const InstanceVector listed = synchronizations.release();
    noteRelationChange();
    change.release();
    releaseClassesAndStatistics();
}

// ---- key-properties map

void Session::AddInstanceRefToKeyPropsMap(Change& change, const std::string& keyText,
                                          const api::InstanceRef& instance)
{
    StackTrack track("AddInstanceRefToKeyPropsMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (!instance) {
            logLine(blog::Severity_ERROR, __LINE__, "null ref passed in for " + keyText);
            return;
        }
        keyPropsIDMap.set(change, keyText, instance);
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
        raiseInAChange(change);
    }
}

api::InstanceRef Session::GetInstanceRefFromKeyPropsMap(const std::string& keyText) const
{
    StackTrack track("GetInstanceRefFromKeyPropsMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return keyPropsIDMap.get(keyText);
}

void Session::RemoveInstanceRefFromKeyPropsMap(Change& change, const std::string& keyText)
{
    StackTrack track("RemoveInstanceRefFromKeyPropsMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    keyPropsIDMap.erase(change, keyText);
}

// ---- pair maps

void Session::AddInstanceRefToJobVolRefMap(Change& change, const std::string& jobId,
                                           const std::string& volumeId)
{
    StackTrack track("AddInstanceRefToJobVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        restoreJobVolRefMap();
        if (volumeId.empty())
            JobVolRefMap.erase(change, jobId);
        else
            JobVolRefMap.set(change, jobId, volumeId);
        mirrorJobVolEntry(change, jobId);
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
        raiseInAChange(change);
    }
}

namespace {

// A key of the job's own: the name alone, or followed by one of the
// suffixes a job writes (another job's name may begin with this one's).
bool ownKey(const std::string& key, const std::string& jobName)
{
    if (key.size() < jobName.size() || key.compare(0, jobName.size(), jobName) != 0)
        return false;
    const std::string rest = key.substr(jobName.size());
    if (rest.empty() || rest == "+src" || rest == Session::OWNER_ENTRY)
        return true;
    static const std::string dev = "dev=";
    return rest.size() > dev.size() && rest.compare(0, dev.size(), dev) == 0 &&
           rest.find_first_not_of("0123456789", dev.size()) == std::string::npos;
}

}  // namespace

const char Session::OWNER_ENTRY[] = "+owner";

namespace {

// A key of the job map that ties a job to the element that owns it.
bool ownerKey(const std::string& key)
{
    static const std::string owner = Session::OWNER_ENTRY;
    return key.size() > owner.size() && key.compare(key.size() - owner.size(), owner.size(), owner) == 0;
}

// One that a job wrote, or that ties a job to its owner.
bool tiesJobToElement(const std::string& key)
{
    static const std::string prefix = Instance::JOB_NAME_PREFIX;
    return key.compare(0, prefix.size(), prefix) == 0 || ownerKey(key);
}

}  // namespace

void Session::JobEntriesByElement::drop(const std::string& key, const std::string& value)
{
    if (!tiesJobToElement(key))
        return;
    const auto owner = ownerKeys.find(key);
    if (owner != ownerKeys.end())
        ownerKeys.erase(owner);
    const auto element = keys.find(api::XMLDataApi::recordText(value));
    if (element == keys.end())
        return;
    const auto entry = element->second.find(key);
    if (entry != element->second.end())
        element->second.erase(entry);
    if (element->second.empty())
        keys.erase(element);
}

void Session::JobEntriesByElement::put(const std::string& key, const std::string& value)
{
    if (!tiesJobToElement(key))
        return;
    holdOwnKey(keys[api::XMLDataApi::recordText(value)], key);
    if (ownerKey(key))
        holdOwnKey(ownerKeys, key);
}

Session::JobVolEntries Session::getJobEntries(bool owners) const
{
    restoreJobVolRefMap();
    return JobVolRefMap.read([this, owners](const auto& jobs) {
        JobVolEntries entries;
        const auto add = [&](const std::string& key) {
            const auto entry = jobs.map().find(key);
            if (entry != jobs.map().end() && !unpublished.hides(&entry->first))
                entries.emplace_back(entry->first, entry->second);
        };
        if (owners) {
            for (const std::string* key : jobs.index().ownerKeys)
                add(*key);
            return entries;
        }
        for (const auto& element : jobs.index().keys)
            for (const std::string* key : element.second)
                if (jobs.index().ownerKeys.count(*key) == 0)
                    add(*key);
        return entries;
    });
}

Session::JobVolEntries Session::getJobEntriesNaming(const std::string& recordName) const
{
    restoreJobVolRefMap();
    return JobVolRefMap.read([this, &recordName](const auto& jobs) {
        JobVolEntries entries;
        const auto named = jobs.index().keys.find(recordName);
        if (named == jobs.index().keys.end())
            return entries;
        for (const std::string* key : named->second) {
            const auto entry = jobs.map().find(*key);
            if (entry != jobs.map().end() && !unpublished.hides(&entry->first))
                entries.emplace_back(entry->first, entry->second);
        }
        return entries;
    });
}

void Session::eraseJobEntries(Change& change, const std::string& jobName)
{
    StackTrack track("eraseJobEntries()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    restoreJobVolRefMap();
    const std::vector<std::string> erased = JobVolRefMap.write(change, [&jobName](auto& jobs) {
        std::vector<std::string> keys;
        for (auto it = jobs.map().lower_bound(jobName);
             it != jobs.map().end() && it->first.compare(0, jobName.size(), jobName) == 0;) {
            if (!ownKey(it->first, jobName)) {
                ++it;
                continue;
            }
            keys.push_back(it->first);
            it = jobs.erase(it);
        }
        return keys;
    });
    for (const std::string& key : erased)
        mirrorJobVolEntry(change, key);
}

std::string Session::GetInstanceRefFromJobVolRefMap(const std::string& jobId) const
{
    StackTrack track("GetInstanceRefFromJobVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    restoreJobVolRefMap();
    return JobVolRefMap.read([&](const auto& jobs) {
        const auto entry = jobs.map().find(jobId);
        return entry == jobs.map().end() || unpublished.hides(&entry->first) ? std::string() : entry->second;
    });
}

void Session::registerPersistedPools(Change& change)
{
    if (!getPersistOperation())
        return;
    StackTrack track("registerPersistedPools()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const JobVolMap entries = JobVolRefMap.copy();
        // The pools the restored volumes were made from; what the volumes
        // hold of them is counted with every other volume's.
        std::set<std::string> pools;
        for (const auto& entry : entries) {
            // The volume-to-view entries name every volume that has a view.
            if (entry.first.find("_StorageVolume%") == std::string::npos ||
                entry.second.find("_VolumeView%") == std::string::npos)
                continue;
            const api::InstanceRef volume = knownVolume(change, entry.first);
            const api::FoundProperty caption = volume ? volume->findProperty("Caption") : nullptr;
            if (caption != nullptr && !!caption->getValue())
                pools.insert(caption->getValue().toString());
        }
        for (const std::string& pool : pools) {
            if (GetInstanceRefFromInstIDMap(pool))
                continue;
            const api::InstanceRef instance = findInstance(pool, api::PropertySet::EMPTY);
            if (instance)
                AddInstanceRefToInstIDMap(change, pool, instance);
        }
    } catch (const api::Exception& e) {
        logException("registerPersistedPools : ", e);
    }
}

void Session::AddInstanceRefToVoltoVolRefMap(Change& change, const api::InstanceRef& source,
                                             const api::InstanceRef& target)
{
    StackTrack track("AddInstanceRefToVoltoVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (source && target)
            VoltoVolRefMap.set(change, source, target);
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
        raiseInAChange(change);
    }
}

api::InstanceRef Session::GetInstanceRefFromVoltoVolRefMap(const api::InstanceRef& source) const
{
    StackTrack track("GetInstanceRefFromVoltoVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return VoltoVolRefMap.get(source);
}

void Session::forgetVolumePair(Change& change, const api::InstanceRef& one, const api::InstanceRef& other)
{
    if (!one || !other)
        return;
    const std::string first = one->instanceName();
    const std::string second = other->instanceName();
    VoltoVolRefMap.write(change, [&](auto& pairs) {
        for (auto it = pairs.map().begin(); it != pairs.map().end();) {
            const std::string key = it->first ? it->first->instanceName() : std::string();
            const std::string value = it->second ? it->second->instanceName() : std::string();
            if ((key == first && value == second) || (key == second && value == first))
                it = pairs.erase(it);
            else
                ++it;
        }
    });
}

void Session::AddInstanceRefToGroupToViewRefMap(Change& change, const api::InstanceRef& group,
                                                const api::InstanceRef& view)
{
    StackTrack track("AddInstanceRefToGroupToViewRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (group && view)
            GroupToViewRefMap.set(change, group, view);
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
        raiseInAChange(change);
    }
}

api::InstanceRef Session::GetInstanceRefFromGroupToViewRefMap(const api::InstanceRef& group) const
{
    StackTrack track("GetInstanceRefFromGroupToViewRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return GroupToViewRefMap.get(group);
}

void Session::AddInstanceRefToGroupToPolicyRefMap(Change& change, const api::InstanceRef& group,
                                                  const api::InstanceRef& policy)
{
    StackTrack track("AddInstanceRefToGroupToPolicyRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (group && policy)
        GroupToPolicyRefMap.set(change, group, policy);
}

api::InstanceRef Session::GetInstanceRefFromGroupToPolicyRefMap(const api::InstanceRef& group) const
{
    StackTrack track("GetInstanceRefFromGroupToPolicyRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return GroupToPolicyRefMap.get(group);
}

// ---- related-instance lists

Session::InstanceVector Session::getStrVecRefMap(const std::string& key)
{
    StackTrack track("getStrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        InstanceVector held;
        if (strVecRefMap.read([&](const auto& lists) {
                const auto it = lists.map().find(key);
                if (it == lists.map().end())
                    return false;
                held.assign(it->second.members.begin(), it->second.members.end());
                return true;
            }))
            return held;
        if (!getPersistOperation() || contains(key, "Manifest"))
            return InstanceVector();
        // The first part, then the full parts from the newest.
        std::vector<std::string> texts;
        const auto partOf = [this, &texts](const std::string& position) {
            const api::InstanceRef location = searchCache(locationName(position), nullptr);
            if (!location)
                return false;
            const api::Value names = location->getProperty("Name").getValue();
            const api::Value at = location->getProperty("PhysicalPosition").getValue();
            if (!at || at.toString() != position)
                return false;
            texts.push_back(!names ? std::string() : names.toString());
            return true;
        };
        if (!partOf(key))
            return InstanceVector();
        for (std::size_t part = 1; partOf(partKey(key, part)); ++part) {
        }
        std::reverse(texts.begin() + 1, texts.end());
        std::vector<std::string> items;
        for (const std::string& text : texts) {
            std::vector<std::string> more = mirror::items(text);
            items.insert(items.end(), std::make_move_iterator(more.begin()),
                         std::make_move_iterator(more.end()));
        }

        // What is read back is the store's: no change.
        Load load;
        InstanceVector rebuilt;
        for (const std::string& item : items) {
            if (item.size() <= 1)
                continue;
            try {
                api::InstanceRef member = GetInstanceRefFromInstIDMap(item);
                if (!member) {
                    member = AnyClassDefSession::findInstance(item, api::PropertySet::EMPTY);
                    if (member)
                        AddInstanceRefToInstIDMap(load, member->instanceName(), member);
                }
                if (member)
                    rebuilt.push_back(member);
            } catch (const api::Exception& e) {
                // One member that cannot be read back loses only itself.
                logException("getStrVecRefMap cache : ", e);
            }
        }
        if (rebuilt.empty())
            return rebuilt;
        // Known names and the mirror's parts, the next member put first
        // writes the mirror's first part only, as before the restart.
        std::unordered_set<std::string> names;
        for (const api::InstanceRef& member : rebuilt)
            names.insert(member->instanceName());
        ListMirror layout;
        layout.parts = texts.size() - 1;
        for (std::string& item : mirror::items(texts.front())) {
            if (item.size() > 1)
                layout.head.push_back(std::move(item));
        }
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        // Another thread may have made or changed the list since it was
        // looked for: its list is newer than the mirror read here.
        RelatedList loaded;
        loaded.members.assign(rebuilt.begin(), rebuilt.end());
        loaded.named = names.size() == rebuilt.size();
        if (loaded.named)
            loaded.names.swap(names);
        return strVecRefMap.write(load, [&](auto& lists) {
            if (lists.load(key, std::move(loaded)))
                listMirrors[key] = std::move(layout);
            const auto& now = lists.map().find(key)->second.members;
            return InstanceVector(now.begin(), now.end());
        });
    } catch (const api::Exception& e) {
        logException("getStrVecRefMap cache : ", e);
        return InstanceVector();
    }
}

// ---- writes held back

void Session::flushCachedInstances(Change& change)
{
    if (CallStores* call = change.stored()) {
        call->deferFlush();
        return;
    }
    // A load's records wait for no change: the one open now writes them at
    // its end with its own (it writes every record changed), or a change
    // of their own does now, so that none stores part of another.
    if (const std::unique_ptr<CallStores> alone = CallStores::openIfFree(*this)) {
        alone->deferFlush();
        alone->commit();
    }
}

void Session::flushCachedInstances()
{
    CallStores alone(*this);
    alone.deferFlush();
    alone.commit();
}

void Session::writeCache()
{
    AnyClassDefSession::flushCachedInstances();
}

void Session::cacheInstance(Change& change, const api::InstanceRef& instance, bool persist, uint32_t ses_refs)
{
    noteCachedRecord(change, instance);
    cacheInstance(instance, persist, ses_refs);
}

bool Session::uncacheInstance(Change& change, const api::InstanceRef& instance)
{
    noteCachedRecord(change, instance);
    return uncacheInstance(instance);
}

void Session::cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs)
{
    AnyClassDefSession::cacheInstance(instance, persist, ses_refs);
}

bool Session::uncacheInstance(const api::InstanceRef& instance)
{
    return AnyClassDefSession::uncacheInstance(instance);
}

void Session::noteCachedRecord(Change& change, const api::InstanceRef& instance)
{
    CallStores* call = instance ? change.stored() : nullptr;
    if (call == nullptr)
        return;
    call->enter(*this);
    // A record's first write through an instance in a change's part notes it
    // as it was.
    if (!call->noting() || call->noted(instance))
        return;
    call->note(recordRestorer(instance));
}

void Session::AddTostrVecRefMap(Change& change, const std::string& key, const InstanceVector& list)
{
    StackTrack track("AddTostrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        strVecRefMap.write(change, [&](auto& lists) {
            lists.edit(key, [&](RelatedList& now, kept::Undo<RelatedList>& undo) {
                RelatedList was = takeMembers(now);
                now.members.assign(list.begin(), list.end());
                now.named = false;
                noteListChange(now, key, nullptr, nullptr);
                undo(putBack(std::move(was)));
            });
        });
        persistStrVecList(change, key);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
        raiseInAChange(change);
    }
}

void Session::mirrorWholeNext(RelatedList& list)
{
    list.mirrorChange.whole = true;
    list.mirrorChange.first.clear();
}

Session::RelatedList Session::takeMembers(RelatedList& list)
{
    RelatedList was;
    was.members.swap(list.members);
    was.names.swap(list.names);
    was.named = list.named;
    return was;
}

std::function<void(Session::RelatedList&)> Session::putBack(RelatedList was)
{
    // Shared: a step is copied with the notes that hold it.
    const auto held = std::make_shared<RelatedList>(std::move(was));
    return [held](RelatedList& back) {
        back.members.swap(held->members);
        back.names.swap(held->names);
        back.named = held->named;
        mirrorWholeNext(back);
    };
}

void Session::persistStrVecList(Change& change, const std::string& key)
{
    if (contains(key, "Manifest") || !getPersistOperation())
        return;
    if (CallStores* call = change.stored()) {
        call->deferList(key);
        return;
    }
    mirrorStrVecList(change, key);
}

void Session::noteListChange(RelatedList& list, const std::string& key, const std::string* name,
                             const api::InstanceRef* member)
{
    // Lists of manifests, and all lists without persistence, have no mirror.
    if (contains(key, "Manifest") || !getPersistOperation())
        return;
    ListChange& change = list.mirrorChange;
    if (change.whole)
        return;
    if (name == nullptr) {
        change.whole = true;
        change.first.clear();
        return;
    }
    change.first.emplace_back(*name, *member);
}

void Session::putLocation(Change& change, const api::ClassDef& locationClass,
                          const api::PropertyDef& position,
                          const std::string& key, const std::string& text)
{
    api::PropertySet keys(1);
    keys.add(api::Property(position, api::Value(key, api::Type::TYPE_STRING)));
    const api::InstanceRef location = change.make(locationClass, api::SessionRef(this), keys);
    if (text.empty()) {
        uncacheInstance(change, location);
        return;
    }
    change.set(location, "Name", api::Value(text, api::Type::TYPE_STRING));
    location->assurePopulated();
    cacheInstance(change, location, true, 1);
}

// The cache calls take the object layer's own locks, so the mirror is
// written after mutex6 is released, from the changes noted until then,
// under the session's mirror lock.
void Session::mirrorStrVecList(Change& change, const std::string& key)
{
    StackTrack track("mirrorStrVecList()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        const auto known = listMirrors.find(key);
        ListChange pending;
        InstanceVector list;
        const bool toWrite = strVecRefMap.write(change, [&](auto& lists) {
            const auto it = lists.map().find(key);
            const bool changed =
                it != lists.map().end() && (it->second.mirrorChange.whole || !it->second.mirrorChange.first.empty());
            if (changed)
                lists.edit(key, [&](RelatedList& now, kept::Undo<RelatedList>& undo) {
                    std::swap(pending, now.mirrorChange);
                    undo(mirrorWholeNext);
                });
            else if (known != listMirrors.end())
                return false;
            // A mirror this run has not written yet is written whole.
            pending.whole = pending.whole || known == listMirrors.end();
            if (pending.whole && it != lists.map().end())
                list.assign(it->second.members.begin(), it->second.members.end());
            return true;
        });
        if (!toWrite)
            return;

        const api::ClassDef* locationClass = findClass(LOCATION_CLASS, true);
        if (locationClass == nullptr) {
            logLine(blog::Severity_ERROR, __LINE__,
                    std::string("class ") + LOCATION_CLASS + " is not defined: the list " + key +
                        " is kept in memory only");
            return;
        }
        const api::PropertyDef* position = locationClass->findProperty("PhysicalPosition", false);
        if (position == nullptr) {
            logLine(blog::Severity_ERROR, __LINE__,
                    std::string("class ") + LOCATION_CLASS +
                        " has no PhysicalPosition: the list " + key + " is kept in memory only");
            return;
        }

        // Every member is cached, so that a rebuilt list finds each one.
        const auto cacheMember = [this, &change](const std::string& name, const api::InstanceRef& member) {
            if (!searchCache(name, nullptr))
                cacheInstance(change, member, true, 1);
        };
        if (!pending.whole) {
            ListMirror& mirror = known->second;
            std::vector<std::string> head;
            head.reserve(pending.first.size() + mirror.head.size());
            for (auto it = pending.first.rbegin(); it != pending.first.rend(); ++it) {
                cacheMember(it->first, it->second);
                head.push_back(it->first);
            }
            head.insert(head.end(), mirror.head.begin(), mirror.head.end());
            // The oldest of a long first part become a full part, unless a
            // change stored in pieces holds the parts after the others.
            while (head.size() >= 2 * LIST_PART && !mirror.frozen) {
                ++mirror.parts;
                putLocation(change, *locationClass, *position, partKey(key, mirror.parts),
                            partText(head.end() - LIST_PART, head.end()));
                head.resize(head.size() - LIST_PART);
            }
            putLocation(change, *locationClass, *position, key, partText(head.begin(), head.end()));
            mirror.head.swap(head);
            flushCachedInstances(change);
            return;
        }

        std::vector<std::string> names;
        std::set<std::string> named;
        for (const api::InstanceRef& member : list) {
            if (!member)
                continue;
            std::string name = member->instanceName();
            if (!named.insert(name).second)
                continue;
            cacheMember(name, member);
            names.push_back(std::move(name));
        }
        ListMirror next;
        const std::size_t count = names.size();
        next.parts = count < 2 * LIST_PART ? 0 : count / LIST_PART - 1;
        // The parts a change stored in pieces holds stay its own.
        if (known != listMirrors.end() && known->second.frozen) {
            next.frozen = true;
            next.frozenAt = known->second.frozenAt;
            next.reserved = known->second.reserved;
            next.spoiled = known->second.spoiled || next.parts < next.frozenAt;
            next.parts = std::min(next.parts, next.frozenAt);
        }
        const auto first = names.begin() + static_cast<std::ptrdiff_t>(count - next.parts * LIST_PART);
        putLocation(change, *locationClass, *position, key, partText(names.begin(), first));
        for (std::size_t part = 1; part <= next.parts; ++part) {
            const auto end = names.end() - static_cast<std::ptrdiff_t>((part - 1) * LIST_PART);
            putLocation(change, *locationClass, *position, partKey(key, part),
                        partText(end - static_cast<std::ptrdiff_t>(LIST_PART), end));
        }
        // Parts of a longer list before go; unknown, they are looked for.
        std::size_t before = known != listMirrors.end() ? known->second.parts : 0;
        if (known == listMirrors.end()) {
            while (searchCache(locationName(partKey(key, before + 1)), nullptr))
                ++before;
        }
        for (std::size_t part = next.parts + 1; part <= before; ++part)
            putLocation(change, *locationClass, *position, partKey(key, part), std::string());
        next.head.assign(names.begin(), first);
        listMirrors[key] = std::move(next);
        flushCachedInstances(change);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
        raiseInAChange(change);
    }
}

std::vector<api::InstanceRef> Session::runParts(Change& change, const std::string& key,
                                                const std::vector<std::string>& names)
{
    std::vector<api::InstanceRef> parts;
    if (names.empty() || !getPersistOperation() || contains(key, "Manifest"))
        return parts;
    const api::ClassDef* locationClass = findClass(LOCATION_CLASS, true);
    const api::PropertyDef* position =
        locationClass == nullptr ? nullptr : locationClass->findProperty("PhysicalPosition", false);
    if (position == nullptr)
        return parts;
    const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
    const auto known = listMirrors.find(key);
    if (known == listMirrors.end() || known->second.frozen)
        return parts;
    ListMirror& mirror = known->second;
    // Their oldest first, after the others.
    std::size_t part = mirror.parts;
    for (std::size_t end = names.size(); end > 0;) {
        const std::size_t begin = end > RUN_PART ? end - RUN_PART : 0;
        api::PropertySet keys(1);
        keys.add(api::Property(*position, api::Value(partKey(key, ++part), api::Type::TYPE_STRING)));
        const api::InstanceRef location = change.make(*locationClass, api::SessionRef(this), keys);
        change.set(location, "Name",
                   api::Value(partText(names.begin() + static_cast<std::ptrdiff_t>(begin),
                                       names.begin() + static_cast<std::ptrdiff_t>(end)),
                              api::Type::TYPE_STRING));
        location->assurePopulated();
        parts.push_back(location);
        end = begin;
    }
    mirror.frozen = true;
    mirror.frozenAt = mirror.parts;
    mirror.reserved = parts.size();
    mirror.spoiled = false;
    return parts;
}

void Session::releaseRun(const std::string& key)
{
    const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
    const auto known = listMirrors.find(key);
    if (known != listMirrors.end())
        known->second.frozen = false;
}

bool Session::putRun(Change& change, const std::string& key, const InstanceVector& run, bool staged,
                     const std::vector<std::string>* given)
{
    StackTrack track("putRun()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (run.empty())
        return true;
    // A list of an earlier run is read back from its mirror first; one
    // held already is not copied for nothing.
    if (!strVecRefMap.contains(key))
        getStrVecRefMap(key);
    std::vector<std::string> made;
    const std::vector<std::string>& names = given != nullptr && given->size() == run.size() ? *given : made;
    if (&names == &made) {
        made.reserve(run.size());
        for (const api::InstanceRef& member : run)
            made.push_back(member->instanceName());
    }
    const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
    const auto known = listMirrors.find(key);
    const std::size_t head = known != listMirrors.end() ? known->second.head.size() : 0;
    strVecRefMap.write(change, [&](auto& lists) {
        lists.edit(key, [&](RelatedList& now, kept::Undo<RelatedList>& undo) {
            const std::size_t at = std::min(head, now.members.size());
            now.members.insert(now.members.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            if (now.named) {
                now.names.reserve(now.names.size() + names.size());
                now.names.insert(names.begin(), names.end());
            }
            // Still where it was put when this runs: the latest first. Its
            // names are those of the members it takes out, read only then,
            // as a take-back is rare and a copy of them all is not.
            undo([at, size = run.size(), named = now.named](RelatedList& back) {
                const auto from = back.members.begin() + static_cast<std::ptrdiff_t>(std::min(at, back.members.size()));
                const auto to = from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, back.members.end() - from));
                if (named)
                    for (auto member = from; member != to; ++member)
                        if (*member)
                            back.names.erase((*member)->instanceName());
                back.members.erase(from, to);
                mirrorWholeNext(back);
            });
        });
    });
    if (!getPersistOperation() || contains(key, "Manifest"))
        return true;
    // Stored with the pieces, after the parts as they still are.
    if (staged && known != listMirrors.end() && known->second.frozen) {
        ListMirror& mirror = known->second;
        const bool kept = !mirror.spoiled && mirror.parts == mirror.frozenAt;
        mirror.frozen = false;
        if (kept) {
            const std::size_t before = mirror.parts;
            mirror.parts += mirror.reserved;
            // Taken back, the mirror is written whole next, from its parts
            // as they were.
            change.note([this, key, before] {
                const std::lock_guard<std::recursive_mutex> again(listMirrorLock);
                const auto at = listMirrors.find(key);
                if (at != listMirrors.end())
                    at->second.parts = before;
            });
            return true;
        }
    }
    if (known == listMirrors.end() || staged) {
        // Not written yet this run, or written whole meanwhile: written
        // whole.
        strVecRefMap.write(change, [&](auto& lists) {
            lists.edit(key, [&](RelatedList& now, kept::Undo<RelatedList>& undo) {
                mirrorWholeNext(now);
                undo(mirrorWholeNext);
            });
        });
        persistStrVecList(change, key);
        return !staged;
    }
    const api::ClassDef* locationClass = findClass(LOCATION_CLASS, true);
    const api::PropertyDef* position =
        locationClass == nullptr ? nullptr : locationClass->findProperty("PhysicalPosition", false);
    if (position == nullptr) {
        logLine(blog::Severity_ERROR, __LINE__,
                std::string("class ") + LOCATION_CLASS + " or its PhysicalPosition is not defined: the list " + key
                    + " is kept in memory only");
        return true;
    }
    // Parts of their own after the others, their oldest first: the first
    // part, which names the newer members, stays as it is.
    ListMirror& mirror = known->second;
    for (std::size_t end = names.size(); end > 0;) {
        const std::size_t begin = end > RUN_PART ? end - RUN_PART : 0;
        putLocation(change, *locationClass, *position, partKey(key, ++mirror.parts),
                    partText(names.begin() + static_cast<std::ptrdiff_t>(begin),
                             names.begin() + static_cast<std::ptrdiff_t>(end)));
        end = begin;
    }
    flushCachedInstances(change);
    return true;
}

void Session::InsertTostrVecRefMap(Change& change, const std::string& key, const api::InstanceRef& instance)
{
    StackTrack track("InsertTostrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!instance)
        return;
    try {
        const std::string name = instance->instanceName();
        bool absent = false;
        // A name the list does not hold: the member goes first, as below,
        // without reading the others' names.
        const auto putFirst = [&] {
            return strVecRefMap.write(change, [&](auto& lists) {
                const auto list = lists.map().find(key);
                absent = list == lists.map().end();
                if (absent || !list->second.named || list->second.names.count(name) != 0)
                    return false;
                lists.edit(key, [&](RelatedList& now, kept::Undo<RelatedList>& undo) {
                    now.names.insert(name);
                    now.members.push_front(instance);
                    noteListChange(now, key, &name, &instance);
                    // The member is first again when this runs: its own
                    // name, kept by it, takes the name out.
                    undo([](RelatedList& back) {
                        const std::string first = back.members.front()->instanceName();
                        back.members.pop_front();
                        back.names.erase(first);
                        mirrorWholeNext(back);
                    });
                });
                return true;
            });
        };
        bool added = putFirst();
        // A list read back from its mirror comes with its names.
        if (!added && absent && !getStrVecRefMap(key).empty())
            added = putFirst();
        if (added) {
            persistStrVecList(change, key);
            return;
        }
        // Names are read with no lock held: members may compute them. The
        // list is then read and written in one step, so that concurrent
        // changes of one list are never lost; a member that another thread
        // put in meanwhile has its name read first and the step is tried
        // again, so that a name is never listed twice.
        std::map<const api::Instance*, std::string> known;
        InstanceVector unread = getStrVecRefMap(key);
        for (unsigned attempt = 0;; ++attempt) {
            for (const api::InstanceRef& member : unread) {
                if (member && known.count(member.get()) == 0)
                    known.emplace(member.get(), member->instanceName());
            }
            unread.clear();
            const bool done = strVecRefMap.write(change, [&](auto& lists) {
                const auto it = lists.map().find(key);
                if (it != lists.map().end())
                    for (const api::InstanceRef& member : it->second.members) {
                        if (member && member.get() != instance.get() && known.count(member.get()) == 0)
                            unread.push_back(member);
                    }
                // Past the limit the unread members stay as they are.
                if (!unread.empty() && attempt < MOST_LIST_ATTEMPTS)
                    return false;
                lists.edit(key, [&](RelatedList& current, kept::Undo<RelatedList>& undo) {
                    std::deque<api::InstanceRef> next{instance};
                    std::unordered_set<std::string> names{name};
                    for (const api::InstanceRef& member : current.members) {
                        if (!member || member.get() == instance.get())
                            continue;
                        const auto was = known.find(member.get());
                        if (was == known.end()) {
                            next.push_back(member);
                        } else if (was->second != name) {
                            names.insert(was->second);
                            next.push_back(member);
                        }
                    }
                    RelatedList was = takeMembers(current);
                    current.members.swap(next);
                    current.named = unread.empty();
                    if (current.named)
                        current.names.swap(names);
                    noteListChange(current, key, nullptr, nullptr);
                    undo(putBack(std::move(was)));
                });
                return true;
            });
            if (done)
                break;
        }
        persistStrVecList(change, key);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
        raiseInAChange(change);
    }
}

void Session::RemoveItemstrVecRefMap(Change& change, const std::string& key, const std::string& propertyName,
                                     const std::string& value)
{
    StackTrack track("RemoveItemstrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const InstanceVector current = getStrVecRefMap(key);
    if (current.empty())
        return;
    // Members are asked for their values before the lock is taken.
    std::set<const api::Instance*> dropped;
    for (const api::InstanceRef& member : current) {
        // A member without the property, or without a value, differs.
        try {
            const api::FoundProperty property = member ? member->findProperty(propertyName) : nullptr;
            if (property != nullptr && !!property->getValue() &&
                property->getValue().toString() == value)
                dropped.insert(member.get());
        } catch (const api::Exception&) {
        }
    }
    // Applied to the list as it is now, in one step, so that a member another
    // thread added meanwhile stays.
    try {
        const bool held = strVecRefMap.write(change, [&](auto& lists) {
            if (lists.map().find(key) == lists.map().end())
                return false;
            lists.edit(key, [&](RelatedList& now, kept::Undo<RelatedList>& undo) {
                std::deque<api::InstanceRef> left;
                for (const api::InstanceRef& member : now.members) {
                    if (dropped.count(member.get()) == 0)
                        left.push_back(member);
                }
                RelatedList was = takeMembers(now);
                now.members.swap(left);
                now.named = false;
                noteListChange(now, key, nullptr, nullptr);
                undo(putBack(std::move(was)));
            });
            return true;
        });
        if (!held)
            return;
        persistStrVecList(change, key);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
        raiseInAChange(change);
    }
}

void Session::RemovestrVecRefMap(Change& change, const std::string& key)
{
    StackTrack track("RemovestrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        // A mirror written meanwhile from the list before its removal would
        // bring it back after a restart.
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        if (!strVecRefMap.erase(change, key))
            return;
        listMirrors.erase(key);
        // Lists of manifests have no mirror.
        if (!isInitialized() || !getPersistOperation() || contains(key, "Manifest"))
            return;
        const api::InstanceRef location = searchCache(locationName(key), nullptr);
        if (location) {
            uncacheInstance(change, location);
            for (std::size_t part = 1;; ++part) {
                const api::InstanceRef older = searchCache(locationName(partKey(key, part)), nullptr);
                if (!older)
                    break;
                uncacheInstance(change, older);
            }
            flushCachedInstances(change);
        } else {
            logLine(blog::Severity_ERROR, __LINE__, "not found in cache " + key);
        }
    } catch (const api::Exception& e) {
        logException("RemovestrVecRefMap cache : ", e);
        raiseInAChange(change);
    }
}

// ---- other operations

Session::InstanceVector::iterator Session::findInstanceRef(InstanceVector& list,
                                                           const api::InstanceRef& instance)
{
    StackTrack track("findInstanceRef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string name = instance->instanceName();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it && (*it)->instanceName() == name)
            return it;
    }
    return list.end();
}

std::string Session::getInstanceIDOfInstance(const api::InstanceRef& instance) const
{
    StackTrack track("getInstanceIDOfInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return pdcInstanceMap.get(instance);
}

void Session::SetTempXMLProps(const std::vector<XMLProperty>& properties)
{
    StackTrack track("SetTempXMLProps()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    tempXMLProps = properties;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
