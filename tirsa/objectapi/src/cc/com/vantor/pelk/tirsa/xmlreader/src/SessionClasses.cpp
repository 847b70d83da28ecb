// The session's classes and enumeration: class definitions from the
// class-definition file, the one-time set-up that builds the instances and
// the association map, and the enumeration, associator and reference
// entries of the object layer.
#include "Session.h"

#include <dlfcn.h>
#include <strings.h>

#include <climits>
#include <cstdint>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "PDCConfigDataParser.h"
#include "PRGParser.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;
using api::Type;

bool logs(blog::Severity severity)
{
    return xmlreaderModule().isSeveritySatisfied(severity);
}

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The class-definition loader's registries are process-wide and unlocked.
std::mutex& loaderLock()
{
    static std::mutex lock;
    return lock;
}

// The class definitions the loader builds, and the locks of the session and
// the instance, live as long as the process. Unloading the library would
// leave them behind unreachable, so it stays mapped until the process ends.
struct StayLoaded {
    StayLoaded()
    {
        Dl_info self;
        if (::dladdr(reinterpret_cast<void*>(&loaderLock), &self) != 0 && self.dli_fname != nullptr)
            (void)::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
} stayLoaded;

// The first, second and third property whose key text is exactly "TRUE";
// a missing one reads as an empty value.
void keyValues(const XMLInstance& record, std::string (&values)[3])
{
    std::size_t found = 0;
    for (const XMLProperty& property : record.GetXMLPropertyVector()) {
        if (found == 3)
            break;
        if (property.GetIsKey() == "TRUE")
            values[found++] = property.GetValue();
    }
}

api::Value uint16Array(std::initializer_list<uint16_t> values)
{
    api::Value array(Type::TYPE_UINT16_ARRAY);
    api::Value::ValueArray& elements = array.getArray();
    for (uint16_t value : values)
        elements.emplace_back(value, Type::TYPE_UINT16);
    return array;
}

// Passes every instance on once, by its name.
class NamingEach : public api::InstanceCollector {
public:
    explicit NamingEach(api::InstanceCollector& out) : out(out) {}

    bool add(const api::InstanceRef& instance) override
    {
        if (instance && !names.insert(instance->instanceName()).second)
            return true;
        return out.add(instance);
    }

private:
    api::InstanceCollector& out;
    std::set<std::string> names;
};

// Passes every instance on but those of the object layer's own classes,
// whatever their case, as the enumerations of the records leave them out.
class WithoutTirsa : public api::InstanceCollector {
public:
    explicit WithoutTirsa(api::InstanceCollector& out) : out(out) {}

    bool add(const api::InstanceRef& instance) override
    {
        if (instance && strncasecmp(instance->getClass().getName().c_str(), "TIRSA", 5) == 0)
            return true;
        return out.add(instance);
    }

private:
    api::InstanceCollector& out;
};

// Passes on the associations that refer to the end of that name: some
// rules answer for a class whatever the end asked.
class Referring : public api::InstanceCollector {
public:
    Referring(api::InstanceCollector& out, const std::string& end) : out(out), end(end) {}

    bool add(const api::InstanceRef& instance) override
    {
        if (!instance)
            return true;
        try {
            for (CI_AutoPtr_U<api::ConstPropertyIterator> p = instance->getProperties(false); p->hasNext();) {
                const api::Value& value = p->next().getValue();
                if (value.isAssigned() && value.getType().getType() == Type::TYPE_REFERENCE &&
                    value.getReference() && value.getReference()->instanceName() == end)
                    return out.add(instance);
            }
        } catch (const api::Exception&) {
            // An end without its keys is no end of this one.
        }
        return true;
    }

private:
    api::InstanceCollector& out;
    const std::string& end;
};

// The session's own store of its lists, no element of the array.
const char LOCATION_CLASS[] = "VANTOR_Location";

// Whether the constraints ask for instances with their properties.
bool readsJobs(const api::PropertySet& constraints)
{
    const api::Property* populated =
        constraints.find(api::InstanceConstraints::getAssurePopulated().getName());
    return populated != nullptr && populated->getValue().isAssigned() &&
           populated->getValue().getType().getType() == Type::TYPE_BOOLEAN &&
           populated->getValue().getBoolean();
}

// Whether an answer of the class may hold jobs (of the job class, when
// there is one).
bool mayHold(const api::ClassDef* jobClass, const api::ClassDef& asked)
{
    return jobClass != nullptr && (jobClass->isA(asked) || asked.isA(*jobClass));
}

// Passes every instance on but the jobs, which it keeps in their order.
class HoldingJobs : public api::InstanceCollector {
public:
    HoldingJobs(api::InstanceCollector& out, const api::ClassDef& jobClass)
        : out(out), jobClass(jobClass)
    {
    }

    bool add(const api::InstanceRef& instance) override
    {
        if (!instance || !instance->getClass().isA(jobClass))
            return out.add(instance);
        jobs.push_back(instance);
        return true;
    }

    std::vector<api::InstanceRef> jobs;

private:
    api::InstanceCollector& out;
    const api::ClassDef& jobClass;
};

}  // namespace

// ---- class definitions

void Session::getClassDefs(ClassDefVector& classdefs) const
{
    StackTrack track("getClassDefs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    {
        std::lock_guard<std::mutex> hold(loaderLock());
        std::string nameSpace;
        const PRGParser::ClassDefList defs =
            PRGParser().processPRGXML(sharedText(prgXMLFilePath), &nameSpace);
        setSharedText(prgNameSpace, nameSpace);
        classdefs.assign(defs.begin(), defs.end());
    }
    note(blog::Severity_INFO, __LINE__, " Iterating PDC Config Data : Started ");
    // No rules file configured is no error of a file: nothing to read.
    const std::string rules = sharedText(pdcConfigDataFilePath);
    if (!rules.empty())
        PDCConfigDataParser().parsePDCConfigData(api::SessionRef(const_cast<Session*>(this)), rules);
    note(blog::Severity_INFO, __LINE__, " Loading PDC Config Data : Completed ");
}

void Session::getClassRegistrars(std::vector<const api::meta::ClassRegistrar*>& registrars) const
{
    std::cout << "getClassRegistrars " << registrars.size() << std::endl;
}

bool Session::IsAssoc(const XMLClass& record)
{
    const std::vector<XMLInstance>& records = record.GetXMLInstanceVector();
    if (records.empty())
        return false;
    for (const XMLProperty& property : records.front().GetXMLPropertyVector()) {
        const std::string name = property.GetName();
        if (name == "Antecedent" || name == "PartComponent")
            return true;
    }
    return false;
}

// ---- set-up

void Session::Initialize()
{
    if (isInitialized())
        return;
    StackTrack track("Initialize()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Concurrent first requests wait here; a request that the set-up itself
    // makes in this thread finds the maps as far as they are built.
    std::lock_guard<std::recursive_mutex> hold(initLock);
    if (isInitialized() || initialising)
        return;
    initialising = true;
    // What the data and the store hold comes in as a load: no change.
    Load load;
    try {
        setPLUS(isSmis80version());
        createConcreteInstanceMaps();
        basePools(load);
        dropDeletedRecords(load);
        // What the rules make is listed by the first enumeration too, and
        // the records that name it are mapped with the rest.
        api::XMLDataApi::buildRuleElements(api::SessionRef(this));
        ConstructAssociationMap(load);
        restoreJobVolRefMap();
        registerPersistedPools(load);
        restoreSynchronizations(load);
        endUnfinishedJobs();
        Instance::identifyKeptHardwareIds(load, *this);
        countPoolHolders(load);
    } catch (...) {
        initialising = false;
        throw;
    }
    initialized.store(true, std::memory_order_release);
    initialising = false;
    startupHook.add();
    shutdownHook.add();
}

void Session::createConcreteInstanceMaps()
{
    StackTrack track("createConcreteInstanceMaps()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef& top = getClass(sharedText(prgNameSpace) + ":CIM_ManagedElement");
    api::meta::InstanceVectorCollectorIterator discard;
    populateInstances(discard.getCollector(), top, api::PropertySet(), true);
}

void Session::populateInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                                const api::PropertySet& constraints, bool skipTirsa)
{
    StackTrack track("populateInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef* first = contains(type.getFqName(), ":CIM_ComputerSystem")
                                     ? &getClass("root/vantor:VANTOR_ComputerSystem")
                                     : &getClass(type.getFqName());
    ClassDefVector classes(1, first);
    getClassChildren(classes, *first);
    const api::SessionRef self(this);
    for (const api::ClassDef* cd : classes) {
        if (skipTirsa && strncasecmp(cd->getName().c_str(), "TIRSA", 5) == 0)
            continue;
        cd->getInstances(instances, self, constraints);
    }
}

void instEnumerate(api::InstanceCollector& instances, const api::SessionRef& session,
                   const api::ClassDef& type, const api::PropertySet& constraints)
{
    StackTrack track("instEnumerate()", "", NAMESPACE_NAME, __LINE__);
    // A lookup of one instance (the object layer's findInstance) names it;
    // only its candidates need to be looked at.
    api::ConstInstanceRef wanted;
    const api::Property* specified =
        constraints.find(api::InstanceConstraints::getSpecifiedInstance().getName());
    if (specified != nullptr && specified->getValue().isAssigned() &&
        specified->getValue().getType().getType() == Type::TYPE_REFERENCE)
        wanted = specified->getValue().getReference();
    api::XMLDataApi::AddInstances(instances, session, type.getName(), wanted);
}

// ---- the association map

void Session::ConstructAssociationMap(Change& change)
{
    StackTrack track("ConstructAssociationMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Class lookups below must not take the object layer's state lock while
    // the classes lock is held: have everything loaded first. The list is
    // read record by record under the lock; lookups run outside it.
    findClass(std::string(), true);
    for (std::size_t group = 0;; ++group) {
        std::string className;
        std::size_t count = 0;
        bool associations = false;
        const bool more = xmlClassVector.read([&](const std::vector<XMLClass>& classes) {
            if (group >= classes.size())
                return false;
            const XMLClass& records = classes[group];
            className = records.GetClassName();
            count = records.GetXMLInstanceVector().size();
            associations = count != 0 && api::XMLDataApi::IsXMLInstanceAnAssociation(
                                             records.GetXMLInstanceVector().front());
            return true;
        });
        if (!more)
            break;
        try {
            if (count == 0 || findClass(className, true) == nullptr)
                continue;
            for (std::size_t at = 0; at < count; ++at) {
                XMLInstance record;
                // 0 past the end, 1 a record to skip, 2 one to use.
                const int found = xmlClassVector.read([&](const std::vector<XMLClass>& classes) {
                    const std::vector<XMLInstance>& records = classes[group].GetXMLInstanceVector();
                    if (at >= records.size())
                        return 0;
                    if (!associations &&
                        !contains(records[at].GetLeafClass(), "PoolStorageConfigurationCapabilities"))
                        return 1;
                    record = records[at];
                    return 2;
                });
                if (found == 0)
                    break;
                if (found == 1)
                    continue;
                if (associations)
                    recordAssociation(change, record);
                else
                    setPoolCapabilities(change, record.GetInstanceName());
            }
        } catch (const std::exception& e) {
            if (logs(blog::Severity_DEBUG))
                note(blog::Severity_DEBUG, __LINE__, std::string("some prob ") + e.what());
        }
    }
}

// A missing instance raises the null-reference error, which ends its class.
void Session::setPoolCapabilities(Change& change, const std::string& id)
{
    const api::InstanceRef capabilities = GetInstanceRefFromInstIDMap(id);
    change.set(capabilities, "SupportedCopyTypes", uint16Array({3, 4, 5}));
    change.set(capabilities, "SupportedStorageElementTypes", uint16Array({5, 32777}));
    AddInstanceRefToInstIDMap(change, capabilities->instanceName(), capabilities);
}

void Session::recordAssociation(Change& change, const XMLInstance& record)
{
    if (findClass(record.GetLeafClass(), true) == nullptr)
        return;
    std::string keys[3];
    keyValues(record, keys);
    if (keys[0] == "initvalue" || keys[1] == "initvalue")
        return;
    const api::InstanceRef first = GetInstanceRefFromInstIDMap(keys[0]);
    const api::InstanceRef second = GetInstanceRefFromInstIDMap(keys[1]);
    if (first && contains(first->instanceName(), "Corv_ReplicationServiceCapabilities"))
        AddInstanceRefToInstIDMap(change, first->instanceName(), first);
    if (!first || !second)
        return;
    // No identifier is empty: a record of two ends has no third to look up.
    const api::InstanceRef third = keys[2] != "initvalue" && !keys[2].empty()
                                       ? GetInstanceRefFromInstIDMap(keys[2])
                                       : api::InstanceRef();
    std::lock_guard<std::recursive_mutex> hold(classLock);
    // One stored copy serves every end of the record.
    const XMLInstance* stored = nullptr;
    pushStored(change, second.get(), record, stored);
    pushStored(change, first.get(), record, stored);
    if (third)
        pushStored(change, third.get(), record, stored);
}

void Session::pushToAssociationMap(Change& change, const api::Instance* instance, const XMLInstance& record)
{
    StackTrack track("pushToAssociationMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::recursive_mutex> hold(classLock);
    const XMLInstance* stored = nullptr;
    pushStored(change, instance, record, stored);
}

void Session::dropFromAssociationMap(Change& change, const api::Instance* instance, const std::string& end)
{
    StackTrack track("dropFromAssociationMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const auto names = [&end](const XMLInstance* record) {
        std::string keys[3];
        keyValues(*record, keys);
        return keys[0] == end || keys[1] == end || keys[2] == end;
    };
    std::vector<std::string> dropped;
    {
        std::lock_guard<std::recursive_mutex> hold(classLock);
        associationMap.write(change, [&](auto& associations) {
            const auto entry = associations.map().find(instance);
            if (entry == associations.map().end())
                return;
            std::vector<AssociationList> kept;
            for (const AssociationList& list : entry->second) {
                AssociationList left;
                for (const XMLInstance* record : list) {
                    if (names(record))
                        dropped.push_back(record->GetInstanceName());
                    else
                        left.push_back(record);
                }
                if (!left.empty())
                    kept.push_back(left);
            }
            if (dropped.empty())
                return;
            if (kept.empty())
                associations.erase(instance);
            else
                associations.modify(instance, [&kept](std::vector<AssociationList>& lists) { lists.swap(kept); });
        });
    }
    // A record's instance, once built, is registered under the record's
    // name: it goes with the record. Outside the classes lock.
    for (const std::string& record : dropped) {
        const api::InstanceRef built = instIDMap.get(record);
        if (!built)
            continue;
        RemoveInstanceRefToInstIDMap(change, record);
        RemoveInstanceRefFromKeyPropsMap(change, api::InstanceName::encode(built));
        forgetCachedInstance(change, built);
    }
}

// Under the classes lock. stored is the record's copy in the record store,
// made on first need and shared by the later pushes of the same record.
namespace {

// Where a record of that name and leaf class goes among an instance's
// lists: the list of its class, else a new one after the others (the
// lists' count); SIZE_MAX when the name of a list's first record before
// that is a part of its own.
std::size_t listOf(const std::vector<Session::AssociationList>& lists, const std::string& name,
                   const std::string& leaf)
{
    for (std::size_t at = 0; at < lists.size(); ++at) {
        const Session::AssociationList& list = lists[at];
        if (list.empty())
            continue;
        const XMLInstance& head = *list.front();
        if (contains(name, head.GetInstanceName().c_str()))
            return SIZE_MAX;
        if (leaf == head.GetLeafClass())
            return at;
    }
    return lists.size();
}

}  // namespace

bool Session::placeRecord(std::vector<AssociationList>& lists, const XMLInstance* record)
{
    const std::size_t into = listOf(lists, record->GetInstanceName(), record->GetLeafClass());
    if (into == SIZE_MAX)
        return false;
    if (into == lists.size())
        lists.push_back(AssociationList(1, record));
    else
        lists[into].push_back(record);
    return true;
}

void Session::pushStored(Change& change, const api::Instance* instance, const XMLInstance& record,
                         const XMLInstance*& stored)
{
    const auto place = [&]() -> const XMLInstance* {
        if (stored == nullptr) {
            associationRecords.push_back(record);
            stored = &associationRecords.back();
        }
        return stored;
    };
    const std::string name = record.GetInstanceName();
    const std::string leaf = record.GetLeafClass();
    associationMap.write(change, [&](auto& associations) {
        const auto entry = associations.map().find(instance);
        const std::size_t into =
            entry != associations.map().end() ? listOf(entry->second, name, leaf) : 0;
        if (into == SIZE_MAX)
            return;
        associations.edit(instance, [&](std::vector<AssociationList>& lists, kept::Undo<std::vector<AssociationList>>& undo) {
            if (into < lists.size()) {
                lists[into].push_back(place());
                undo([into](std::vector<AssociationList>& back) { back[into].pop_back(); });
            } else {
                lists.push_back(AssociationList(1, place()));
                undo([](std::vector<AssociationList>& back) { back.pop_back(); });
            }
        });
    });
}

void Session::appendAssociations(Change& change, const api::Instance* instance,
                                 const std::vector<const XMLInstance*>& records)
{
    if (records.empty())
        return;
    std::lock_guard<std::recursive_mutex> hold(classLock);
    associationMap.write(change, [&](auto& associations) {
        associations.edit(instance, [&](std::vector<AssociationList>& lists, kept::Undo<std::vector<AssociationList>>& undo) {
            std::vector<std::size_t> sizes;
            sizes.reserve(lists.size());
            for (const AssociationList& list : lists)
                sizes.push_back(list.size());
            for (const XMLInstance* record : records)
                placeRecord(lists, record);
            undo([sizes](std::vector<AssociationList>& back) {
                back.resize(std::min(back.size(), sizes.size()));
                for (std::size_t at = 0; at < back.size(); ++at)
                    back[at].resize(std::min(back[at].size(), sizes[at]));
            });
        });
    });
}

void Session::AssociationEnds::drop(const api::Instance* instance, const std::vector<AssociationList>& lists)
{
    for (const AssociationList& list : lists) {
        if (list.empty())
            continue;
        const auto leaf = byLeaf.find(list.front()->GetLeafClass());
        if (leaf == byLeaf.end())
            continue;
        leaf->second.erase(instance);
        if (leaf->second.empty())
            byLeaf.erase(leaf);
    }
}

void Session::AssociationEnds::put(const api::Instance* instance, const std::vector<AssociationList>& lists)
{
    for (const AssociationList& list : lists)
        if (!list.empty())
            byLeaf[list.front()->GetLeafClass()].emplace(instance,
                                                         api::InstanceRef::unconst(api::ConstInstanceRef(instance)));
}

std::vector<Session::AssociationList> Session::getAssociationEntries(const api::Instance& source) const
{
    if (unpublished.hides(&source))
        return std::vector<AssociationList>();
    return associationMap.get(&source);
}

Session::AssociationMap Session::getAssociationMapCopy() const
{
    return associationMap.read([this](const auto& associations) {
        AssociationMap copy;
        for (const auto& entry : associations.map())
            if (!unpublished.hides(entry.first))
                copy.emplace_hint(copy.end(), entry.first, entry.second);
        return copy;
    });
}

Session::InstanceVector Session::getAssociationEndsOf(const api::ClassDef& type) const
{
    const std::vector<std::string> leaves = associationMap.read([](const auto& associations) {
        std::vector<std::string> all;
        for (const auto& ofClass : associations.index().byLeaf)
            all.push_back(ofClass.first);
        return all;
    });
    // Class lookups outside the lock: they may load classes.
    std::vector<std::string> wanted;
    for (const std::string& leaf : leaves) {
        const api::ClassDef* cls = findClass(leaf, true);
        if (cls != nullptr && cls->isA(type))
            wanted.push_back(leaf);
    }
    return associationMap.read([this, &wanted](const auto& associations) {
        InstanceVector ends;
        for (const std::string& leaf : wanted) {
            const auto ofClass = associations.index().byLeaf.find(leaf);
            if (ofClass != associations.index().byLeaf.end())
                for (const auto& end : ofClass->second)
                    if (!unpublished.hides(end.first))
                        ends.push_back(end.second);
        }
        return ends;
    });
}

std::vector<XMLClass> Session::getXMLClassVectorCopy() const
{
    return xmlClassVector.copy();
}

// ---- object-layer entries

namespace {

// Hands on what a read gathered, until the taker wants no more.
void handOn(api::InstanceCollector& instances, const api::meta::InstanceVectorCollector& read)
{
    for (const api::InstanceRef& found : read.getVector())
        if (!instances.add(found))
            return;
}

}  // namespace

void Session::collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                               const api::PropertySet& constraints) const
{
    api::meta::InstanceVectorCollector read;
    {
        const ReadLock reading(*this);
        readInstances(read, type, constraints);
    }
    handOn(instances, read);
}

void Session::collectAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                                 const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                                 const std::string& roleName, const std::string& resultRoleName,
                                 const api::PropertySet& constraints) const
{
    api::meta::InstanceVectorCollector read;
    {
        const ReadLock reading(*this);
        readAssociators(read, instance, assocClass, resultClass, roleName, resultRoleName, constraints);
    }
    handOn(instances, read);
}

void Session::collectReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                                const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                                const std::string& roleName, const api::PropertySet& constraints) const
{
    api::meta::InstanceVectorCollector read;
    {
        const ReadLock reading(*this);
        readReferences(read, instance, remoteClass, resultClass, roleName, constraints);
    }
    handOn(instances, read);
}

void Session::readInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                            const api::PropertySet& constraints) const
{
    StackTrack track("readInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& self = const_cast<Session&>(*this);
    if (contains(type.getName(), "StorageSynchronized")) {
        const std::vector<api::InstanceRef> members = synchronizationsCopy();
        for (const api::InstanceRef& member : members)
            instances.add(member);
        return;
    }
    const std::string& fq = type.getFqName();
    std::string lookup;
    if (contains(fq, "CIM_ComputerSystem"))
        lookup = contains(fq, "root/vantor") ? "VANTOR_ComputerSystem"
                                             : "root/vantor:VANTOR_ComputerSystem";
    else
        lookup = contains(fq, "root/vantor") ? fq : "root/vantor" + fq;
    const api::ClassDef* found = findClass(lookup);
    self.Initialize();
    const api::ClassDef& target = found != nullptr ? *found : type;
    // A job listed with its properties is answered as a lookup of its name
    // answers it (wholly before or after an end that changes it), after
    // the listing.
    const api::ClassDef* jobClass = readsJobs(constraints) ? findClass("QX_ConcreteJob", true) : nullptr;
    if (!mayHold(jobClass, target)) {
        if (!target.isA(api::Association::classDef())) {
            self.populateInstances(instances, target, constraints, false);
            return;
        }
        NamingEach named(instances);
        self.populateInstances(named, target, constraints, true);
        self.addRunTimeAssociations(named, target, constraints);
        return;
    }
    HoldingJobs listing(instances, *jobClass);
    self.populateInstances(listing, target, constraints, target.isA(api::Association::classDef()));
    for (const api::InstanceRef& job : listing.jobs) {
        const api::InstanceRef read = self.findInstance(job->instanceName(), constraints);
        if (read && !instances.add(read))
            return;
    }
}

void Session::addRunTimeAssociations(api::InstanceCollector& instances, const api::ClassDef& target,
                                     const api::PropertySet& constraints)
{
    // An association is listed as its ends answer for it: the references
    // of the elements that can be one of its ends, by the rules and the
    // records that make it (XMLDataApi::referenceEnds), whether the
    // session holds them or, after a restart, only the instance cache
    // kept them. No other element's references name one, so the listing
    // is that of all elements' references at the cost of its own.
    const api::ClassDef& association = api::Association::classDef();
    const api::ClassDef* store = findClass(LOCATION_CLASS, true);
    // An end is of a class that a reference of the association, or of a
    // class under it, names.
    ClassDefVector classes(1, &target);
    getClassChildren(classes, target);
    std::set<const api::ClassDef*> endClasses;
    bool anyEnd = false;  // a reference of a class not known here
    for (const api::ClassDef* cls : classes)
        for (CI_AutoPtr_U<api::ConstPropertyDefIterator> p = cls->getProperties(false); p->hasNext();) {
            const api::PropertyDef& property = p->next();
            if (property.getType().getType() != Type::TYPE_REFERENCE)
                continue;
            const api::ClassDef* referenced = property.getReferenceClassDef();
            if (referenced != nullptr)
                endClasses.insert(referenced);
            anyEnd = anyEnd || referenced == nullptr;
        }
    std::map<const api::ClassDef*, bool> ofEnd;
    const auto mayEnd = [&](const api::ClassDef& cls) {
        if (anyEnd)
            return true;
        const auto known = ofEnd.find(&cls);
        if (known != ofEnd.end())
            return known->second;
        bool may = false;
        for (const api::ClassDef* end : endClasses)
            may = may || cls.isA(*end);
        ofEnd.emplace(&cls, may);
        return may;
    };
    std::map<std::string, api::InstanceRef> ends;
    std::set<const api::Instance*> seen;
    // The first instance of a name is its end: the one the session holds,
    // under the first of its identifiers, before the cache's.
    const auto take = [&](const api::InstanceRef& end) {
        if (!end || !seen.insert(end.get()).second || end->getClass().isA(association) ||
            (store != nullptr && end->getClass().isA(*store)) || !mayEnd(end->getClass()))
            return;
        try {
            ends.emplace(end->instanceName(), end);
        } catch (const api::Exception&) {
            // Without its keys it is the end of nothing.
        }
    };
    const api::SessionRef self(this);
    const api::XMLDataApi::Ends wanted = api::XMLDataApi::referenceEnds(self, target);
    for (const api::ClassDef* cls : wanted.everyOf)
        for (const api::InstanceRef& element : getElementsOf(*cls))
            take(element);
    for (const std::string& name : wanted.named) {
        if (name.empty() || ends.count(name) != 0)
            continue;
        take(elementNamed(name));
    }
    static const std::string anyRole;
    WithoutTirsa listed(instances);
    for (const auto& end : ends) {
        Referring referring(listed, end.first);
        api::XMLDataApi::getReferences(self, referring, end.second, api::Instance::classDef(), target, anyRole,
                                       constraints);
    }
}

api::InstanceRef Session::elementNamed(const std::string& name) const
{
    const auto named = [&](const api::InstanceRef& x) {
        try {
            return x && x->instanceName() == name;
        } catch (const api::Exception&) {
            return false;
        }
    };
    // A data record's element is registered under the record's name,
    // which writes the separator "+" and comes first; one made at run time
    // under its own.
    const auto registered = [this](const std::string& id) {
        api::InstanceRef found = instIDMap.get(id);
        return found && unpublished.hides(found.get()) ? api::InstanceRef() : found;
    };
    const std::string record = api::XMLDataApi::recordText(name);
    if (record != name) {
        const api::InstanceRef loaded = registered(record);
        if (named(loaded))
            return loaded;
    }
    const api::InstanceRef own = registered(name);
    if (named(own))
        return own;
    if (!getPersistOperation())
        return api::InstanceRef();
    try {
        const api::InstanceRef kept = searchCache(name, nullptr);
        return named(kept) ? kept : api::InstanceRef();
    } catch (const api::Exception&) {
        // A name of no class the session knows names nothing it kept.
        return api::InstanceRef();
    }
}

void Session::readAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                              const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                              const std::string& roleName, const std::string& resultRoleName,
                              const api::PropertySet& constraints) const
{
    StackTrack track("readAssociators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& self = const_cast<Session&>(*this);
    const std::string name = instance->instanceName();
    if (isSmis80version() &&
        (contains(name, "FARL") || contains(name, "Farlight") || contains(name, "Farl_"))) {
        if (logs(blog::Severity_DEBUG))
            note(blog::Severity_DEBUG, __LINE__, "SKIP " + name);
        return;
    }
    if (contains(sharedText(smis_version), "46") && contains(name, "Corv_StorageSystem")) {
        if (!isV2Supported()) {
            if (logs(blog::Severity_DEBUG))
                note(blog::Severity_DEBUG, __LINE__, "SKIP V2 " + name);
            return;
        }
        if (contains(name, "9990000000")) {
            if (logs(blog::Severity_DEBUG))
                note(blog::Severity_DEBUG, __LINE__, "SKIP V3 " + name);
            return;
        }
    }
    self.Initialize();
    // Jobs handed out with their properties are answered as in a listing,
    // once the answer is complete, each in its place.
    const api::ClassDef* jobClass = readsJobs(constraints) ? findClass("QX_ConcreteJob", true) : nullptr;
    if (!mayHold(jobClass, resultClass)) {
        api::XMLDataApi::getAssociators(api::SessionRef(&self), instances, instance, assocClass,
                                        resultClass, roleName, resultRoleName, constraints);
        return;
    }
    api::meta::InstanceVectorCollector answer;
    api::XMLDataApi::getAssociators(api::SessionRef(&self), answer, instance, assocClass, resultClass,
                                    roleName, resultRoleName, constraints);
    for (const api::InstanceRef& found : answer.getVector()) {
        const api::InstanceRef handed =
            found && found->getClass().isA(*jobClass) ? self.findInstance(found->instanceName(), constraints)
                                                      : found;
        if (handed && !instances.add(handed))
            return;
    }
}

void Session::readReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                             const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                             const std::string& roleName, const api::PropertySet& constraints) const
{
    StackTrack track("readReferences()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& self = const_cast<Session&>(*this);
    self.Initialize();
    api::XMLDataApi::getReferences(api::SessionRef(&self), instances, instance, remoteClass,
                                   resultClass, roleName, constraints);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
