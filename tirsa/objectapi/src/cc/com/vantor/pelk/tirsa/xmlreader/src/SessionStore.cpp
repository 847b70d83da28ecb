// The session's lookup maps and related-instance lists. Each map is read
// and written under its own process-wide mutex, only around the access;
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
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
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
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

namespace {

const char LOCATION_PREFIX[] = "root/vantor:VANTOR_Location%PhysicalPosition=";
const char LOCATION_CLASS[] = "VANTOR_Location";
// Tries of a list change that other threads keep overtaking.
const unsigned MOST_LIST_ATTEMPTS = 1000;
// Members of a list mirror's full part; the first part holds fewer than
// twice as many.
const std::size_t LIST_PART = 32;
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

// Under lock, before the change of map's entry under key: what takes the
// change back (the entry as it is now, or none), noted in the change open
// on this thread for owner; nothing outside one. The take-back runs under
// in the same hold, so that an index kept beside the map never lags it,
// and after once lock is let go.
template <class Map>
void noteEntry(const Session& owner, Map& map, bexl::mt::SysMutex& lock,
               const typename Map::key_type& key, std::function<void()> after = nullptr,
               std::function<void()> under = nullptr)
{
    if (CallStores::openFor(owner) == nullptr)
        return;
    const auto it = map.find(key);
    const bool had = it != map.end();
    typename Map::mapped_type was = had ? it->second : typename Map::mapped_type();
    CallStores::onFailure(owner, [&map, &lock, key, had, was, after, under] {
        {
            Hold hold(lock.acquire());
            if (had)
                map[key] = was;
            else
                map.erase(key);
            if (under)
                under();
        }
        if (after)
            after();
    });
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
        api::InstanceRef found;
        {
            Hold hold(mutex2->acquire());
            const auto it = instIDMap.find(id);
            if (it != instIDMap.end())
                found = it->second;
        }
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

void Session::AddInstanceRefToInstIDMap(const std::string& id, const api::InstanceRef& instance)
{
    StackTrack track("AddInstanceRefToInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const api::InstanceRef stored = GetInstanceRefFromInstIDMap(id);
        if (stored && isProtected(stored->instanceName()))
            return;
        if (!instance)
            return;
        Hold hold(mutex2->acquire());
        noteIdEntry(id);
        api::InstanceRef& entry = instIDMap[id];
        idsByClass.drop(id, &entry);
        entry = instance;
        idsByClass.put(instIDMap, id);
        ++idMapChanges;
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
    }
}

void Session::RemoveInstanceRefToInstIDMap(const std::string& id)
{
    StackTrack track("RemoveInstanceRefToInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Hold hold(mutex2->acquire());
    noteIdEntry(id);
    eraseId(id);
}

std::size_t Session::eraseId(const std::string& id)
{
    const auto entry = instIDMap.find(id);
    if (entry == instIDMap.end())
        return 0;
    idsByClass.drop(id, &entry->second);
    instIDMap.erase(entry);
    ++idMapChanges;
    return 1;
}

void Session::IdsByClass::drop(const std::string& id, const api::InstanceRef* was)
{
    const auto out = [&](decltype(entries)::iterator bucket) {
        if (bucket == entries.end() || bucket->second.erase(id) == 0)
            return false;
        if (bucket->second.empty())
            entries.erase(bucket);
        return true;
    };
    if (was != nullptr) {
        if (*was)
            out(entries.find(&(*was)->getClass()));
        return;
    }
    for (auto bucket = entries.begin(); bucket != entries.end(); ++bucket)
        if (out(bucket))
            return;
}

void Session::IdsByClass::put(const InstIDMap& map, const std::string& id)
{
    const auto now = map.find(id);
    if (now != map.end() && now->second)
        entries[&now->second->getClass()][id] = now->second;
}

void Session::noteIdEntry(const std::string& id)
{
    noteEntry(*this, instIDMap, *mutex2, id, nullptr, [this, id] {
        idsByClass.drop(id, nullptr);
        idsByClass.put(instIDMap, id);
        ++idMapChanges;
    });
}

Session::InstanceVector* Session::FindInstanceRefInInstIDMap(const std::string& fragment) const
{
    StackTrack track("FindInstanceRefInInstIDMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::unique_ptr<InstanceVector> found(new InstanceVector);
    {
        Hold hold(mutex2->acquire());
        for (const auto& entry : instIDMap) {
            try {
                if (entry.second && !entry.first.empty() && contains(entry.first, "root/vantor") &&
                    entry.first.find(fragment) != std::string::npos)
                    found->push_back(entry.second);
            } catch (const api::Exception& e) {
                logException("instIDMap : ", e);
            }
        }
    }
    if (found->empty())
        logLine(blog::Severity_ERROR, __LINE__, "instance Not found for this key  " + fragment);
    return found.release();
}

Session::InstIDMap Session::getInstIDMapCopy() const
{
    StackTrack track("getInstIDMapCopy()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    InstIDMap copy;
    Hold hold(mutex2->acquire());
    for (const auto& entry : instIDMap) {
        if (entry.second)
            copy.emplace_hint(copy.end(), entry.first, entry.second);
    }
    return copy;
}

Session::InstIDMap Session::getInstIDMapEntriesOf(
    const std::string& className, const std::function<bool(const api::Instance&)>& skip) const
{
    InstIDMap copy;
    Hold hold(mutex2->acquire());
    for (const auto& bucket : idsByClass.entries) {
        if (bucket.first->getName() != className)
            continue;
        for (const auto& entry : bucket.second) {
            if (!(skip && skip(*entry.second)))
                copy.emplace(entry.first, entry.second);
        }
    }
    return copy;
}

Session::InstanceVector Session::getElementsOf(const api::ClassDef& type, bool cached) const
{
    InstanceVector elements;
    {
        // By the instances' own classes: the registry's children of a
        // class need not hold every class that derives from it.
        Hold hold(mutex2->acquire());
        for (const auto& bucket : idsByClass.entries) {
            if (!bucket.first->isA(type))
                continue;
            for (const auto& entry : bucket.second)
                elements.push_back(entry.second);
        }
    }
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
    StrVecRefMap copy;
    Hold hold(mutex6->acquire());
    for (const auto& entry : strVecRefMap)
        copy.emplace_hint(copy.end(), entry.first, InstanceVector(entry.second.begin(), entry.second.end()));
    return copy;
}

Session::JobVolMap Session::getJobVolRefMapCopy() const
{
    restoreJobVolRefMap();
    Hold hold(mutex3->acquire());
    return JobVolRefMap;
}

Session::InstIDMap Session::getKeyPropsMapCopy() const
{
    Hold hold(mutex8->acquire());
    return keyPropsIDMap;
}

void Session::releaseInstances()
{
    StackTrack track("releaseInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // The instances go after the locks are free, the session after them.
    const api::SessionRef keep(this);
    InstIDMap ids, keys;
    IdsByClass byClass;
    StrVecStore lists;
    RefPairMap volumes, views, policies;
    InstanceVector synchronizations;
    {
        Hold hold(mutex2->acquire());
        ids.swap(instIDMap);
        std::swap(byClass, idsByClass);
        ++idMapChanges;
    }
    std::shared_ptr<RecordIndex> index;
    {
        // What it holds holds instances, and they the session.
        std::lock_guard<std::recursive_mutex> hold(getClassLock());
        index.swap(recordIndex);
    }
    {
        Hold hold(mutex8->acquire());
        keys.swap(keyPropsIDMap);
        policies.swap(GroupToPolicyRefMap);
    }
    {
        Hold hold(mutex6->acquire());
        lists.swap(strVecRefMap);
        strVecNames.clear();
        strVecChanges.clear();
    }
    {
        Hold hold(mutex4->acquire());
        volumes.swap(VoltoVolRefMap);
    }
    {
        Hold hold(mutex7->acquire());
        views.swap(GroupToViewRefMap);
    }
    {
        Hold hold(Instance::mutex60->acquire());
        synchronizations.swap(*storageSyncVec);
    }
    noteRelationChange();
    releaseClassesAndStatistics();
}

// ---- key-properties map

void Session::AddInstanceRefToKeyPropsMap(const std::string& keyText, const api::InstanceRef& instance)
{
    StackTrack track("AddInstanceRefToKeyPropsMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (!instance) {
            logLine(blog::Severity_ERROR, __LINE__, "null ref passed in for " + keyText);
            return;
        }
        Hold hold(mutex8->acquire());
        noteEntry(*this, keyPropsIDMap, *mutex8, keyText, [this] { noteRelationChange(); });
        keyPropsIDMap[keyText] = instance;
        noteRelationChange();
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
    }
}

api::InstanceRef Session::GetInstanceRefFromKeyPropsMap(const std::string& keyText) const
{
    StackTrack track("GetInstanceRefFromKeyPropsMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Hold hold(mutex8->acquire());
    const auto it = keyPropsIDMap.find(keyText);
    return it == keyPropsIDMap.end() ? api::InstanceRef() : it->second;
}

void Session::RemoveInstanceRefFromKeyPropsMap(const std::string& keyText)
{
    StackTrack track("RemoveInstanceRefFromKeyPropsMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Hold hold(mutex8->acquire());
    if (keyPropsIDMap.find(keyText) == keyPropsIDMap.end())
        return;
    noteEntry(*this, keyPropsIDMap, *mutex8, keyText, [this] { noteRelationChange(); });
    keyPropsIDMap.erase(keyText);
    noteRelationChange();
}

// ---- pair maps

void Session::AddInstanceRefToJobVolRefMap(const std::string& jobId, const std::string& volumeId)
{
    StackTrack track("AddInstanceRefToJobVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        restoreJobVolRefMap();
        {
            Hold hold(mutex3->acquire());
            noteJobVolEntry(jobId);
            jobEntriesByElement.drop(jobId);
            if (volumeId.empty())
                JobVolRefMap.erase(jobId);
            else
                JobVolRefMap[jobId] = volumeId;
            jobEntriesByElement.put(JobVolRefMap, jobId);
            noteRelationChange();
        }
        mirrorJobVolEntry(jobId);
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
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

void Session::noteJobVolEntry(const std::string& key)
{
    noteEntry(*this, JobVolRefMap, *mutex3, key, nullptr, [this, key] {
        jobEntriesByElement.drop(key);
        jobEntriesByElement.put(JobVolRefMap, key);
        noteRelationChange();
    });
}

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

void Session::JobEntriesByElement::drop(const std::string& key)
{
    const auto was = elementOf.find(key);
    if (was == elementOf.end())
        return;
    const auto element = keys.find(*was->second);
    elementOf.erase(was);
    ownerKeys.erase(key);
    if (element == keys.end())
        return;
    element->second.erase(key);
    if (element->second.empty())
        keys.erase(element);
}

void Session::JobEntriesByElement::put(const JobVolMap& map, const std::string& key)
{
    const auto now = map.find(key);
    if (now == map.end() || !tiesJobToElement(key))
        return;
    const auto element = keys.emplace(api::XMLDataApi::recordText(now->second), std::set<std::string>()).first;
    element->second.insert(key);
    elementOf[key] = &element->first;
    if (ownerKey(key))
        ownerKeys.insert(key);
}

Session::JobVolEntries Session::getJobEntries(bool owners) const
{
    restoreJobVolRefMap();
    JobVolEntries entries;
    Hold hold(mutex3->acquire());
    const auto add = [&](const std::string& key) {
        const auto entry = JobVolRefMap.find(key);
        if (entry != JobVolRefMap.end())
            entries.emplace_back(entry->first, entry->second);
    };
    if (owners) {
        for (const std::string& key : jobEntriesByElement.ownerKeys)
            add(key);
        return entries;
    }
    for (const auto& element : jobEntriesByElement.keys)
        for (const std::string& key : element.second)
            if (jobEntriesByElement.ownerKeys.count(key) == 0)
                add(key);
    return entries;
}

Session::JobVolEntries Session::getJobEntriesNaming(const std::string& recordName) const
{
    restoreJobVolRefMap();
    JobVolEntries entries;
    Hold hold(mutex3->acquire());
    const auto named = jobEntriesByElement.keys.find(recordName);
    if (named == jobEntriesByElement.keys.end())
        return entries;
    for (const std::string& key : named->second) {
        const auto entry = JobVolRefMap.find(key);
        if (entry != JobVolRefMap.end())
            entries.emplace_back(entry->first, entry->second);
    }
    return entries;
}

void Session::eraseJobEntries(const std::string& jobName)
{
    StackTrack track("eraseJobEntries()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    restoreJobVolRefMap();
    std::vector<std::string> erased;
    {
        Hold hold(mutex3->acquire());
        for (auto it = JobVolRefMap.lower_bound(jobName);
             it != JobVolRefMap.end() && it->first.compare(0, jobName.size(), jobName) == 0;) {
            if (!ownKey(it->first, jobName)) {
                ++it;
                continue;
            }
            erased.push_back(it->first);
            noteJobVolEntry(it->first);
            jobEntriesByElement.drop(it->first);
            it = JobVolRefMap.erase(it);
        }
        noteRelationChange();
    }
    for (const std::string& key : erased)
        mirrorJobVolEntry(key);
}

std::string Session::GetInstanceRefFromJobVolRefMap(const std::string& jobId) const
{
    StackTrack track("GetInstanceRefFromJobVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    restoreJobVolRefMap();
    Hold hold(mutex3->acquire());
    const auto it = JobVolRefMap.find(jobId);
    return it == JobVolRefMap.end() ? std::string() : it->second;
}

void Session::registerPersistedPools()
{
    if (!getPersistOperation())
        return;
    StackTrack track("registerPersistedPools()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        JobVolMap entries;
        {
            Hold hold(mutex3->acquire());
            entries = JobVolRefMap;
        }
        // The pools the restored volumes were made from; what the volumes
        // hold of them is counted with every other volume's.
        std::set<std::string> pools;
        for (const auto& entry : entries) {
            // The volume-to-view entries name every volume that has a view.
            if (entry.first.find("_StorageVolume%") == std::string::npos ||
                entry.second.find("_VolumeView%") == std::string::npos)
                continue;
            const api::InstanceRef volume = knownVolume(entry.first);
            const api::Property* caption = volume ? volume->findProperty("Caption") : nullptr;
            if (caption != nullptr && !!caption->getValue())
                pools.insert(caption->getValue().toString());
        }
        for (const std::string& pool : pools) {
            if (GetInstanceRefFromInstIDMap(pool))
                continue;
            const api::InstanceRef instance = findInstance(pool, api::PropertySet::EMPTY);
            if (instance)
                AddInstanceRefToInstIDMap(pool, instance);
        }
    } catch (const api::Exception& e) {
        logException("registerPersistedPools : ", e);
    }
}

namespace {

bool putPair(const Session& owner, Session::RefPairMap& map, bexl::mt::SysMutex& lock,
             const api::InstanceRef& key, const api::InstanceRef& value, std::function<void()> undone)
{
    if (!key || !value)
        return false;
    Hold hold(lock.acquire());
    noteEntry(owner, map, lock, key, std::move(undone));
    map[key] = value;
    return true;
}

api::InstanceRef getPair(const Session::RefPairMap& map, bexl::mt::SysMutex& lock,
                         const api::InstanceRef& key)
{
    Hold hold(lock.acquire());
    const auto it = map.find(key);
    return it == map.end() ? api::InstanceRef() : it->second;
}

}  // namespace

void Session::AddInstanceRefToVoltoVolRefMap(const api::InstanceRef& source,
                                             const api::InstanceRef& target)
{
    StackTrack track("AddInstanceRefToVoltoVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (putPair(*this, VoltoVolRefMap, *mutex4, source, target, [this] { noteRelationChange(); }))
            noteRelationChange();
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
    }
}

api::InstanceRef Session::GetInstanceRefFromVoltoVolRefMap(const api::InstanceRef& source) const
{
    StackTrack track("GetInstanceRefFromVoltoVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getPair(VoltoVolRefMap, *mutex4, source);
}

void Session::forgetVolumePair(const api::InstanceRef& one, const api::InstanceRef& other)
{
    if (!one || !other)
        return;
    const std::string first = one->instanceName();
    const std::string second = other->instanceName();
    bool forgotten = false;
    {
        Hold hold(mutex4->acquire());
        for (auto it = VoltoVolRefMap.begin(); it != VoltoVolRefMap.end();) {
            const std::string key = it->first ? it->first->instanceName() : std::string();
            const std::string value = it->second ? it->second->instanceName() : std::string();
            if ((key == first && value == second) || (key == second && value == first)) {
                it = VoltoVolRefMap.erase(it);
                forgotten = true;
            } else {
                ++it;
            }
        }
    }
    if (forgotten)
        noteRelationChange();
}

void Session::AddInstanceRefToGroupToViewRefMap(const api::InstanceRef& group,
                                                const api::InstanceRef& view)
{
    StackTrack track("AddInstanceRefToGroupToViewRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (putPair(*this, GroupToViewRefMap, *mutex7, group, view, [this] { noteRelationChange(); }))
            noteRelationChange();
    } catch (const api::Exception& e) {
        logException("instIDMap : ", e);
    }
}

api::InstanceRef Session::GetInstanceRefFromGroupToViewRefMap(const api::InstanceRef& group) const
{
    StackTrack track("GetInstanceRefFromGroupToViewRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getPair(GroupToViewRefMap, *mutex7, group);
}

void Session::AddInstanceRefToGroupToPolicyRefMap(const api::InstanceRef& group,
                                                  const api::InstanceRef& policy)
{
    StackTrack track("AddInstanceRefToGroupToPolicyRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (putPair(*this, GroupToPolicyRefMap, *mutex8, group, policy, [this] { noteRelationChange(); }))
        noteRelationChange();
}

api::InstanceRef Session::GetInstanceRefFromGroupToPolicyRefMap(const api::InstanceRef& group) const
{
    StackTrack track("GetInstanceRefFromGroupToPolicyRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getPair(GroupToPolicyRefMap, *mutex8, group);
}

// ---- related-instance lists

Session::InstanceVector Session::getStrVecRefMap(const std::string& key)
{
    StackTrack track("getStrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        {
            Hold hold(mutex6->acquire());
            const auto it = strVecRefMap.find(key);
            if (it != strVecRefMap.end())
                return InstanceVector(it->second.begin(), it->second.end());
        }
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

        InstanceVector rebuilt;
        for (const std::string& item : items) {
            if (item.size() <= 1)
                continue;
            try {
                api::InstanceRef member = GetInstanceRefFromInstIDMap(item);
                if (!member) {
                    member = AnyClassDefSession::findInstance(item, api::PropertySet::EMPTY);
                    if (member)
                        AddInstanceRefToInstIDMap(member->instanceName(), member);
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
        Hold hold(mutex6->acquire());
        const auto made =
            strVecRefMap.emplace(key, StrVecStore::mapped_type(rebuilt.begin(), rebuilt.end()));
        if (made.second) {
            noteRelationChange();
            if (names.size() == rebuilt.size())
                strVecNames[key].swap(names);
            else
                strVecNames.erase(key);
            listMirrors[key] = std::move(layout);
        }
        return InstanceVector(made.first->second.begin(), made.first->second.end());
    } catch (const api::Exception& e) {
        logException("getStrVecRefMap cache : ", e);
        return InstanceVector();
    }
}

// ---- writes held back

void Session::flushCachedInstances()
{
    if (CallStores* call = CallStores::openFor(*this)) {
        call->deferFlush();
        return;
    }
    // A write outside a change (the set-up's, a read's) is made while no
    // change is open, so that it never stores part of one; while one is,
    // what it cached waits for that change's write, and nobody waits.
    const ChangeLock alone(*this, false);
    if (!alone.held()) {
        logLine(blog::Severity_DEBUG, __LINE__, "the write waits for the change open");
        return;
    }
    writeCache();
}

void Session::writeCache()
{
    AnyClassDefSession::flushCachedInstances();
}

void Session::cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs)
{
    noteCachedRecord(instance);
    AnyClassDefSession::cacheInstance(instance, persist, ses_refs);
}

bool Session::uncacheInstance(const api::InstanceRef& instance)
{
    noteCachedRecord(instance);
    return AnyClassDefSession::uncacheInstance(instance);
}

bool Session::mayWaitForChange() const
{
    return !mayBeAwaited() && !api::XMLDataApi::RulesReading::heldOn(*this);
}

void Session::noteCachedRecord(const api::InstanceRef& instance)
{
    CallStores* call = instance ? CallStores::openFor(*this) : nullptr;
    // The first change of a record in a change notes it as it was.
    if (call == nullptr || call->noted("record " + instance->instanceName()))
        return;
    CallStores::onFailure(*this, recordRestorer(instance));
}

void Session::AddTostrVecRefMap(const std::string& key, const InstanceVector& list)
{
    StackTrack track("AddTostrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        {
            Hold hold(mutex6->acquire());
            noteList(key);
            strVecRefMap[key].assign(list.begin(), list.end());
            strVecNames.erase(key);
            noteListChange(key, nullptr, nullptr);
        }
        persistStrVecList(key);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
    }
}

void Session::noteList(const std::string& key)
{
    CallStores* call = CallStores::openFor(*this);
    // The first change of a list in a change notes it as it was.
    if (call == nullptr || call->noted("list " + key))
        return;
    noteEntry(*this, strVecRefMap, *mutex6, key, [this, key] {
        {
            Hold hold(mutex6->acquire());
            strVecNames.erase(key);
            strVecChanges.erase(key);
            noteRelationChange();
        }
        // Its mirror is the cache's, taken back with it: written whole next.
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        listMirrors.erase(key);
    });
}

void Session::persistStrVecList(const std::string& key)
{
    if (contains(key, "Manifest") || !getPersistOperation())
        return;
    if (CallStores* call = CallStores::openFor(*this)) {
        call->deferList(key);
        return;
    }
    mirrorStrVecList(key);
}

void Session::noteListChange(const std::string& key, const std::string* name,
                             const api::InstanceRef* member)
{
    noteRelationChange();
    // Lists of manifests, and all lists without persistence, have no mirror.
    if (contains(key, "Manifest") || !getPersistOperation())
        return;
    ListChange& change = strVecChanges[key];
    if (change.whole)
        return;
    if (name == nullptr) {
        change.whole = true;
        change.first.clear();
        return;
    }
    change.first.emplace_back(*name, *member);
}

void Session::putLocation(const api::ClassDef& locationClass, const api::PropertyDef& position,
                          const std::string& key, const std::string& text)
{
    api::PropertySet keys(1);
    keys.add(api::Property(position, api::Value(key, api::Type::TYPE_STRING)));
    const api::InstanceRef location =
        locationClass.newInstance(api::SessionRef(this), keys, api::PropertySet::EMPTY);
    if (text.empty()) {
        uncacheInstance(location);
        return;
    }
    location->setProperty("Name", api::Value(text, api::Type::TYPE_STRING));
    location->assurePopulated();
    cacheInstance(location, true, 1);
}

// The cache calls take the object layer's own locks, so the mirror is
// written after mutex6 is released, from the changes noted until then,
// under the session's mirror lock.
void Session::mirrorStrVecList(const std::string& key)
{
    StackTrack track("mirrorStrVecList()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        const auto known = listMirrors.find(key);
        ListChange change;
        InstanceVector list;
        {
            Hold hold(mutex6->acquire());
            const auto noted = strVecChanges.find(key);
            if (noted != strVecChanges.end()) {
                change = std::move(noted->second);
                strVecChanges.erase(noted);
            } else if (known != listMirrors.end()) {
                return;
            }
            // A mirror this run has not written yet is written whole.
            change.whole = change.whole || known == listMirrors.end();
            if (change.whole) {
                const auto it = strVecRefMap.find(key);
                if (it != strVecRefMap.end())
                    list.assign(it->second.begin(), it->second.end());
            }
        }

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
        const auto cacheMember = [this](const std::string& name, const api::InstanceRef& member) {
            if (!searchCache(name, nullptr))
                cacheInstance(member, true, 1);
        };
        if (!change.whole) {
            ListMirror& mirror = known->second;
            std::vector<std::string> head;
            head.reserve(change.first.size() + mirror.head.size());
            for (auto it = change.first.rbegin(); it != change.first.rend(); ++it) {
                cacheMember(it->first, it->second);
                head.push_back(it->first);
            }
            head.insert(head.end(), mirror.head.begin(), mirror.head.end());
            // The oldest of a long first part become a full part.
            while (head.size() >= 2 * LIST_PART) {
                ++mirror.parts;
                putLocation(*locationClass, *position, partKey(key, mirror.parts),
                            partText(head.end() - LIST_PART, head.end()));
                head.resize(head.size() - LIST_PART);
            }
            putLocation(*locationClass, *position, key, partText(head.begin(), head.end()));
            mirror.head.swap(head);
            flushCachedInstances();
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
        const auto first = names.begin() + static_cast<std::ptrdiff_t>(count - next.parts * LIST_PART);
        putLocation(*locationClass, *position, key, partText(names.begin(), first));
        for (std::size_t part = 1; part <= next.parts; ++part) {
            const auto end = names.end() - static_cast<std::ptrdiff_t>((part - 1) * LIST_PART);
            putLocation(*locationClass, *position, partKey(key, part),
                        partText(end - static_cast<std::ptrdiff_t>(LIST_PART), end));
        }
        // Parts of a longer list before go; unknown, they are looked for.
        std::size_t before = known != listMirrors.end() ? known->second.parts : 0;
        if (known == listMirrors.end()) {
            while (searchCache(locationName(partKey(key, before + 1)), nullptr))
                ++before;
        }
        for (std::size_t part = next.parts + 1; part <= before; ++part)
            putLocation(*locationClass, *position, partKey(key, part), std::string());
        next.head.assign(names.begin(), first);
        listMirrors[key] = std::move(next);
        flushCachedInstances();
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
    }
}

void Session::InsertTostrVecRefMap(const std::string& key, const api::InstanceRef& instance)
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
            Hold hold(mutex6->acquire());
            const auto list = strVecRefMap.find(key);
            absent = list == strVecRefMap.end();
            const auto names = strVecNames.find(key);
            if (absent || names == strVecNames.end() || names->second.count(name) != 0)
                return false;
            noteList(key);
            names->second.insert(name);
            list->second.push_front(instance);
            noteListChange(key, &name, &instance);
            return true;
        };
        bool added = putFirst();
        // A list read back from its mirror comes with its names.
        if (!added && absent && !getStrVecRefMap(key).empty())
            added = putFirst();
        if (added) {
            persistStrVecList(key);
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
            Hold hold(mutex6->acquire());
            StrVecStore::mapped_type& current = strVecRefMap[key];
            for (const api::InstanceRef& member : current) {
                if (member && member.get() != instance.get() && known.count(member.get()) == 0)
                    unread.push_back(member);
            }
            // Past the limit the unread members stay as they are.
            if (!unread.empty() && attempt < MOST_LIST_ATTEMPTS)
                continue;
            noteList(key);
            StrVecStore::mapped_type next{instance};
            std::unordered_set<std::string> names{name};
            for (const api::InstanceRef& member : current) {
                if (!member || member.get() == instance.get())
                    continue;
                const auto it = known.find(member.get());
                if (it == known.end()) {
                    next.push_back(member);
                } else if (it->second != name) {
                    names.insert(it->second);
                    next.push_back(member);
                }
            }
            current.swap(next);
            if (unread.empty())
                strVecNames[key].swap(names);
            else
                strVecNames.erase(key);
            noteListChange(key, nullptr, nullptr);
            break;
        }
        persistStrVecList(key);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
    }
}

void Session::RemoveItemstrVecRefMap(const std::string& key, const std::string& propertyName,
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
            const api::Property* property = member ? member->findProperty(propertyName) : nullptr;
            if (property != nullptr && !!property->getValue() &&
                property->getValue().toString() == value)
                dropped.insert(member.get());
        } catch (const api::Exception&) {
        }
    }
    // Applied to the list as it is now, in one step, so that a member another
    // thread added meanwhile stays.
    try {
        {
            Hold hold(mutex6->acquire());
            const auto it = strVecRefMap.find(key);
            if (it == strVecRefMap.end())
                return;
            noteList(key);
            StrVecStore::mapped_type kept;
            for (const api::InstanceRef& member : it->second) {
                if (dropped.count(member.get()) == 0)
                    kept.push_back(member);
            }
            it->second.swap(kept);
            strVecNames.erase(key);
            noteListChange(key, nullptr, nullptr);
        }
        persistStrVecList(key);
    } catch (const api::Exception& e) {
        logException("save vector to cache : ", e);
    }
}

void Session::RemovestrVecRefMap(const std::string& key)
{
    StackTrack track("RemovestrVecRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        // A mirror written meanwhile from the list before its removal would
        // bring it back after a restart.
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        {
            Hold hold(mutex6->acquire());
            const auto it = strVecRefMap.find(key);
            if (it == strVecRefMap.end())
                return;
            noteList(key);
            strVecRefMap.erase(it);
            strVecNames.erase(key);
            strVecChanges.erase(key);
            noteRelationChange();
        }
        listMirrors.erase(key);
        // Lists of manifests have no mirror.
        if (!isInitialized() || !getPersistOperation() || contains(key, "Manifest"))
            return;
        const api::InstanceRef location = searchCache(locationName(key), nullptr);
        if (location) {
            uncacheInstance(location);
            for (std::size_t part = 1;; ++part) {
                const api::InstanceRef older = searchCache(locationName(partKey(key, part)), nullptr);
                if (!older)
                    break;
                uncacheInstance(older);
            }
            flushCachedInstances();
        } else {
            logLine(blog::Severity_ERROR, __LINE__, "not found in cache " + key);
        }
    } catch (const api::Exception& e) {
        logException("RemovestrVecRefMap cache : ", e);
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
    Hold hold(mutex7->acquire());
    const auto it = pdcInstanceMap.find(instance);
    return it == pdcInstanceMap.end() ? std::string() : it->second;
}

void Session::SetTempXMLProps(const std::vector<XMLProperty>& properties)
{
    StackTrack track("SetTempXMLProps()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    tempXMLProps = properties;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
