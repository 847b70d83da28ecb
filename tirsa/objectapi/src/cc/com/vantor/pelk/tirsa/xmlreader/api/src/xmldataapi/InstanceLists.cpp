// Enumeration of the simulated classes: each instance record of the data
// files becomes a simulated instance once, is registered in the session's
// maps and is reused by every later enumeration. Chassis also make their
// front-end processors, and a V3 Corvanta system warms up the pool elements
// the associator rules build, so they exist before a client asks; the
// enumerations of their own classes list them.
#include "XMLDataApi.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Instance/Instance.h"
#include "KeptAnswers.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
typedef XMLDataApi::Query Query;
typedef xmlreader::Instance SimInstance;

// Where the session keeps its lists across starts.
const char STORE_CLASS[] = "VANTOR_Location";

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

void debug(const std::string& text)
{
    if (Query::debugOn())
        Query::debug(text);
}

// Every "+" of a data file's key value becomes the separator of the
// configured version; the inserted text is not scanned again.
std::string withSeparator(const std::string& text)
{
    const std::string plus = Session::sharedText(Session::PLUS);
    if (plus == "+" || text.find('+') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '+')
            out += plus;
        else
            out += c;
    }
    return out;
}

// The text of a string property, empty when the class lacks it or it is
// null.
std::string textOf(const tapi::Instance& inst, const char* name)
{
    if (inst.getClass().findProperty(name, false) == nullptr)
        return std::string();
    const tapi::FoundProperty property = inst.findProperty(name);
    if (property == nullptr || !property->getValue())
        return std::string();
    return property->getValue().getString();
}

// Whether the class name without its namespace is leafName, case aside;
// the enumerations ask it of every record, so nothing is copied.
bool plainNameIs(const std::string& name, const std::string& leafName)
{
    // For a leaf name without a colon only the name's tail of its length,
    // after a colon or as the whole name, can be the last part it matches.
    std::size_t from;
    if (leafName.find(':') == std::string::npos) {
        if (name.size() < leafName.size())
            return false;
        from = name.size() - leafName.size();
        if (from != 0 && name[from - 1] != ':')
            return false;
    } else {
        const std::string::size_type colon = name.rfind(':');
        from = colon == std::string::npos ? 0 : colon + 1;
        if (name.size() - from != leafName.size())
            return false;
    }
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < leafName.size(); ++i)
        if (lower(name[from + i]) != lower(leafName[i]))
            return false;
    return true;
}

// A record that may be of the requested leaf class: where it stood in the
// class list, its name and leaf class. The whole record is copied only
// when its instance has to be built.
struct Candidate {
    std::size_t position;
    std::string name;
    std::string leafClass;
};

struct Group {
    std::size_t index;
    std::string className;
    std::vector<Candidate> records;
};

// The valid records whose leaf class has the requested name, by group in
// file order. Under the class lock, which is never held across the work
// done on a record.
std::vector<Group> listCandidates(Session& session, const std::string& leafName)
{
    return session.getXMLClassVector().read([&leafName](const std::vector<XMLClass>& classes) {
    std::vector<Group> groups;
    for (std::size_t g = 0; g < classes.size(); ++g) {
        Group group{g, std::string(), {}};
        const std::vector<XMLInstance>& records = classes[g].GetXMLInstanceVector();
        for (std::size_t r = 0; r < records.size(); ++r) {
            const XMLInstance& record = records[r];
            // The name first: most records are of other classes.
            if (!plainNameIs(record.GetLeafClass(), leafName) || !record.IsValid())
                continue;
            group.records.push_back({r, record.GetInstanceName(), record.GetLeafClass()});
        }
        if (group.records.empty())
            continue;
        group.className = classes[g].GetClassName();
        groups.push_back(std::move(group));
    }
    return groups;
    });
}

// What a record gave when it was last worked on. Never: it cannot give an
// instance of the class (its family is hidden, or its leaf class is
// another definition of that name). Open: no instance yet. Named: its
// instance, known by the hash of its name in lower case.
enum class Seen : unsigned char { Open, Named, Never };

struct Mark {
    Seen seen = Seen::Open;
    // Its work goes beyond handing the instance out (chassis processors,
    // V3 warm-up), so it is redone on every lookup as on every enumeration.
    bool always = false;
    std::size_t name = 0;
};

std::string lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::size_t nameHash(const std::string& loweredName)
{
    return std::hash<std::string>()(loweredName);
}

// One class's candidate records as an enumeration last left them, so that
// a lookup of one instance works only on those that can give it.
struct ClassRecords {
    Signature signature;
    std::vector<Group> groups;
    // The group's class exists and the requested class is it or derives
    // from it.
    std::vector<bool> usable;
    std::vector<std::vector<Mark>> marks;
    // Derived from the marks by arrange().
    std::unordered_multimap<std::size_t, std::pair<std::size_t, std::size_t>> byName;
    std::vector<std::vector<std::size_t>> named;
    std::vector<std::vector<std::size_t>> redo;

    void arrange()
    {
        byName.clear();
        named.assign(groups.size(), {});
        redo.assign(groups.size(), {});
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (std::size_t r = 0; r < marks[g].size(); ++r) {
                const Mark& mark = marks[g][r];
                if (mark.seen == Seen::Named) {
                    byName.emplace(mark.name, std::make_pair(g, r));
                    named[g].push_back(r);
                }
                if (mark.seen == Seen::Open || (mark.seen == Seen::Named && mark.always))
                    redo[g].push_back(r);
            }
        }
    }
};

// What an enumeration of a class handed on, in order, while the records
// and the identifier map stay as they were: with them the same records
// find the same instances and the same run-time instances are added.
struct Listed {
    Signature signature;
    uint64_t idMapChanges = 0;
    // Of the session's instance cache, whose instances come after those
    // of the map when it persists.
    bool persist = false;
    uint64_t cacheChanges = 0;
    std::vector<tapi::InstanceRef> instances;

    bool current(Session& session) const
    {
        return idMapChanges == session.instIDMapChanges() &&
               persist == session.getPersistOperation() &&
               (!persist || cacheChanges == session.cachedInstancesChanges()) &&
               signature == signatureOf(session);
    }
};

// Hands on only the instances whose name is the wanted one (case aside);
// the caller compares names exactly.
class OnlyNamed : public tapi::InstanceCollector {
public:
    OnlyNamed(tapi::InstanceCollector& out, const std::string& loweredName)
        : out(out), wanted(loweredName)
    {
    }

    bool add(const tapi::InstanceRef& inst) override
    {
        if (!inst)
            return true;
        std::string name;
        try {
            name = lowered(inst->instanceName());
        } catch (...) {
            return true;
        }
        return name != wanted || out.add(inst);
    }

private:
    tapi::InstanceCollector& out;
    const std::string& wanted;
};

}  // namespace
}  // namespace com::vantor::pelk::tirsa::xmlreader::api

namespace com::vantor::pelk::tirsa::xmlreader {

// By class: the records as the last lookup of one of its instances left
// them.
struct RecordIndex {
    std::map<const api::tapi::ClassDef*, std::shared_ptr<const api::ClassRecords>> classes;
    std::map<const api::tapi::ClassDef*, std::shared_ptr<const api::Listed>> listed;
    std::shared_ptr<api::KeptAnswers> answers;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

namespace com::vantor::pelk::tirsa::xmlreader::api {
namespace {

// A copy of the candidate's record; false when it has left the list since.
bool fetchRecord(Session& session, const Group& group, const Candidate& candidate,
                 XMLInstance& out)
{
    return session.getXMLClassVector().read([&](const std::vector<XMLClass>& classes) {
    if (group.index >= classes.size())
        return false;
    const std::vector<XMLInstance>& records = classes[group.index].GetXMLInstanceVector();
    if (candidate.position < records.size() &&
        records[candidate.position].GetInstanceName() == candidate.name) {
        out = records[candidate.position];
        return true;
    }
    // Records were taken out or put back meanwhile.
    for (const XMLInstance& record : records) {
        if (record.GetInstanceName() == candidate.name && record.IsValid()) {
            out = record;
            return true;
        }
    }
    return false;
    });
}

void persist(Session& session, const tapi::InstanceRef& inst)
{
    if (!session.getPersistOperation())
        return;
    Load derived;
    session.cacheInstance(derived, inst, true, 1);
    session.flushCachedInstances(derived);
}

// The V3 systems whose warm-up runs on this thread. A rule of the warm-up
// may enumerate the system's class again (a lookup through the object
// layer's base does); that enumeration hands the system out without
// starting its warm-up a second time.
thread_local std::vector<std::pair<const Session*, std::string>> warming;

class WarmingUp {
public:
    WarmingUp(const Session& session, const std::string& name) : entry(&session, name)
    {
        warming.push_back(entry);
    }
    WarmingUp(const WarmingUp&) = delete;
    WarmingUp& operator=(const WarmingUp&) = delete;
    ~WarmingUp() { warming.erase(std::find(warming.begin(), warming.end(), entry)); }

    static bool running(const Session& session, const std::string& name)
    {
        return std::find(warming.begin(), warming.end(), std::make_pair(&session, name)) !=
               warming.end();
    }

private:
    const std::pair<const Session*, std::string> entry;
};

// Runs the associator rules that build a V3 system's service-level pools
// and their capability and setting elements; the answers are dropped.
void warmUpV3(const tapi::SessionRef& sessionRef, Session& session, const tapi::InstanceRef& system)
{
    const std::string systemName = system->instanceName();
    if (WarmingUp::running(session, systemName)) {
        debug("warm-up running for " + systemName);
        return;
    }
    const WarmingUp mark(session, systemName);
    tapi::meta::InstanceVectorCollectorIterator scratch;
    // Through any association: the rules answer only such a query.
    const tapi::ClassDef& any = tapi::Association::classDef();
    auto ask = [&](const tapi::InstanceRef& source, const char* resultClass) {
        const tapi::ClassDef* result = session.findClass(resultClass, true);
        if (result != nullptr)
            XMLDataApi::getAssociators(sessionRef, scratch.getCollector(), source, any,
                                       *result, std::string(), std::string(),
                                       tapi::PropertySet::EMPTY);
    };
    ask(system, "CIM_StoragePool");
    const std::string name = textOf(*system, "Name");
    const std::vector<tapi::InstanceRef> pools = session.getStrVecRefMap(name + "-pools");
    debug("pools for " + name + " " + std::to_string(pools.size()));
    for (const tapi::InstanceRef& pool : pools) {
        if (!pool)
            continue;
        ask(pool, "VANTOR_StoragePoolCapabilities");
        ask(pool, "CIM_StorageConfigurationCapabilities");
        ask(pool, "Corv_VirtualProvisioningPool");
        for (const tapi::InstanceRef& capability :
             session.getStrVecRefMap(textOf(*pool, "InstanceID") + "-poolcapab")) {
            if (capability)
                ask(capability, "VANTOR_StoragePoolSetting");
        }
    }
}

// The front-end adapters of a chassis, in the order they are made.
std::vector<std::string> adapterNames(bool farlight)
{
    std::vector<std::string> names;
    if (farlight) {
        for (int n = 4; n <= 11; ++n)
            names.push_back(n <= 7 ? "SP_A+" + std::to_string(n) : "SP_B+" + std::to_string(n - 4));
    } else {
        for (int n = 11; n <= 21; ++n)
            names.push_back(n <= 19 ? "FA-" + std::to_string(n) + "A"
                                    : "SE-" + std::to_string(n) + "G");
    }
    return names;
}

// The processors of a chassis, made once and registered: the enumerations
// of their own class list them, not the chassis'.
void makeProcessors(const tapi::SessionRef& sessionRef, Session& session,
                    const tapi::InstanceRef& chassis)
{
    const std::string name = chassis->instanceName();
    if (!session.isV2Supported() && session.isCorvVTwoInstance(name))
        return;
    const std::string::size_type at = name.find("Tag=");
    const std::string tag = at == std::string::npos ? std::string() : name.substr(at + 4);
    // A miss may rebuild these lists from the cache.
    session.getStrVecRefMap(tag);
    session.getStrVecRefMap(tag + "-view");
    if (!session.getStrVecRefMap(tag + "-processors").empty())
        return;
    if (!has(name, "_ArrayChassis") || at == std::string::npos)
        return;
    const bool farlight = has(name, "Tag=Farlight");
    const char* const processorClass =
        farlight ? "Farl_StorageProcessorSystem" : "Corv_StorageProcessorSystem";
    const tapi::ClassDef* cls = session.findClass(processorClass, true);
    if (cls == nullptr)
        return;
    static const std::string noRole;
    tapi::meta::InstanceVectorCollector unused;
    const Query q(sessionRef, unused, chassis, *cls, *cls, noRole, noRole,
                  tapi::PropertySet::EMPTY);
    for (const std::string& adapter : adapterNames(farlight)) {
        const std::string processorName = tag + Session::sharedText(Session::PLUS) + adapter;
        debug("add StorageProcessor  " + processorName);
        tapi::InstanceRef processor =
            q.newInstance(*cls, {{"CreationClassName", processorClass}, {"Name", processorName}});
        processor->setProperty("VantorProtocol",
                               tapi::Value(tapi::Value::uint32(has(adapter, "SE") ? 5 : 4),
                                           tapi::Type::TYPE_UINT32));
        processor->setProperty("VantorSlotNumber",
                               tapi::Value(tapi::Value::uint32(0), tapi::Type::TYPE_UINT32));
        processor->setProperty("VantorNumPorts",
                               tapi::Value(tapi::Value::uint32(2), tapi::Type::TYPE_UINT32));
        tapi::Value roles(tapi::Type::TYPE_STRING_ARRAY);
        roles.getArray().push_back(tapi::Value("Front End", tapi::Type::TYPE_STRING));
        processor->setProperty("Roles", roles);
        processor->setProperty("VantorAdapterName", tapi::Value(adapter, tapi::Type::TYPE_STRING));
        processor->setProperty("ElementName", tapi::Value(adapter, tapi::Type::TYPE_STRING));
        processor->assurePopulated();
        XMLDataApi::AddInstRefToMaps(sessionRef, processor, processor->instanceName());
        Load derived;
        session.InsertTostrVecRefMap(derived, tag + "-processors", processor);
        persist(session, processor);
    }
}

// Outside the SMI-S 8.0 mode the management server reports the older
// release.
void patchSoftwareIdentity(Session& session, const tapi::InstanceRef& inst,
                           const std::string& name)
{
    if (session.isSmis80version() || !has(name, "ManagementServerSoftwareIdentity"))
        return;
    debug("Adding 1 " + name);
    inst->setProperty("MajorVersion", tapi::Value(tapi::Value::uint16(4), tapi::Type::TYPE_UINT16));
    inst->setProperty("MinorVersion", tapi::Value(tapi::Value::uint16(6), tapi::Type::TYPE_UINT16));
    inst->setProperty("RevisionNumber",
                      tapi::Value(tapi::Value::uint16(2), tapi::Type::TYPE_UINT16));
    inst->setProperty("VersionString", tapi::Value("V4.6.2.0", tapi::Type::TYPE_STRING));
    inst->assurePopulated();
}

// The changes a client or a method made to a record's instance before this
// start, kept in the instance cache, go over the record's values.
void takeKeptChanges(Session& session, const tapi::ClassDef& cls, const tapi::InstanceRef& inst)
{
    if (!session.getPersistOperation())
        return;
    tapi::InstanceRef kept;
    try {
        kept = session.searchCache(inst->instanceName(), &cls);
    } catch (const tapi::Exception& e) {
        Query::logError("addInstances : ", e);
        return;
    }
    if (!kept || kept.get() == inst.get())
        return;
    SimInstance& simulated = dynamic_cast<SimInstance&>(*inst);
    CI_AutoPtr_U<tapi::ConstPropertyIterator> all = kept->getProperties(false);
    while (all->hasNext()) {
        const tapi::Property& property = all->next();
        if (!property.getDefinition().isKey())
            simulated.privilegedSetProperty(property.getName(), property.getValue());
    }
    debug("kept changes of " + inst->instanceName());
}

tapi::InstanceRef build(const tapi::SessionRef& sessionRef, Session& session,
                        const tapi::ClassDef& cls, const XMLInstance& record)
{
    const std::vector<XMLProperty> keys = XMLDataApi::getProperties(record, true);
    tapi::InstanceRef inst = cls.newInstance(
        sessionRef, XMLDataApi::makeKeyPropertySet(cls, keys, sessionRef), tapi::PropertySet::EMPTY);
    SimInstance& simulated = dynamic_cast<SimInstance&>(*inst);
    const bool association = XMLDataApi::IsXMLInstanceAnAssociation(record);
    if (association)
        inst->assurePopulated();
    simulated.setNonKeyProperties(record.GetXMLPropertyVector());
    if (!association)
        inst->assurePopulated();
    XMLDataApi::AddInstRefToMaps(sessionRef, inst, record.GetInstanceName());
    if (!association)
        patchSoftwareIdentity(session, inst, record.GetInstanceName());
    if (!association)
        takeKeptChanges(session, cls, inst);
    return inst;
}

// One pass over records: the class of the last record's leaf class name
// (a group's records are mostly of one), and whether the pass did anything
// beyond handing instances on, or failed for a record.
struct Pass {
    const tapi::ClassDef* leafClass(Session& session, const std::string& name)
    {
        if (!known || name != leafName) {
            leaf = session.findClass(name, true);
            leafName = name;
            known = true;
        }
        return leaf;
    }

    bool known = false;
    std::string leafName;
    const tapi::ClassDef* leaf = nullptr;
    bool more = false;
};

void addRecord(tapi::InstanceCollector& instances, const tapi::SessionRef& sessionRef,
               Session& session, const tapi::ClassDef& requested, const Group& group,
               const Candidate& candidate, bool& found, Mark* mark, Pass& pass)
{
    const tapi::ClassDef* leaf = pass.leafClass(session, candidate.leafClass);
    if (leaf == nullptr || !(*leaf == requested)) {
        if (mark != nullptr)
            mark->seen = Seen::Never;
        return;
    }
    tapi::InstanceRef inst = session.GetInstanceRefFromInstIDMap(candidate.name);
    if (!inst) {
        XMLInstance record;
        if (!fetchRecord(session, group, candidate, record))
            return;
        inst = build(sessionRef, session, requested, record);
    }
    if (!inst)
        return;
    found = true;
    if (mark != nullptr) {
        const std::string name = inst->instanceName();
        mark->seen = Seen::Named;
        mark->name = nameHash(lowered(name));
        mark->always = has(group.className, "ArrayChassis") ||
                       has(name, "root/vantor:Corv_StorageSystem%");
    }
    const bool smis80 = session.isSmis80version();
    if (smis80 && session.isFarlInstance(inst->instanceName()))
        return;
    instances.add(inst);
    if (smis80 && has(inst->instanceName(), "root/vantor:Corv_StorageSystem%")) {
        pass.more = true;
        if (has(textOf(*inst, "ElementName"), "V3"))
            warmUpV3(sessionRef, session, inst);
    }
    if (has(group.className, "ArrayChassis")) {
        pass.more = true;
        if (!has(textOf(*inst, "ElementName"), "V3"))
            makeProcessors(sessionRef, session, inst);
    }
}

// The instances an enumeration gave: the objects, held so that no other
// takes an address of theirs meanwhile, and their lowered names once an
// instance of another object asks for them. Most instances the session
// holds are those the records gave, and an object given before is known
// without its name.
struct Given {
    bool has(const tapi::Instance* inst) const { return objects.count(inst) != 0; }
    bool has(const tapi::InstanceRef& inst) const { return has(inst.get()); }
    void passed(const tapi::InstanceRef& inst)
    {
        if (objects.insert(inst.get()).second)
            held.push_back(inst);
    }
    // Whether no instance given had the name; then it is given.
    bool insert(const tapi::InstanceRef& inst, const std::string& name)
    {
        for (; named < held.size(); ++named) {
            try {
                names.insert(lowered(held[named]->instanceName()));
            } catch (...) {
                // Its name was made when it was passed on.
            }
        }
        const bool added = names.insert(lowered(name)).second;
        passed(inst);
        named = held.size();
        return added;
    }

    std::unordered_set<std::string> names;
    std::unordered_set<const tapi::Instance*> objects;
    std::vector<tapi::InstanceRef> held;
    std::size_t named = 0;
};

// Instances made at run time, of exactly the class, that the records did
// not give: those the session holds and, after a restart, those the
// instance cache kept. Each is added once.
void addRunTimeInstances(tapi::InstanceCollector& instances, Session& session,
                         const tapi::ClassDef& requested, const std::string& className,
                         Given& given)
{
    const bool smis80 = session.isSmis80version();
    const bool v2 = session.isV2Supported();
    auto wanted = [&](const tapi::InstanceRef& inst) {
        return inst && inst->getClass().getName() == className;
    };
    auto hidden = [&](const std::string& name) {
        return (smis80 && session.isFarlInstance(name)) || (!v2 && session.isCorvVTwoInstance(name));
    };
    // Hidden by the name it is registered under or by its own.
    auto addOnce = [&](const tapi::InstanceRef& inst) {
        // An instance keeps its name: one given before is in by its name.
        if (given.has(inst))
            return;
        const std::string name = inst->instanceName();
        if (!hidden(name) && given.insert(inst, name))
            instances.add(inst);
    };
    // Those given already would be passed over below.
    const auto givenBefore = [&given](const tapi::Instance& inst) { return given.has(&inst); };
    for (const auto& entry : session.getInstIDMapEntriesOf(className, givenBefore)) {
        const std::string& key = entry.first;
        if (hidden(key))
            continue;
        // The copy tells which entries may answer; the map, whether they
        // still do.
        const tapi::InstanceRef inst = session.GetInstanceRefFromInstIDMap(key);
        if (wanted(inst))
            addOnce(inst);
    }
    // The session's own store of its lists is no element of the array.
    if (!session.getPersistOperation() || className == STORE_CLASS)
        return;
    tapi::Session::InstanceIteratorRef kept =
        session.getCachedInstances(requested, tapi::PropertySet::EMPTY);
    while (kept->hasNext()) {
        const tapi::InstanceRef inst = kept->next();
        if (wanted(inst))
            addOnce(inst);
    }
}

// Notes the name of every instance it passes on.
class Noting : public tapi::InstanceCollector {
public:
    Noting(tapi::InstanceCollector& out, Given& given) : out(out), given(given) {}

    bool add(const tapi::InstanceRef& inst) override
    {
        if (inst && !given.has(inst)) {
            // Made here, as before, so that an instance without a name fails here.
            (void)inst->instanceName();
            given.passed(inst);
        }
        return out.add(inst);
    }

private:
    tapi::InstanceCollector& out;
    Given& given;
};

// One record under the per-record guard: a failure is logged and the
// enumeration goes on with the next record.
void workOn(tapi::InstanceCollector& instances, const tapi::SessionRef& sessionRef,
            Session& session, const tapi::ClassDef& requested, const Group& group,
            const Candidate& record, bool& found, Mark* mark, Pass& pass)
{
    try {
        addRecord(instances, sessionRef, session, requested, group, record, found, mark, pass);
    } catch (const tapi::Exception& e) {
        pass.more = true;
        Query::logError("addInstances : ", e);
    } catch (...) {
        pass.more = true;
        debug(" Error for Instance => " + record.name);
    }
}

// The instances of the records, up to the first group that gives one;
// false when none does. With records set, what each record gave is noted
// there.
bool addFromRecords(tapi::InstanceCollector& instances, const tapi::SessionRef& sessionRef,
                    Session& session, const tapi::ClassDef& requested,
                    const std::vector<Group>& groups, ClassRecords* records, Pass& pass)
{
    const bool smis80 = session.isSmis80version();
    const bool v2 = session.isV2Supported();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        const tapi::ClassDef* groupClass = session.findClass(group.className, true);
        const bool usable = groupClass != nullptr && requested.isA(*groupClass);
        if (records != nullptr)
            records->usable[g] = usable;
        if (!usable)
            continue;
        bool found = false;
        for (std::size_t r = 0; r < group.records.size(); ++r) {
            const Candidate& record = group.records[r];
            Mark* mark = records != nullptr ? &records->marks[g][r] : nullptr;
            if ((smis80 && session.isFarlInstance(record.name)) ||
                (!v2 && session.isCorvVTwoInstance(record.name))) {
                debug("SKIP " + record.name);
                if (mark != nullptr)
                    mark->seen = Seen::Never;
                continue;
            }
            workOn(instances, sessionRef, session, requested, group, record, found, mark, pass);
        }
        if (found)
            return true;
    }
    return false;
}

bool sameMark(const Mark& a, const Mark& b)
{
    return a.seen == b.seen && a.always == b.always && a.name == b.name;
}

// A lookup of one instance over what the last one noted: per group, the
// records whose instance had the wanted name, those without an instance
// and those whose work goes beyond handing the instance out, in record
// order. Any other record had an instance of another name, which the
// enumeration would only hand out. False when the notes are out of date
// or no group gives an instance (the caller then enumerates).
bool lookUp(tapi::InstanceCollector& only, const std::string& loweredName,
            const tapi::SessionRef& sessionRef, Session& session, const tapi::ClassDef& requested)
{
    std::shared_ptr<const ClassRecords> index;
    {
        std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
        if (session.recordIndex) {
            const auto at = session.recordIndex->classes.find(&requested);
            if (at != session.recordIndex->classes.end() &&
                at->second->signature == signatureOf(session))
                index = at->second;
        }
    }
    if (!index)
        return false;
    std::vector<std::vector<std::size_t>> hits(index->groups.size());
    const auto range = index->byName.equal_range(nameHash(loweredName));
    for (auto at = range.first; at != range.second; ++at)
        hits[at->second.first].push_back(at->second.second);
    std::shared_ptr<ClassRecords> changed;
    bool found = false;
    for (std::size_t g = 0; g < index->groups.size() && !found; ++g) {
        if (!index->usable[g])
            continue;
        const Group& group = index->groups[g];
        std::vector<std::size_t> todo = hits[g];
        todo.insert(todo.end(), index->redo[g].begin(), index->redo[g].end());
        std::sort(todo.begin(), todo.end());
        // The group gives an instance when one of its other records still
        // has one; those that lost theirs are built again, as the
        // enumeration would.
        std::vector<std::size_t> lost;
        for (std::size_t r : index->named[g]) {
            if (std::binary_search(todo.begin(), todo.end(), r))
                continue;
            if (session.GetInstanceRefFromInstIDMap(group.records[r].name)) {
                found = true;
                break;
            }
            lost.push_back(r);
        }
        todo.insert(todo.end(), lost.begin(), lost.end());
        std::sort(todo.begin(), todo.end());
        todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
        Pass pass;
        for (std::size_t r : todo) {
            Mark mark;
            workOn(only, sessionRef, session, requested, group, group.records[r], found, &mark,
                   pass);
            if (sameMark(mark, index->marks[g][r]))
                continue;
            if (!changed)
                changed = std::make_shared<ClassRecords>(*index);
            changed->marks[g][r] = mark;
        }
    }
    if (changed) {
        changed->arrange();
        std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
        std::shared_ptr<const ClassRecords>& slot = session.recordIndex->classes[&requested];
        if (slot == index)
            slot = changed;
    }
    return found;
}

// An enumeration for one instance that notes what each record gave, for
// the lookups after it.
void enumerateNoting(tapi::InstanceCollector& only, const tapi::SessionRef& sessionRef,
                     Session& session, const tapi::ClassDef& requested,
                     const std::string& className)
{
    std::shared_ptr<ClassRecords> records = std::make_shared<ClassRecords>();
    {
        std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
        records->signature = signatureOf(session);
        records->groups = listCandidates(session, requested.getName());
    }
    records->usable.assign(records->groups.size(), false);
    for (const Group& group : records->groups)
        records->marks.emplace_back(group.records.size());
    Pass pass;
    const bool found =
        addFromRecords(only, sessionRef, session, requested, records->groups, records.get(), pass);
    records->arrange();
    {
        std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
        if (!session.recordIndex)
            session.recordIndex = std::make_shared<RecordIndex>();
        session.recordIndex->classes[&requested] = records;
    }
    if (!found) {
        Given given;
        addRunTimeInstances(only, session, requested, className, given);
    }
}

// Keeps what it hands on.
class Listing : public tapi::InstanceCollector {
public:
    explicit Listing(tapi::InstanceCollector& out) : out(out) {}

    bool add(const tapi::InstanceRef& inst) override
    {
        const bool taken = out.add(inst);
        if (!inst)
            return taken;
        if (!taken)
            refused = true;
        listed.push_back(inst);
        return taken;
    }

    tapi::InstanceCollector& out;
    std::vector<tapi::InstanceRef> listed;
    bool refused = false;
};

// The listed result of the class, when what it was made from is as it was.
std::shared_ptr<const Listed> listedBefore(Session& session, const tapi::ClassDef& requested)
{
    std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
    if (!session.recordIndex)
        return nullptr;
    const auto at = session.recordIndex->listed.find(&requested);
    if (at == session.recordIndex->listed.end() || !at->second->current(session))
        return nullptr;
    return at->second;
}

void enumerate(tapi::InstanceCollector& instances, const tapi::SessionRef& sessionRef,
               Session& session, const tapi::ClassDef& requested, const std::string& className)
{
    if (const std::shared_ptr<const Listed> before = listedBefore(session, requested)) {
        for (const tapi::InstanceRef& inst : before->instances)
            instances.add(inst);
        return;
    }
    std::shared_ptr<Listed> made = std::make_shared<Listed>();
    std::vector<Group> groups;
    {
        std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
        made->signature = signatureOf(session);
        made->idMapChanges = session.instIDMapChanges();
        made->persist = session.getPersistOperation();
        made->cacheChanges = session.cachedInstancesChanges();
        groups = listCandidates(session, requested.getName());
    }
    Listing listing(instances);
    Given given;
    Noting noting(listing, given);
    Pass pass;
    addFromRecords(noting, sessionRef, session, requested, groups, nullptr, pass);
    addRunTimeInstances(listing, session, requested, className, given);
    if (pass.more || listing.refused)
        return;
    made->instances.swap(listing.listed);
    std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
    // Built instances change the map: the next enumeration keeps its result.
    if (!made->current(session))
        return;
    if (!session.recordIndex)
        session.recordIndex = std::make_shared<RecordIndex>();
    session.recordIndex->listed[&requested] = made;
}

}  // namespace

std::shared_ptr<KeptAnswers>& keptAnswersOf(Session& session)
{
    if (!session.recordIndex)
        session.recordIndex = std::make_shared<RecordIndex>();
    return session.recordIndex->answers;
}

tapi::InstanceRef XMLDataApi::recordInstance(const tapi::SessionRef& sessionRef,
                                             const tapi::ClassDef& cls, const XMLInstance& record)
{
    Session& session = dynamic_cast<Session&>(*sessionRef);
    const tapi::InstanceRef known = session.GetInstanceRefFromInstIDMap(record.GetInstanceName());
    if (known && known->getClass().isA(cls))
        return known;
    return build(sessionRef, session, cls, record);
}

tapi::PropertySet XMLDataApi::makeKeyPropertySet(const tapi::ClassDef& classDef,
                                                 const std::vector<XMLProperty>& properties,
                                                 const tapi::SessionRef& sessionRef)
{
    tapi::PropertySet keys;
    for (const XMLProperty& record : properties) {
        try {
            const tapi::PropertyDef* def = classDef.findProperty(record.GetName(), false);
            if (def == nullptr || !def->isKey())
                continue;
            const tapi::Type::TypeE type = def->getType().getType();
            const std::string text = withSeparator(record.GetValue());
            tapi::Value value = SimInstance::Convert(text, type, sessionRef);
            // The instances of the records are known by their records' own
            // names, which keep the "+".
            if (type == tapi::Type::TYPE_REFERENCE && !value.getReference() &&
                text != record.GetValue())
                value = SimInstance::Convert(record.GetValue(), type, sessionRef);
            keys.add(tapi::Property(*def, value));
        } catch (...) {
            debug("**ERROR** : Exception Occurred while processing the property => " +
                                record.GetName());
        }
    }
    return keys;
}

void XMLDataApi::AddInstances(tapi::InstanceCollector& instances, const tapi::SessionRef& sessionRef,
                              const std::string& className)
{
    AddInstances(instances, sessionRef, className, tapi::ConstInstanceRef());
}

void XMLDataApi::AddInstances(tapi::InstanceCollector& instances, const tapi::SessionRef& sessionRef,
                              const std::string& className, const tapi::ConstInstanceRef& wanted)
{
    bexl::sys::StackTrack track("AddInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        Session& session = dynamic_cast<Session&>(*sessionRef);
        const tapi::ClassDef* requested = session.findClass(className, true);
        if (requested == nullptr)
            return;
        // Only an instance of the very class, with every key, names one.
        std::string name;
        if (wanted && &wanted->getClass() == requested) {
            try {
                name = lowered(wanted->instanceName());
            } catch (...) {
                name.clear();
            }
        }
        if (name.empty()) {
            enumerate(instances, sessionRef, session, *requested, className);
            return;
        }
        OnlyNamed only(instances, name);
        if (!lookUp(only, name, sessionRef, session, *requested))
            enumerateNoting(only, sessionRef, session, *requested, className);
    } catch (const tapi::Exception& e) {
        Query::logError("addInstances : ", e);
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
