// A change that fails keeps nothing: on the shipped array with persistence
// on, every mutator the array's methods reach, and every method that
// changes the array, is run inside a change whose code then raises. The
// whole session (every map, list and record list, each index, each pool's
// ledger and figures, every value of every instance it holds, the instance
// cache and its file) is then what it was before, and a restart over its
// file finds the array a restart before the changes found.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "CallStores.h"
#include "MethodArgs.h"
#include "WholeSession.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/test/bexl_test_support.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace methodargs;
using namespace wholesession;
namespace fs = std::filesystem;
typedef tapi::Type T;

const char ID[] = "ShippedTakeBack";
const char POOL[] = ":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001";

// What the rows change, made before them and kept.
struct Made {
    tapi::InstanceRef service, pool, controller, hardware, replication, tiers, rule, statistics, system;
    tapi::InstanceRef volume, other, shipped, identifier, group, view, clone, collection, manifest, job;
    std::string list;
};

void makeWhatTheRowsChange(AssocSession& s, Made& m)
{
    xr::Load load;
    xr::Session& x = s.session();
    m.service = one(s, ":Corv_StorageConfigurationService%");
    m.pool = one(s, POOL);
    m.controller = one(s, ":Corv_ControllerConfigurationService%");
    m.hardware = one(s, ":Corv_StorageHardwareIDManagementService%");
    m.replication = one(s, ":Corv_ReplicationService%");
    m.tiers = one(s, ":Corv_TierPolicyService%");
    m.rule = s.first(":Corv_TierPolicyRule%");
    m.statistics = one(s, ":Corv_BlockStatisticsService%");
    m.system = s.first(":Corv_StorageSystem%");
    ASSERT_TRUE(m.service && m.pool && m.controller && m.hardware && m.replication && m.tiers && m.rule &&
                m.statistics && m.system);
    tapi::ParameterSet set;
    ASSERT_EQ(4096, invoke(s, m.service, "CreateOrModifyElementFromStoragePool",
                           {{"InPool", ref(m.pool)},
                            {"Size", bytes(1 << 20)},
                            {"ElementName", text("kept")},
                            {"VantorNumberOfDevices", tapi::Value(static_cast<tapi::Value::uint32>(2), T::TYPE_UINT32)}},
                           &set));
    const Refs volumes = madeBy(s, set);
    ASSERT_EQ(2u, volumes.size());
    m.volume = volumes[0];
    m.other = volumes[1];
    m.shipped = s.all(":Corv_StorageVolume%").at(3);
    ASSERT_EQ(0, invoke(s, m.hardware, "CreateStorageHardwareID",
                        {{"StorageID", text("10000000C9E0000A")}, {"IDType", u16(2)}}, &set));
    m.identifier = output(set, "HardwareID");
    ASSERT_EQ(0, invoke(s, m.controller, "CreateGroup",
                        {{"GroupName", text("KEPT_SG")}, {"Type", u16(4)}, {"Members", refs({m.volume})}}, &set));
    m.group = output(set, "MaskingGroup");
    const Refs ports = s.all(":Corv_FCSCSIProtocolEndpoint%");
    ASSERT_LE(1u, ports.size());
    ASSERT_EQ(0, invoke(s, m.controller, "CreateGroup",
                        {{"GroupName", text("KEPT_PG")}, {"Type", u16(3)}, {"Members", refs({ports[0]})}}, &set));
    const tapi::InstanceRef targets = output(set, "MaskingGroup");
    ASSERT_EQ(0, invoke(s, m.controller, "CreateGroup",
                        {{"GroupName", text("KEPT_IG")}, {"Type", u16(2)}, {"Members", refs({m.identifier})}}, &set));
    const tapi::InstanceRef initiators = output(set, "MaskingGroup");
    ASSERT_TRUE(m.identifier && m.group && targets && initiators);
    ASSERT_EQ(4096, invoke(s, m.controller, "CreateMaskingView",
                           {{"ElementName", text("KEPT_MV")}, {"DeviceMaskingGroup", ref(m.group)},
                            {"TargetMaskingGroup", ref(targets)}, {"InitiatorMaskingGroup", ref(initiators)}},
                           &set));
    m.view = s.first(":Corv_LunMaskingView%");
    ASSERT_EQ(4096, invoke(s, m.replication, "CreateElementReplica",
                           {{"SourceElement", ref(m.volume)}, {"SyncType", u16(8)}}));
    for (const tapi::InstanceRef& r : x.synchronizationsCopy())
        m.clone = r;
    ASSERT_TRUE(m.clone);
    ASSERT_EQ(0, invoke(s, m.statistics, "CreateManifestCollection", {{"ElementName", text("kept")}}, &set));
    m.collection = output(set, "ManifestCollection");
    ASSERT_EQ(0, invoke(s, m.statistics, "AddOrModifyManifest",
                        {{"ManifestCollection", ref(m.collection)},
                         {"ElementType", u16(2)},
                         {"ElementName", text("m")},
                         {"StatisticsList", strings({"ReadIOs", "WriteIOs"})}},
                        &set));
    m.manifest = output(set, "Manifest");
    ASSERT_TRUE(m.collection && m.manifest);
    // A pool of the data taken out, to be revived.
    x.deleteInstance(load, s.cls("CIM_StoragePool"));
    // A creation whose job ended (one still running would end failed at
    // each restart, stamped with that restart's time).
    ASSERT_EQ(4096, invoke(s, m.service, "CreateOrModifyElementFromStoragePool",
                           {{"InPool", ref(m.pool)}, {"Size", bytes(1 << 20)}}, &set));
    m.job = output(set, "Job");
    ASSERT_TRUE(m.job);
    for (const auto& e : x.getStrVecRefMapCopy())
        if (e.second.size() >= 2 && e.first.find("Manifest") == std::string::npos)
            m.list = e.first;
    ASSERT_FALSE(m.list.empty());
}

struct Row {
    const char* what;
    std::function<void(AssocSession&, const Made&, xr::CallStores&)> change;
};

// A method as a part of the row's change.
int32_t call(xr::CallStores& change, AssocSession& s, const tapi::InstanceRef& on, const std::string& method,
             const Args& args, tapi::ParameterSet* out = nullptr)
{
    return invoke(s, on, method, args, out, true, &change);
}

tapi::InstanceRef copyOf(const tapi::InstanceRef& x)
{
    return xr::Session::snapshotOf(x);
}

const Row ROWS[] = {
    {"an identifier registered, replaced by an instance of another class, and removed",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         x.AddInstanceRefToInstIDMap(change, "a new identifier", m.volume);
         x.AddInstanceRefToInstIDMap(change, x.registeredIdOf(nameOf(m.other)), m.identifier);
         x.RemoveInstanceRefToInstIDMap(change, x.registeredIdOf(nameOf(m.shipped)));
     }},
    {"key entries added and removed",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         s.session().AddInstanceRefToKeyPropsMap(change, "a new key", m.volume);
         s.session().RemoveInstanceRefFromKeyPropsMap(change, tapi::InstanceName::encode(m.shipped));
     }},
    {"job entries set, emptied, and a job's entries erased",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         x.AddInstanceRefToJobVolRefMap(change, nameOf(m.job) + "dev=9", nameOf(m.shipped));
         x.AddInstanceRefToJobVolRefMap(change, nameOf(m.job) + xr::Session::OWNER_ENTRY, std::string());
         for (const auto& e : x.getJobVolRefMapCopy())
             if (e.first.rfind(JOB_PREFIX, 0) == 0 && e.first.find("dev=") != std::string::npos) {
                 x.eraseJobEntries(change, e.first.substr(0, e.first.find("dev=")));
                 break;
             }
     }},
    {"volume pairs put and forgotten",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         s.session().AddInstanceRefToVoltoVolRefMap(change, m.other, m.shipped);
         s.session().forgetVolumePair(change, m.clone->getProperty("SystemElement").getValue().getReference(),
                                      m.clone->getProperty("SyncedElement").getValue().getReference());
     }},
    {"a group's view and policy",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         s.session().AddInstanceRefToGroupToViewRefMap(change, m.group, m.volume);
         s.session().AddInstanceRefToGroupToPolicyRefMap(change, m.group, m.rule);
     }},
    {"lists stored, put first, thinned and dropped",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         x.InsertTostrVecRefMap(change, m.list, m.shipped);
         x.InsertTostrVecRefMap(change, m.list, m.identifier);
         x.RemoveItemstrVecRefMap(change, m.list, "ElementName", "kept");
         x.AddTostrVecRefMap(change, "a new list", {m.volume, m.other});
         for (const auto& e : x.getStrVecRefMapCopy())
             if (e.first != m.list && e.first != "a new list") {
                 x.RemovestrVecRefMap(change, e.first);
                 break;
             }
     }},
    {"synchronizations appended, once, removed and unregistered",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         const tapi::InstanceRef another = copyOf(m.clone);
         x.appendSynchronization(change, another);
         EXPECT_FALSE(x.appendSynchronizationOnce(change, another));
         EXPECT_TRUE(x.appendSynchronizationOnce(change, copyOf(m.clone)));
         EXPECT_TRUE(x.removeSynchronization(change, m.clone));
         x.unregisterSynchronization(change, m.clone);
     }},
    {"a pool deleted, another revived",
     [](AssocSession& s, const Made&, xr::CallStores& change) {
         s.session().reviveDeletedInstance(change, s.cls("CIM_StoragePool"));
         s.session().deleteInstance(change, s.cls("CIM_StoragePool"));
     }},
    {"a record forgotten for good, another put back",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         const std::string record = x.registeredIdOf(nameOf(m.shipped));
         xr::XMLInstance kept;
         std::string group;
         ASSERT_TRUE(x.recordNamed(record, kept, group));
         x.forgetRecordForGood(change, record);
         x.restoreRecord(change, group, kept);
         EXPECT_NE(tapi::InstanceRef(), x.deleteInstance(change, s.cls("CIM_StorageVolume")));
     }},
    {"association records pushed, an instance's records dropped",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         const auto record = [](const std::string& name, const std::string& leaf) {
             xr::XMLInstance made;
             made.SetInstanceName("root/vantor:" + leaf + "%" + name);
             made.SetLeafClass(leaf);
             return made;
         };
         x.pushToAssociationMap(change, m.volume.get(), record("a+new+record", "Corv_SystemDevice"));
         // The system's entry changed again, by a new list and in a part
         // of its own that fails, is taken back to before the first.
         x.pushToAssociationMap(change, m.system.get(), record("a+new+record", "Corv_SystemDevice"));
         x.pushToAssociationMap(change, m.system.get(), record("another+record", "Corv_HostedService"));
         try {
             xr::CallStores part(change);
             x.pushToAssociationMap(part, m.system.get(), record("a+third+record", "Corv_SystemDevice"));
             x.pushToAssociationMap(part, m.pool.get(), record("a+third+record", "Corv_SystemDevice"));
             throw std::runtime_error("the part fails");
         } catch (const std::runtime_error&) {
         }
         x.pushToAssociationMap(change, m.pool.get(), record("a+fourth+record", "Corv_SystemDevice"));
         x.deleteFromAssociationMaps(change, m.pool);
     }},
    {"statistics ids, associations and counters, and a manifest's clean-up",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         x.AddInstanceToPDCInstanceMap(change, m.volume, "4242");
         x.pushToPDCAssocMap(change, m.volume, m.clone);
         x.setPDCHistoricalData(change, "a source", "a key", 7);
         x.clearPDCData(change, m.manifest);
     }},
    {"a pool charged, a volume removed, a shipped one forgotten",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         EXPECT_TRUE(x.takeSpace(change, s.sessionRef(), m.pool, "a holder", 1 << 20));
         x.removeVolume(change, m.other);
         x.forgetVolume(change, m.shipped);
     }},
    {"a job made, an ended job removed",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         xr::Session& x = s.session();
         dynamic_cast<xr::Instance&>(*m.service).createJob(change, "CreateVolume");
         x.removeJob(change, nameOf(m.job), m.job);
         EXPECT_FALSE(x.GetInstanceRefFromInstIDMap(nameOf(m.job)));
     }},
    {"values set and removed by the change, and a client's change",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         change.set(m.volume, "ElementName", text("changed"));
         change.set(m.other, "ElementName", tapi::Value(T::TYPE_STRING));
         tapi::PropertySet changes;
         changes.add(tapi::Property(m.group->getClass().getProperty("ElementName", false), text("renamed")));
         dynamic_cast<xr::Instance&>(*m.group).setProperties(change, changes);
         (void)s;
     }},
    {"records cached and uncached",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         s.session().cacheInstance(change, m.shipped, true, 1);
         s.session().uncacheInstance(change, m.volume);
     }},
    {"volumes made, grown and returned",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         const char create[] = "CreateOrModifyElementFromStoragePool";
         EXPECT_EQ(4096, call(change, s, m.service, create,
                                {{"InPool", ref(m.pool)},
                                 {"Size", bytes(1 << 20)},
                                 {"VantorNumberOfDevices",
                                  tapi::Value(static_cast<tapi::Value::uint32>(3), T::TYPE_UINT32)}}));
         EXPECT_EQ(4096,
                   call(change, s, m.service, create, {{"TheElement", ref(m.other)}, {"Size",
                        bytes(2 << 20)}}));
         EXPECT_EQ(4096, call(change, s, m.service, "ReturnToStoragePool", {{"TheElement", ref(m.shipped)}}));
     }},
    {"hardware IDs, groups filled, emptied and deleted, a view deleted",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         tapi::ParameterSet set;
         EXPECT_EQ(0, call(change, s, m.hardware, "CreateStorageHardwareID",
                             {{"StorageID", text("10000000C9E0000B")}, {"IDType", u16(2)}}, &set));
         EXPECT_EQ(0, call(change, s, m.controller, "CreateGroup",
                             {{"GroupName", text("NEW_IG")}, {"Type", u16(2)},
                              {"Members", refs({output(set, "HardwareID")})}}));
         EXPECT_TRUE(doneOrJob(call(change, s, m.controller, "AddMembers",
                                      {{"MaskingGroup", ref(m.group)}, {"Members", refs({m.other})}})));
         EXPECT_TRUE(doneOrJob(call(change, s, m.controller, "RemoveMembers",
                                      {{"MaskingGroup", ref(m.group)}, {"Members", refs({m.volume})}})));
         EXPECT_TRUE(doneOrJob(call(change, s, m.controller, "DeleteMaskingView", {{"ProtocolController", ref(m.view)}})));
         EXPECT_TRUE(doneOrJob(call(change, s, m.controller, "DeleteGroup", {{"MaskingGroup", ref(m.group)}})));
     }},
    {"a tier policy",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         EXPECT_EQ(0, call(change, s, m.tiers, "ModifyStorageTierPolicyRule",
                             {{"PolicyRule", ref(m.rule)}, {"InElements", refs({m.group})}, {"Operation", u16(2)}}));
     }},
    {"a snapshot made, a clone detached",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         EXPECT_EQ(4096, call(change, s, m.replication, "CreateElementReplica",
                                {{"SourceElement", ref(m.other)}, {"SyncType", u16(7)}}));
         EXPECT_EQ(0, call(change, s, m.replication, "ModifyReplicaSynchronization",
                             {{"Operation", u16(8)}, {"Synchronization", ref(m.clone)}}));
     }},
    {"a replication group and its replica",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         tapi::ParameterSet set;
         EXPECT_EQ(0, call(change, s, m.replication, "CreateGroup",
                             {{"GroupName", text("NEW_RG")}, {"Members", refs({m.other})}}, &set));
         EXPECT_TRUE(doneOrJob(call(change, s, m.replication, "CreateGroupReplica",
                                      {{"SourceGroup", ref(output(set, "ReplicationGroup"))}})));
     }},
    {"manifests made, read and removed",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         tapi::ParameterSet set;
         EXPECT_EQ(0,
                   call(change, s, m.statistics, "CreateManifestCollection", {{"ElementName", text("new")}},
                        &set));
         EXPECT_EQ(0, call(change, s, m.statistics, "AddOrModifyManifest",
                             {{"ManifestCollection", ref(output(set, "ManifestCollection"))},
                              {"ElementType", u16(2)},
                              {"ElementName", text("n")},
                              {"StatisticsList", strings({"ReadIOs"})}}));
         EXPECT_EQ(0,
                   call(change, s, m.statistics, "GetStatisticsCollection", {{"ManifestCollection",
                        ref(m.collection)}}));
         EXPECT_EQ(0, call(change, s, m.statistics, "RemoveManifests",
                             {{"ManifestCollection", ref(m.collection)}, {"Manifests", refs({m.manifest})}}));
     }},
    {"a pool deleted on demand",
     [](AssocSession& s, const Made& m, xr::CallStores& change) {
         EXPECT_EQ(0, call(change, s, m.system, "TriggerAddOrDeleteEvent",
                             {{"ClassName", text("CIM_StoragePool")}, {"AddOrDelete", u16(0)}}));
     }},
};

TEST(TakeBack, EveryChangeOfAFailedCallIsTakenBackInMemoryAndAfterARestart)
{
    bexltest::TempDir dir, before;
    const assoctest::Texts settings = {{"persist_to_disk", "yes"}, {"db.dir", dir.path()}};
    std::string expected;
    {
        AssocSession s("80", ID, true, settings, shippedFiles());
        Made m;
        makeWhatTheRowsChange(s, m);
        if (HasFatalFailure())
            return;
        Values values;
        const std::string start = whole(s, values, dir.path());
        for (const auto& file : fs::directory_iterator(dir.path()))
            fs::copy(file.path(), fs::path(before.path()) / file.path().filename());
        for (const Row& row : ROWS) {
            SCOPED_TRACE(row.what);
            std::string during;
            try {
                xr::CallStores change(s.session());
                row.change(s, m, change);
                during = whole(s, values, dir.path());
                throw std::runtime_error("the change's code fails");
            } catch (const std::runtime_error&) {
            }
            EXPECT_NE(start, during) << "the row changes nothing";
            const std::string after = whole(s, values, dir.path());
            EXPECT_TRUE(start == after) << difference(start, after);
        }
    }
    // The same array after a restart over the file the changes left as
    // after one over the file from before them.
    for (const std::string& over : {before.path(), dir.path()}) {
        AssocSession again("80", ID, true, {{"persist_to_disk", "yes"}, {"db.dir", over}}, shippedFiles());
        Values values;
        std::string restarted = whole(again, values, over);
        if (over == before.path()) {
            expected = restarted;
            continue;
        }
        EXPECT_TRUE(expected == restarted) << difference(expected, restarted);
    }
}

}  // namespace
