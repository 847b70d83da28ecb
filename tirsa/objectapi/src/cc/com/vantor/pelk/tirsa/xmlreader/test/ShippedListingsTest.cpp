// Every association class's listing on the shipped array, with persistence
// on, is the answer of the references of all the array's elements: the
// records' instances, then, element by element in the order of their
// names, the references of every element the session holds or its
// instance cache kept that name that element, each instance once by its
// name. The listing asks only the elements its rules and records make
// ends; this holds it against asking them all, instance by instance with
// every property, in order: on the shipped array; after volumes are made
// (one by a job left unread), grown and returned, a shipped volume grown
// and one returned, hosts' identifiers, masking groups filled, emptied and
// deleted, a view, a tier policy, a clone and a snapshot (the clone
// detached); and, in the SMI-S 8.0 mode, after a restart over the
// instance cache before anything is looked up, after a replication group
// is made and replicated, and after a restart over that. And the indexes
// the listings read follow every change of the maps and its take-back.
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "CallStores.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace methodargs;
typedef tapi::Type T;

const char* const ID = "ShippedListings";
const char POOL[] = ":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001";

// Passes every instance on once, by its name.
class OnceByName : public tapi::InstanceCollector {
public:
    explicit OnceByName(tapi::InstanceCollector& out) : out(out) {}
    bool add(const tapi::InstanceRef& x) override
    {
        if (x && !names.insert(x->instanceName()).second)
            return true;
        return out.add(x);
    }

private:
    tapi::InstanceCollector& out;
    std::set<std::string> names;
};

// Leaves out the object layer's own classes.
class NoTirsa : public tapi::InstanceCollector {
public:
    explicit NoTirsa(tapi::InstanceCollector& out) : out(out) {}
    bool add(const tapi::InstanceRef& x) override
    {
        std::string name = x ? x->getClass().getName().substr(0, 5) : std::string();
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        return name == "TIRSA" || out.add(x);
    }

private:
    tapi::InstanceCollector& out;
};

// Passes on the associations with a reference to the element of that name.
class NamingEnd : public tapi::InstanceCollector {
public:
    NamingEnd(tapi::InstanceCollector& out, const std::string& end) : out(out), end(end) {}
    bool add(const tapi::InstanceRef& x) override
    {
        if (!x)
            return true;
        try {
            for (CI_AutoPtr_U<tapi::ConstPropertyIterator> p = x->getProperties(false); p->hasNext();) {
                const tapi::Value& v = p->next().getValue();
                if (v.isAssigned() && v.getType().getType() == T::TYPE_REFERENCE && v.getReference() &&
                    v.getReference()->instanceName() == end)
                    return out.add(x);
            }
        } catch (const tapi::Exception&) {
        }
        return true;
    }

private:
    tapi::InstanceCollector& out;
    const std::string end;
};

// The listing as the references of all elements give it.
Refs allElementsReferences(AssocSession& s, const tapi::ClassDef& association)
{
    xr::Session& session = s.session();
    tapi::meta::InstanceVectorCollector found;
    OnceByName once(found);
    session.populateInstances(once, association, tapi::PropertySet::EMPTY, true);
    // The classes a reference of the association, or of a class under it,
    // names.
    tapi::Session::ClassDefVector classes(1, &association);
    session.getClassChildren(classes, association);
    std::vector<const tapi::ClassDef*> endClasses;
    bool anyEnd = false;
    for (const tapi::ClassDef* cls : classes)
        for (CI_AutoPtr_U<tapi::ConstPropertyDefIterator> p = cls->getProperties(false); p->hasNext();) {
            const tapi::PropertyDef& def = p->next();
            if (def.getType().getType() != T::TYPE_REFERENCE)
                continue;
            if (def.getReferenceClassDef() == nullptr)
                anyEnd = true;
            else
                endClasses.push_back(def.getReferenceClassDef());
        }
    const tapi::ClassDef& location = s.cls("VANTOR_Location");
    std::map<std::string, tapi::InstanceRef> ends;
    const auto take = [&](const tapi::InstanceRef& x) {
        if (!x || x->getClass().isA(tapi::Association::classDef()) || x->getClass().isA(location))
            return;
        bool may = anyEnd;
        for (const tapi::ClassDef* end : endClasses)
            may = may || x->getClass().isA(*end);
        if (!may)
            return;
        try {
            ends.emplace(x->instanceName(), x);
        } catch (const tapi::Exception&) {
        }
    };
    for (const auto& entry : session.getInstIDMapCopy())
        take(entry.second);
    for (auto kept = session.getCachedInstances(s.cls("CIM_ManagedElement"), tapi::PropertySet::EMPTY);
         kept->hasNext();)
        take(kept->next());
    NoTirsa listed(once);
    for (const auto& end : ends) {
        NamingEnd naming(listed, end.first);
        xr::api::XMLDataApi::getReferences(s.sessionRef(), naming, end.second, tapi::Instance::classDef(),
                                           association, std::string(), tapi::PropertySet::EMPTY);
    }
    return found.getVector();
}

// An instance as a line: its name and every property with its value, a
// reference as the name it holds; a view's unit numbers, which the array
// draws again for every question, are left out.
std::string shown(const tapi::InstanceRef& x)
{
    std::map<std::string, std::string> values;
    for (CI_AutoPtr_U<tapi::ConstPropertyIterator> p = x->getProperties(false); p->hasNext();) {
        const tapi::Property& property = p->next();
        const tapi::Value& v = property.getValue();
        if (property.getName() == "DeviceNumber")
            continue;
        if (!v.isAssigned())
            values[property.getName()] = "<null>";
        else if (v.getType().getType() == T::TYPE_REFERENCE)
            values[property.getName()] = v.getReference() ? "(" + v.getReference()->instanceName() + ")" : "()";
        else
            values[property.getName()] = v.toString();
    }
    std::string line = x->instanceName();
    for (const auto& value : values)
        line += " " + value.first + "=" + value.second;
    return line;
}

std::vector<std::string> shownAll(const Refs& refs)
{
    std::vector<std::string> lines;
    for (const tapi::InstanceRef& x : refs)
        lines.push_back(shown(x));
    return lines;
}

// Where two listings part: the instances only one holds, or the first
// place where their orders differ; empty when they are the same.
std::string parting(const std::vector<std::string>& expected, const std::vector<std::string>& listed)
{
    if (expected == listed)
        return std::string();
    const std::multiset<std::string> want(expected.begin(), expected.end());
    const std::multiset<std::string> got(listed.begin(), listed.end());
    std::string said = std::to_string(expected.size()) + " expected, " + std::to_string(listed.size()) + " listed\n";
    for (const std::string& x : want)
        if (got.count(x) < want.count(x))
            said += "missing: " + x + "\n";
    for (const std::string& x : got)
        if (want.count(x) < got.count(x))
            said += "extra: " + x + "\n";
    if (want == got)
        for (std::size_t at = 0; at < expected.size(); ++at)
            if (expected[at] != listed[at])
                return said + "at " + std::to_string(at) + " expected " + expected[at] + "\nlisted " + listed[at];
    return said;
}

// Every association class's listing, as the references of all elements
// give it; the listings by class.
std::map<std::string, std::vector<std::string>> expectListingsOfAllElementsReferences(AssocSession& s,
                                                                                     const std::string& state)
{
    std::map<std::string, std::vector<std::string>> listings;
    tapi::Session::ClassDefVector classes;
    s.session().getClassChildren(classes, tapi::Instance::classDef());
    for (const tapi::ClassDef* cls : classes) {
        // The listing of the storage synchronizations is the run-time
        // synchronization list; the object layer's own association class,
        // which no client names, asks every element.
        if (!cls->isA(tapi::Association::classDef()) || cls == &tapi::Association::classDef() ||
            cls->getName().find("StorageSynchronized") != std::string::npos)
            continue;
        SCOPED_TRACE(state + ": " + cls->getName());
        const auto listing = [&] {
            Refs listed;
            for (auto it = s.sessionRef()->getInstances(*cls, tapi::PropertySet::EMPTY); it->hasNext();)
                listed.push_back(it->next());
            return shownAll(listed);
        };
        // The first listing of a class may build instances of rules that
        // a later one lists among the records' (in the order of their
        // classes), as it did when it asked every element. The listing is
        // taken before the references of all elements are, so that what
        // asking every element does cannot reach it.
        listing();
        const std::vector<std::string> lines = listing();
        EXPECT_EQ("", parting(shownAll(allElementsReferences(s, *cls)), lines));
        listings[cls->getName()] = lines;
    }
    return listings;
}

// Every kind of change a client makes; kept, the name of a volume it
// made that is in no group of the controller.
void change(AssocSession& s, std::string& kept)
{
    const tapi::InstanceRef service = one(s, ":Corv_StorageConfigurationService%");
    const tapi::InstanceRef pool = one(s, POOL);
    const tapi::InstanceRef controller = one(s, ":Corv_ControllerConfigurationService%");
    const tapi::InstanceRef hardware = one(s, ":Corv_StorageHardwareIDManagementService%");
    const tapi::InstanceRef replication = one(s, ":Corv_ReplicationService%");
    const tapi::InstanceRef tiers = one(s, ":Corv_TierPolicyService%");
    const tapi::InstanceRef rule = s.first(":Corv_TierPolicyRule%");
    ASSERT_TRUE(service && pool && controller && hardware && replication && tiers && rule);
    const char* const create = "CreateOrModifyElementFromStoragePool";

    // Volumes of the client's own: three by one job, one grown, one
    // returned; one more by a job nobody reads.
    tapi::ParameterSet made;
    ASSERT_EQ(4096, invoke(s, service, create,
                           {{"InPool", ref(pool)}, {"Size", bytes(1 << 20)}, {"ElementName", text("listed")},
                            {"VantorNumberOfDevices", tapi::Value(static_cast<tapi::Value::uint32>(3), T::TYPE_UINT32)}},
                           &made));
    const Refs volumes = madeBy(s, made);
    ASSERT_EQ(3u, volumes.size());
    ASSERT_TRUE(volumes[0] && volumes[1] && volumes[2]);
    kept = volumes[1]->instanceName();
    EXPECT_EQ(4096, invoke(s, service, create, {{"TheElement", ref(volumes[0])}, {"Size", bytes(2 << 20)}}));
    EXPECT_EQ(4096, invoke(s, service, "ReturnToStoragePool", {{"TheElement", ref(volumes[2])}}));
    EXPECT_EQ(4096, invoke(s, service, create, {{"InPool", ref(pool)}, {"Size", bytes(1 << 20)}}, nullptr, false));
    // Shipped volumes: one grown, one returned.
    const Refs shipped = s.all(":Corv_StorageVolume%");
    ASSERT_LE(4u, shipped.size());
    EXPECT_EQ(4096, invoke(s, service, create, {{"TheElement", ref(shipped[0])}, {"Size", bytes(16ull << 30)}}));
    EXPECT_EQ(4096, invoke(s, service, "ReturnToStoragePool", {{"TheElement", ref(shipped[3])}}));

    // Hosts' identifiers, groups filled, emptied and deleted, and a view.
    Refs identifiers;
    for (const char* id : {"10000000C9E00001", "10000000C9E00002", "10000000C9E00003"}) {
        tapi::ParameterSet set;
        EXPECT_EQ(0, invoke(s, hardware, "CreateStorageHardwareID", {{"StorageID", text(id)}, {"IDType", u16(2)}}, &set))
            << id;
        identifiers.push_back(output(set, "HardwareID"));
        ASSERT_TRUE(identifiers.back()) << id;
    }
    const auto group = [&](const char* name, uint16_t type, const Refs& members) {
        tapi::ParameterSet set;
        EXPECT_EQ(0, invoke(s, controller, "CreateGroup",
                            {{"GroupName", text(name)}, {"Type", u16(type)}, {"Members", refs(members)}}, &set))
            << name;
        return output(set, "MaskingGroup");
    };
    const Refs ports = s.all(":Corv_FCSCSIProtocolEndpoint%");
    ASSERT_LE(2u, ports.size());
    const tapi::InstanceRef devices = group("LISTED_SG", 4, {volumes[0], shipped[1]});
    const tapi::InstanceRef targets = group("LISTED_PG", 3, {ports[0], ports[1]});
    const tapi::InstanceRef initiators = group("LISTED_IG", 2, {identifiers[0]});
    const tapi::InstanceRef emptied = group("LISTED_EMPTIED", 4, {volumes[1]});
    const tapi::InstanceRef deleted = group("LISTED_DELETED", 2, {identifiers[2]});
    ASSERT_TRUE(devices && targets && initiators && emptied && deleted);
    EXPECT_TRUE(doneOrJob(invoke(s, controller, "AddMembers", {{"MaskingGroup", ref(devices)}, {"Members", refs({volumes[1]})}})));
    EXPECT_TRUE(doneOrJob(invoke(s, controller, "AddMembers",
                        {{"MaskingGroup", ref(initiators)}, {"Members", refs({identifiers[1]})}})));
    EXPECT_TRUE(doneOrJob(invoke(s, controller, "RemoveMembers", {{"MaskingGroup", ref(emptied)}, {"Members", refs({volumes[1]})}})));
    EXPECT_TRUE(doneOrJob(invoke(s, controller, "DeleteGroup", {{"MaskingGroup", ref(deleted)}})));
    EXPECT_EQ(4096, invoke(s, controller, "CreateMaskingView",
                           {{"ElementName", text("LISTED_MV")}, {"DeviceMaskingGroup", ref(devices)},
                            {"TargetMaskingGroup", ref(targets)}, {"InitiatorMaskingGroup", ref(initiators)}}));
    // A tier policy of the device group.
    EXPECT_EQ(0, invoke(s, tiers, "ModifyStorageTierPolicyRule",
                        {{"PolicyRule", ref(rule)}, {"InElements", refs({devices})}, {"Operation", u16(2)}}));

    // A clone and a snapshot of a made volume; the clone detached.
    for (const uint16_t syncType : {8, 7})
        EXPECT_EQ(4096, invoke(s, replication, "CreateElementReplica",
                               {{"SourceElement", ref(volumes[0])}, {"SyncType", u16(syncType)}}))
            << syncType;
    tapi::InstanceRef clone;
    for (const tapi::InstanceRef& record : s.session().synchronizationsCopy())
        if (record && record->getProperty("SyncType").getValue().toString() == "8")
            clone = record;
    ASSERT_TRUE(clone);
    EXPECT_EQ(0, invoke(s, replication, "ModifyReplicaSynchronization",
                        {{"Operation", u16(8)}, {"Synchronization", ref(clone)}}));
    // Outside the SMI-S 8.0 mode the Farlight array is seen: a controller
    // of one of its volumes.
    if (xr::Session::isSmis80version())
        return;
    const tapi::InstanceRef farlight = one(s, ":Farl_ControllerConfigurationService%");
    const Refs farlightVolumes = s.all(":Farl_StorageVolume%");
    ASSERT_TRUE(farlight && !farlightVolumes.empty());
    EXPECT_EQ(4096, invoke(s, farlight, "ExposePaths",
                           {{"LUNames", strings({farlightVolumes[0]->getProperty("DeviceID").getValue().getString()})},
                            {"VantorElementName", text("LISTED_PC")}}));
}

// A replication group of the volume, and its replica.
void replicateGroup(AssocSession& s, const std::string& name)
{
    const tapi::InstanceRef replication = one(s, ":Corv_ReplicationService%");
    const tapi::InstanceRef volume = s.session().findInstance(name, tapi::PropertySet::EMPTY);
    ASSERT_TRUE(replication && volume) << name;
    tapi::ParameterSet grouped;
    EXPECT_EQ(0, invoke(s, replication, "CreateGroup", {{"GroupName", text("LISTED_RG")}, {"Members", refs({volume})}},
                        &grouped));
    const tapi::InstanceRef group = output(grouped, "ReplicationGroup");
    ASSERT_TRUE(group);
    EXPECT_TRUE(doneOrJob(invoke(s, replication, "CreateGroupReplica", {{"SourceGroup", ref(group)}})));
}

// Outside the SMI-S 8.0 mode the Farlight array is seen too, and the
// separator is "+".
bool farlightSeen(const std::string& version)
{
    return version.find("80") == std::string::npos;
}

// In the SMI-S 8.0 mode (the separator "-+-", the Farlight array hidden)
// and outside it.
class ShippedListings : public ::testing::TestWithParam<const char*> {
};

TEST_P(ShippedListings, EveryAssociationListsWhatTheReferencesOfAllElementsGive)
{
    const std::string version = GetParam();
    assoctest::TempFolder cache("/tmp/xmlsim_listings_XXXXXX");
    const assoctest::Texts settings = {{"persist_to_disk", "yes"},       {"db.dir", cache.path},
                                       {"corv_vol_create_delay_sec", "0"}, {"corv_vol_delete_delay_sec", "0"},
                                       {"corv_snap_create_delay_sec", "0"}, {"corv_export_delay_sec", "0"}};
    std::map<std::string, std::vector<std::string>> changed;
    std::string kept;
    {
        AssocSession s(version, ID, true, settings, shippedFiles());
        const auto shipped = expectListingsOfAllElementsReferences(s, "shipped");
        EXPECT_LT(80u, shipped.size()) << "association classes listed";
        const bool farlight = farlightSeen(version);
        EXPECT_EQ(farlight ? 86u : 43u, shipped.at("CIM_AllocatedFromStoragePool").size());
        EXPECT_EQ(farlight ? 134u : 67u, shipped.at("CIM_ElementStatisticalData").size());
        EXPECT_EQ(0u, shipped.at("CIM_ServiceAffectsElement").size());
        change(s, kept);
        if (HasFatalFailure())
            return;
        changed = expectListingsOfAllElementsReferences(s, "changed");
        // What the changes made is listed: the volumes with their pool,
        // the groups and the view with the masking service, the
        // memberships, the view's volumes, the jobs and the clone's
        // snapshot synchronization.
        for (const char* cls : {"CIM_AllocatedFromStoragePool", "CIM_ServiceAffectsElement", "CIM_MemberOfCollection",
                                "CIM_ProtocolControllerForUnit", "CIM_AffectedJobElement", "CIM_OwningJobElement",
                                "CIM_Synchronized", "Corv_TierPolicySetAppliesToElement"})
            EXPECT_NE(shipped.at(cls), changed.at(cls)) << cls;
    }
    // The restarts, in the 8.0 mode.
    if (farlightSeen(version))
        return;
    std::map<std::string, std::vector<std::string>> grouped;
    {
        AssocSession again(version, ID, false, settings, shippedFiles());
        const auto restarted = expectListingsOfAllElementsReferences(again, "restarted");
        EXPECT_EQ(changed.at("CIM_ServiceAffectsElement"), restarted.at("CIM_ServiceAffectsElement"));
        // Last: a replication group and its replica, listed as made and
        // after another restart.
        replicateGroup(again, kept);
        if (HasFatalFailure())
            return;
        grouped = expectListingsOfAllElementsReferences(again, "grouped");
        EXPECT_NE(restarted.at("CIM_GroupSynchronized"), grouped.at("CIM_GroupSynchronized"));
    }
    AssocSession last(version, ID, false, settings, shippedFiles());
    const auto regrouped = expectListingsOfAllElementsReferences(last, "restarted over the group");
    EXPECT_EQ(grouped.at("CIM_GroupSynchronized"), regrouped.at("CIM_GroupSynchronized"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ShippedListings, ::testing::Values("80", "76"));

// What the indexes the listings read give, beside what a walk of the maps
// gives: the identifiers of each class the array holds instances of, the
// instances of classes and the classes under them, and the job entries
// by the element each names.
std::string indexedAsWalked(AssocSession& s, const std::vector<std::string>& elements)
{
    xr::Session& session = s.session();
    std::string wrong;
    const xr::Session::InstIDMap all = session.getInstIDMapCopy();
    std::set<std::string> classes;
    for (const auto& entry : all)
        classes.insert(entry.second->getClass().getName());
    for (const std::string& cls : classes) {
        xr::Session::InstIDMap walked;
        for (const auto& entry : all)
            if (entry.second->getClass().getName() == cls)
                walked.insert(entry);
        if (walked != session.getInstIDMapEntriesOf(cls))
            wrong += "entries of " + cls + "\n";
    }
    for (const char* type : {"CIM_StorageVolume", "CIM_StorageHardwareID", "CIM_System", "CIM_ManagedElement"}) {
        std::multiset<const tapi::Instance*> walked, indexed;
        for (const auto& entry : all)
            if (entry.second->getClass().isA(s.cls(type)))
                walked.insert(entry.second.get());
        for (const tapi::InstanceRef& x : session.getElementsOf(s.cls(type), false))
            indexed.insert(x.get());
        if (walked != indexed)
            wrong += std::string("elements of ") + type + "\n";
    }
    const xr::Session::JobVolMap jobs = session.getJobVolRefMapCopy();
    for (const std::string& element : elements) {
        xr::Session::JobVolEntries walked;
        for (const auto& entry : jobs)
            if ((entry.first.rfind(methodargs::JOB_PREFIX, 0) == 0 ||
                 entry.first.find(xr::Session::OWNER_ENTRY) != std::string::npos) &&
                xr::api::XMLDataApi::recordText(entry.second) == xr::api::XMLDataApi::recordText(element))
                walked.push_back(entry);
        if (walked != session.getJobEntriesNaming(xr::api::XMLDataApi::recordText(element)))
            wrong += "job entries naming " + element + "\n";
    }
    return wrong;
}

// The indexes follow every change of the maps, an entry replaced by an
// instance of another class too, and the take-back of a change that
// failed.
TEST(ElementIndexes, FollowEveryChangeAndItsTakeBack)
{
    xr::Load load;
    AssocSession s("80", "ElementIndexes", true, {}, shippedFiles());
    xr::Session& session = s.session();
    const Refs volumes = s.all(":Corv_StorageVolume%");
    ASSERT_LE(2u, volumes.size());
    const std::string job = std::string(methodargs::JOB_PREFIX) + "77";
    const std::string kept = std::string(methodargs::JOB_PREFIX) + "76";
    const std::vector<std::string> elements = {volumes[0]->instanceName(), volumes[1]->instanceName(), "elsewhere"};
    // Registered under their records' names.
    const std::string first = session.registeredIdOf(volumes[0]->instanceName());
    const std::string second = session.registeredIdOf(volumes[1]->instanceName());
    ASSERT_TRUE(session.GetInstanceRefFromInstIDMap(first) && session.GetInstanceRefFromInstIDMap(second));
    const auto change = [&](xr::Change& load) {
        session.AddInstanceRefToInstIDMap(load, first,
                                          s.make("QX_StorageHardwareID", {{"InstanceID", "W+1"}}));
        session.RemoveInstanceRefToInstIDMap(load, second);
        const tapi::InstanceRef made =
            s.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"}, {"DeviceID", "0F00"},
                                          {"SystemCreationClassName", "Corv_StorageSystem"}, {"SystemName", "ELSEWHERE"}});
        session.AddInstanceRefToInstIDMap(load, made->instanceName(), made);
        session.AddInstanceRefToJobVolRefMap(load, job + "dev=1", volumes[0]->instanceName());
        session.AddInstanceRefToJobVolRefMap(load, job + "dev=2", volumes[1]->instanceName());
        session.AddInstanceRefToJobVolRefMap(load, job + "dev=2", "elsewhere");
        session.AddInstanceRefToJobVolRefMap(load, job + xr::Session::OWNER_ENTRY,
                                             volumes[1]->instanceName());
        session.AddInstanceRefToJobVolRefMap(load, kept + "dev=1", "elsewhere");
        session.AddInstanceRefToJobVolRefMap(load, kept + xr::Session::OWNER_ENTRY, std::string());
    };
    // A job's entries from before the change, which it changes.
    session.AddInstanceRefToJobVolRefMap(load, kept + "dev=1", volumes[0]->instanceName());
    session.AddInstanceRefToJobVolRefMap(load, kept + xr::Session::OWNER_ENTRY, volumes[1]->instanceName());
    const xr::Session::InstIDMap before = session.getInstIDMapCopy();
    const xr::Session::JobVolMap jobsBefore = session.getJobVolRefMapCopy();
    EXPECT_EQ("", indexedAsWalked(s, elements));
    try {
        xr::CallStores call(session);
        change(call);
        EXPECT_EQ("", indexedAsWalked(s, elements)) << "within the change";
        throw std::runtime_error("the change fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(before, session.getInstIDMapCopy()) << "taken back";
    EXPECT_EQ(jobsBefore, session.getJobVolRefMapCopy()) << "taken back";
    EXPECT_EQ("", indexedAsWalked(s, elements)) << "after the take-back";
    change(load);
    session.eraseJobEntries(load, job);
    EXPECT_EQ("", indexedAsWalked(s, elements)) << "kept, the job's entries erased";
}

}  // namespace
