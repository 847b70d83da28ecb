// The associators of the simulated array's masking, mapping, pool, job,
// replication, capabilities, statistics and privilege elements: each rule
// of the first part of the chain over a small array whose lists and maps
// the test fills through the session's own store, with the whole answer
// in order, where the rule ends the query and where the chain goes on.
#include <atomic>
#include <functional>
#include <thread>

#include "AssocTestSupport.h"
#include "XMLInstanceParser.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace assoctest;

const char SYS[] = "CORV000100";
const char FSYS[] = "Farlight0200";

Texts dev(const std::string& cls, const std::string& id, const std::string& sys = SYS,
          const std::string& scc = "Corv_StorageSystem")
{
    return {{"CreationClassName", cls},
            {"DeviceID", id},
            {"SystemCreationClassName", scc},
            {"SystemName", sys}};
}

Texts svc(const std::string& cls, const std::string& name, const std::string& sys = SYS)
{
    return {{"CreationClassName", cls},
            {"Name", name},
            {"SystemCreationClassName", "Corv_StorageSystem"},
            {"SystemName", sys}};
}

Texts iid(const std::string& id)
{
    return {{"InstanceID", id}};
}

std::string text(const tapi::InstanceRef& instance, const char* property)
{
    return instance->getProperty(property).getValue().toString();
}

std::vector<uint16_t> numbers(const tapi::InstanceRef& instance, const char* property)
{
    return instance->getProperty(property).getValue().getUint16Array();
}

// The small Corvanta array of the tables: views with their ports, volumes,
// groups and hardware IDs, pools, jobs, replication and statistics
// elements, all registered under their name texts. P is the separator.
struct World {
    explicit World(AssocSession& s) : s(s), P(xr::Session::sharedText(xr::Session::PLUS))
    {
        ccs = s.add("Corv_ControllerConfigurationService",
                    svc("Corv_ControllerConfigurationService", "CCS"));
        view1 = s.add("Corv_LunMaskingView", dev("Corv_LunMaskingView", "V1"));
        view2 = s.add("Corv_LunMaskingView", dev("Corv_LunMaskingView", "V2"));
        vol1 = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0001"));
        vol2 = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0002"));
        vol3 = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0003"));
        dgA = s.add("Corv_DeviceMaskingGroup", iid(std::string(SYS) + P + "DG" + P + "A"));
        dgKid = s.add("Corv_DeviceMaskingGroup", iid(std::string(SYS) + P + "DG" + P + "KID"));
        dgC = s.add("Corv_DeviceMaskingGroup", iid(std::string(SYS) + P + "DG" + P + "C"));
        dgOther = s.add("Corv_DeviceMaskingGroup", iid("ELSEWHERE" + P + "DG" + P + "B"));
        igA = s.add("Corv_InitiatorMaskingGroup", iid(std::string(SYS) + P + "IG" + P + "A"));
        igB = s.add("Corv_InitiatorMaskingGroup", iid(std::string(SYS) + P + "IG" + P + "B"));
        igKid = s.add("Corv_InitiatorMaskingGroup", iid(std::string(SYS) + P + "IG" + P + "KID"));
        tg1 = s.add("Corv_TargetMaskingGroup", iid(std::string(SYS) + P + "TG" + P + "1"));
        hw1 = s.add("QX_StorageHardwareID", iid("HW1"), {{"StorageID", "10000000c9a1b2c3"}});
        hw2 = s.add("QX_StorageHardwareID", iid("HW2"), {{"StorageID", "10000000c9a1b2c4"}});
        pe1 = s.add("Corv_FCSCSIProtocolEndpoint", svc("Corv_FCSCSIProtocolEndpoint", "5000097300000001"));
        pe2 = s.add("Corv_FCSCSIProtocolEndpoint", svc("Corv_FCSCSIProtocolEndpoint", "5000097300000002"));
        polGold = s.add("Corv_TierPolicyRule", {{"CreationClassName", "Corv_TierPolicyRule"},
                                                {"PolicyRuleName", "GOLD"},
                                                {"SystemCreationClassName", "Corv_StorageSystem"},
                                                {"SystemName", SYS}});
        polSilver = s.add("Corv_TierPolicyRule", {{"CreationClassName", "Corv_TierPolicyRule"},
                                                  {"PolicyRuleName", "SILVER"},
                                                  {"SystemCreationClassName", "Corv_StorageSystem"},
                                                  {"SystemName", SYS}});
        polRule = s.add("Corv_TierPolicyRule", {{"CreationClassName", "Corv_TierPolicyRule"},
                                                {"PolicyRuleName", "RULE"},
                                                {"SystemCreationClassName", "Corv_StorageSystem"},
                                                {"SystemName", SYS}});
        const std::string dgAId = id(dgA);
        const std::string dgKidId = id(dgKid);
        const std::string igAId = id(igA);
        const std::string igBId = id(igB);

        s.list(std::string(SYS) + "-view", {view1, tapi::InstanceRef(), view2});
        s.list(std::string(SYS) + "-groups", {dgA, dgC});
        s.list("V1-twwn", {pe1});
        s.list("V1-volume", {vol1});
        s.list("V1-group", {dgA});
        s.list(dgAId + "-group", {dgKid});
        s.list(dgAId + "-volume", {vol3, vol1});
        s.list(dgKidId + "-volume", {vol2});
        s.list("V1-Tgroup", {tg1});
        s.list("V1-Igroup", {igA, tapi::InstanceRef(), igB});
        s.list(igAId + "-iwwn", {hw1});
        s.list(igBId + "-Igroup", {igKid, dgC});
        s.list(igBId + "-iwwn", {hw1});
        s.list(id(igKid) + "-iwwn", {hw2});
        s.list("V2-group", {dgOther, dgC});
        s.list(id(dgC) + "-group", {dgKid});
        s.list(id(dgC) + "-volume", {vol2, vol3});
        s.list(dgAId + "-policy", {polGold, polSilver});
        s.list(dgKidId + "-policy", {polGold, polRule, polSilver});
    }

    static std::string id(const tapi::InstanceRef& x) { return text(x, "InstanceID"); }

    AssocSession& s;
    const std::string P;
    tapi::InstanceRef ccs, view1, view2, vol1, vol2, vol3, dgA, dgKid, dgC, dgOther, igA, igB,
        igKid, tg1, hw1, hw2, pe1, pe2, polGold, polSilver, polRule;
};

class RulesA : public ::testing::Test {
protected:
    RulesA() : world(session) {}

    // The answer and what the table expects, as name texts.
    void expectAnswer(const tapi::InstanceRef& source, const std::string& result, const Refs& want,
                      const std::string& label)
    {
        EXPECT_EQ(session.associators(source, result), names(want)) << label;
    }

    AssocSession session;
    World world;
};

// A rule whose tests hold answers from the session's lists and ends the
// query; a result class outside its test leaves the chain to the end, and
// nothing in the small array answers then.
TEST_F(RulesA, ListRulesAnswerInListOrderAndEnd)
{
    World& w = world;
    AssocSession& s = session;
    const tapi::InstanceRef hwms = s.add(
        "VANTOR_StorageHardwareIDManagementService",
        svc("VANTOR_StorageHardwareIDManagementService", "HWMS"));
    s.list(std::string(SYS) + "-iwwn", {w.hw2, w.hw1});
    const tapi::InstanceRef tmg = w.tg1;
    s.list(World::id(tmg) + "-twwn", {w.pe2, tapi::InstanceRef(), w.pe1});
    s.list(World::id(w.igA) + "-groupToView", {w.view2});
    s.list(World::id(w.dgA) + "-groupToView", {w.view1, w.view2});
    const tapi::InstanceRef rrc = s.add("Corv_RemoteReplicationCollection", iid("RRC1"));
    const tapi::InstanceRef rg = s.add("QX_ReplicationGroup", iid("RG1"));
    s.list(rrc->instanceName() + "+lomarvols", {w.vol1});
    s.list("RRC1+cg", {rg});
    s.list(rg->instanceName() + "+lomarvols", {w.vol2, w.vol3});
    s.list("RG1+cg", {rg});
    s.list(w.vol1->instanceName() + "+RG", {rg});
    const tapi::InstanceRef meta = s.add("Corv_StorageVolumeMeta", dev("Corv_StorageVolumeMeta", "0099"));
    s.list(meta->instanceName() + "+RG", {rg, rg});

    struct Case {
        const char* rule;
        tapi::InstanceRef source;
        const char* result;
        Refs want;
    };
    const std::vector<Case> cases = {
        {"A1", w.ccs, "Corv_LunMaskingView", {w.view1, w.view2}},
        {"A1 through a base class of the views", w.ccs, "CIM_SCSIProtocolController",
         {w.view1, w.view2}},
        {"A2", w.ccs, "Corv_DeviceMaskingGroup", {w.dgA, w.dgC}},
        {"A13", w.vol1, "QX_ReplicationGroup", {rg}},
        {"A13 any volume class, each once", meta, "QX_ReplicationGroup", {rg}},
        {"A22", w.igA, "QX_StorageHardwareID", {w.hw1}},
        {"A24", tmg, "Corv_FCSCSIProtocolEndpoint", {w.pe2, w.pe1}},
        {"A24 through a base class of the endpoints", tmg, "CIM_ProtocolEndpoint", {w.pe2, w.pe1}},
        {"A25", w.dgA, "QX_DeviceMaskingGroup", {w.dgKid}},
        {"A27", w.dgA, "CIM_TierPolicyRule", {w.polGold, w.polSilver}},
        {"A32", hwms, "QX_StorageHardwareID", {w.hw2, w.hw1}},
        {"A34", w.igA, "Corv_LunMaskingView", {w.view2}},
        {"A37", w.dgA, "Corv_LunMaskingView", {w.view1, w.view2}},
        {"A38 collection, narrowed by the result class", rrc, "CIM_StorageVolume", {w.vol1}},
        {"A38 collection, another result", rrc, "CIM_StoragePool", {}},
        {"A38 collection, no result class", rrc, "", {w.vol1, rg}},
        {"A38 group, never itself", rg, "CIM_StorageVolume", {w.vol2, w.vol3}},
        {"A38 group, no result class", rg, "", {w.vol2, w.vol3}},
        {"A38 group guard", rg, "CIM_StoragePool", {}},
    };
    for (const Case& c : cases)
        expectAnswer(c.source, c.result, c.want, c.rule);
}

// Jobs: what the job-to-volume map holds under the job's name (and under
// its name, "dev=" and the ordinal for the volumes it made).
TEST_F(RulesA, JobRulesReadTheJobToVolumeMap)
{
    xr::Load load;
    World& w = world;
    AssocSession& s = session;
    xr::Session& ses = s.session();
    const tapi::InstanceRef aspect = s.add("Corv_SynchronizationAspectForSource", iid("AS1"));
    const tapi::InstanceRef job = s.add("QX_ConcreteJob", iid("1001"), {{"ErrorDescription", ""}, {"JobStatus", "2"}});
    const std::string name = job->instanceName();
    const tapi::InstanceRef rg = s.make("QX_ReplicationGroup", iid("RG7"));
    ses.AddInstanceRefToInstIDMap(load, "RGKEY+Corv_StorageSystem-QX_ReplicationGroup", rg);

    struct Case {
        const char* rule;
        std::function<void()> state;
        const char* result;
        Refs want;
    };
    const std::vector<Case> cases = {
        {"A4", [&] { ses.AddInstanceRefToJobVolRefMap(load, name, aspect->instanceName()); },
         "Corv_SynchronizationAspectForSource", {aspect}},
        {"A5", [&] { ses.AddInstanceRefToJobVolRefMap(load, name, w.view2->instanceName()); },
         "Corv_LunMaskingView", {w.view2}},
        {"A5 nothing under the job", [&] { ses.AddInstanceRefToJobVolRefMap(load, name, ""); },
         "Corv_LunMaskingView", {}},
        {"A6 two volumes",
         [&] {
             ses.AddInstanceRefToJobVolRefMap(load, name + "dev=1", w.vol2->instanceName());
             ses.AddInstanceRefToJobVolRefMap(load, name + "dev=2", w.vol1->instanceName());
         },
         "CIM_StorageVolume", {w.vol2, w.vol1}},
        {"A6 a volume not found is passed over",
         [&] {
             s.set(job, {{"JobStatus", "3"}});
             ses.AddInstanceRefToJobVolRefMap(load, name + "dev=2", "");
             ses.AddInstanceRefToJobVolRefMap(load, name + "dev=3", w.vol3->instanceName());
         },
         "CIM_StorageVolume", {w.vol2, w.vol3}},
        {"A6 a status that is no number", [&] { s.set(job, {{"JobStatus", "three"}}); },
         "CIM_StorageVolume", {}},
        {"A6 no space left",
         [&] {
             s.set(job, {{"JobStatus", "3"},
                         {"ErrorDescription", "CreateVolume: No space left in pool TP1"}});
         },
         "CIM_StorageVolume", {}},
        {"A12", [&] { ses.AddInstanceRefToJobVolRefMap(load, name, "RGKEY"); }, "QX_ReplicationGroup",
         {rg}},
        {"A12 no group", [&] { ses.AddInstanceRefToJobVolRefMap(load, name, "NONE"); },
         "QX_ReplicationGroup", {}},
    };
    for (const Case& c : cases) {
        c.state();
        expectAnswer(job, c.result, c.want, c.rule);
    }
}

// The capabilities of a storage configuration service are made anew for
// every query and registered under their name.
TEST_F(RulesA, ConfigurationCapabilitiesAreMadeAndRegistered)
{
    AssocSession& s = session;
    struct Case {
        const char* service;
        const char* system;
        const char* caps;
        std::vector<uint16_t> types;
    };
    const std::vector<Case> cases = {
        {"Corv_StorageConfigurationService", SYS, "Corv_StorageConfigurationCapabilities",
         {2, 5, 7, 12, 32777, 32778}},
        {"Corv_StorageConfigurationService", "CORV99900000000", "Corv_StorageConfigurationCapabilities",
         {2, 5, 7, 12}},
        {"Farl_StorageConfigurationService", FSYS, "Farl_StorageConfigurationCapabilities",
         {2, 5, 7, 12}},
        {"Farl_StorageConfigurationService", "Farlight99900000000",
         "Farl_StorageConfigurationCapabilities", {2, 5, 7, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.system);
        const tapi::InstanceRef service = s.make(c.service, svc(c.service, "SCS", c.system));
        const Refs found = s.associatorRefs(service, "CIM_StorageConfigurationCapabilities");
        const std::string name =
            std::string("root/vantor:") + c.caps + "%InstanceID=" + c.system;
        ASSERT_EQ(names(found), Names{name});
        EXPECT_EQ(numbers(found[0], "SupportedStorageElementFeatures"), c.types);
        EXPECT_EQ(numbers(found[0], "SupportedStorageElementTypes"), c.types);
        EXPECT_EQ(s.session().GetInstanceRefFromInstIDMap(name).get(), found[0].get());
        const Refs again = s.associatorRefs(service, c.caps);
        ASSERT_EQ(names(again), Names{name});
        EXPECT_EQ(again[0].get(), found[0].get());
    }
    // Through a base class of the capabilities, the same instance.
    const tapi::InstanceRef other = s.make("Corv_StorageConfigurationService",
                                           svc("Corv_StorageConfigurationService", "SCS"));
    const std::string made = std::string("root/vantor:Corv_StorageConfigurationCapabilities%InstanceID=") + SYS;
    EXPECT_EQ(s.associators(other, "CIM_Capabilities"), Names{made});
}

// A pool's disk drive is one of the hard-disk drives its system holds, the
// same on every query; solid-state drives and other systems' drives are
// never it, and a system without hard disks gives none. No drive is made.
TEST_F(RulesA, PoolDiskDriveIsOneOfItsSystemsHardDisks)
{
    AssocSession& s = session;
    const std::string P = world.P;
    const std::string corv = std::string(SYS) + P + "TP";
    const std::string farl = std::string(FSYS) + P + "UP";
    const Texts hard = {{"DiskType", "2"}, {"InterConnectType", "5"}};
    const Texts solid = {{"DiskType", "3"}, {"InterConnectType", "5"}};
    const Refs corvDisks = {s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK00", corv), hard),
                            s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK01", corv), hard),
                            s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK02", corv), hard)};
    s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK03", corv), solid);
    s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK04", std::string(SYS) + P + "OTHER"), hard);
    const Refs farlDisks = {
        s.add("farl_DiskDrive", dev("farl_DiskDrive", "DSK00", farl, "Farl_StorageSystem"), hard)};
    s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK05", std::string(SYS) + P + "DSP"), solid);
    const std::size_t registered = s.all(":Corv_DiskDrive%").size() + s.all(":farl_DiskDrive%").size();

    struct Case {
        const char* pool;
        std::string id;
        Refs among;  // empty: no drive
    };
    const std::vector<Case> cases = {
        {"Corv_VirtualProvisioningPool", corv + P + "TP00001", corvDisks},
        {"Corv_VirtualProvisioningPool", corv + P + "TP00002", corvDisks},
        {"Corv_VirtualProvisioningPool", corv + P + "TP00003", corvDisks},
        {"Farl_UnifiedStoragePool", farl + P + "7", farlDisks},
        {"Corv_DeviceStoragePool", std::string(SYS) + P + "DSP" + P + "1", {}},
        {"Corv_VirtualProvisioningPool", std::string(SYS) + P + "NONE" + P + "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const tapi::InstanceRef pool = s.make(c.pool, iid(c.id));
        const Refs first = s.associatorRefs(pool, "CIM_DiskDrive");
        const Refs second = s.associatorRefs(pool, "CIM_DiskDrive");
        if (c.among.empty()) {
            EXPECT_TRUE(first.empty()) << names(first).front();
            EXPECT_TRUE(second.empty());
            continue;
        }
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(first[0].get(), second[0].get());
        bool among = false;
        for (const tapi::InstanceRef& d : c.among)
            among = among || d.get() == first[0].get();
        EXPECT_TRUE(among) << first[0]->instanceName();
    }
    EXPECT_EQ(registered, s.all(":Corv_DiskDrive%").size() + s.all(":farl_DiskDrive%").size());
}

// A pool's views are its list; its volumes are those of the views, found
// through the session's own associators query, which comes back into the
// chain while nothing is held.
TEST_F(RulesA, PoolViewsAndVolumesThroughANestedQuery)
{
    xr::Load load;
    World& w = world;
    AssocSession& s = session;
    xr::Session& ses = s.session();
    const tapi::InstanceRef pool =
        s.add("Corv_VirtualProvisioningPool", iid(std::string(SYS) + w.P + "TP" + w.P + "1"));
    const tapi::InstanceRef stray =
        s.make("Corv_VirtualProvisioningPool", iid(std::string(SYS) + w.P + "TP" + w.P + "2"));
    const tapi::InstanceRef vv1 = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VV1"));
    const tapi::InstanceRef vv2 = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VV2"));
    const tapi::InstanceRef vv3 = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VV3"));
    s.list(pool->instanceName(), {vv1, tapi::InstanceRef(), vv2, vv3});
    s.list(stray->instanceName(), {vv1});
    ses.AddInstanceRefToJobVolRefMap(load, vv1->instanceName(), w.vol2->instanceName());
    ses.AddInstanceRefToJobVolRefMap(load, vv2->instanceName(), w.vol1->instanceName());

    EXPECT_EQ(s.associators(pool, "CIM_VolumeView"), names({vv1, vv2, vv3}));
    EXPECT_EQ(s.associators(pool, "CIM_StorageVolume"), names({w.vol2, w.vol1}));
    EXPECT_EQ(s.associators(pool, "VANTOR_StorageVolume"), names({w.vol2, w.vol1}));
    // The same with the outer query through the session too.
    EXPECT_EQ(s.sessionAssociators(pool, "CIM_StorageVolume"), names({w.vol2, w.vol1}));
    // A pool not registered under its name has neither.
    EXPECT_EQ(s.associators(stray, "CIM_VolumeView"), Names{});
    EXPECT_EQ(s.associators(stray, "CIM_StorageVolume"), Names{});
}

// Volumes: their device masking groups, their replica source and, with no
// result class, their job-related instances and their storage system.
TEST_F(RulesA, VolumeRules)
{
    xr::Load load;
    World& w = world;
    AssocSession& s = session;
    xr::Session& ses = s.session();
    const tapi::InstanceRef source = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0050"));
    const tapi::InstanceRef lone = s.make("Corv_StorageVolume", dev("Corv_StorageVolume", "0051"));
    const tapi::InstanceRef meta = s.add("Corv_StorageVolumeMeta", dev("Corv_StorageVolumeMeta", "0052"));
    const tapi::InstanceRef job = s.add("QX_ConcreteJob", iid("2001"));
    ses.AddInstanceRefToVoltoVolRefMap(load, w.vol3, source);
    ses.AddInstanceRefToJobVolRefMap(load, w.vol1->instanceName(), job->instanceName());
    ses.AddInstanceRefToJobVolRefMap(load, job->instanceName(), w.view1->instanceName());
    const tapi::InstanceRef system =
        ses.findInstance("root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORV000100",
                         tapi::PropertySet::EMPTY);
    ASSERT_TRUE(system);

    struct Case {
        const char* rule;
        tapi::InstanceRef source;
        const char* result;
        Refs want;
    };
    const std::vector<Case> cases = {
        // dgA lists vol3 and vol1, dgC vol2 and vol3.
        {"A14", w.vol1, "QX_DeviceMaskingGroup", {w.dgA}},
        {"A14 each group once", w.vol3, "QX_DeviceMaskingGroup", {w.dgA, w.dgC}},
        {"A14 in no group", source, "QX_DeviceMaskingGroup", {}},
        {"A15 paired", w.vol3, "CIM_StorageVolume", {source}},
        {"A15 unpaired: never itself", w.vol2, "CIM_StorageVolume", {}},
        {"A15 unpaired and unregistered", lone, "CIM_StorageExtent", {}},
        {"A15 not for a view", w.vol3, "CIM_VolumeView", {}},
        {"A15 not for a concrete pool", w.vol3, "VANTOR_ConcreteStoragePool", {}},
        // Without a result class, also the groups that hold it (A14).
        {"A16", w.vol1, "", {job, w.view1, system, w.dgA}},
        {"A16 nothing under the volume", w.vol2, "", {system, w.dgC}},
        {"A16, not A15, for a paired volume", w.vol3, "", {source, system, w.dgA, w.dgC}},
        // Not A16; the volume's system by its keys.
        {"A16 only the whole class name", meta, "", {system}},
        {"A14 only the whole class name", meta, "QX_DeviceMaskingGroup", {}},
    };
    for (const Case& c : cases)
        expectAnswer(c.source, c.result, c.want, c.rule);
}

// Storage systems: their volumes, statistics collections and
// remote-replication groups; a query for query-statistics collections is
// answered whatever the source.
TEST_F(RulesA, SystemRules)
{
    xr::Load load;
    World& w = world;
    AssocSession& s = session;
    xr::Session& ses = s.session();
    const tapi::InstanceRef system = s.make(
        "Corv_StorageSystem", {{"CreationClassName", "Corv_StorageSystem"}, {"Name", std::string("CORVANTA") + w.P + "000100"}});
    const std::string systemName = text(system, "Name");
    const tapi::InstanceRef mc = s.add("Corv_ManifestCollection", iid("MC1"));
    const tapi::InstanceRef qsc = s.add("CIM_QueryStatisticsCollection", iid("QSC1"));
    const tapi::InstanceRef bm1 = s.add("CIM_BlockStatisticsManifest", iid("BM1"));
    const tapi::InstanceRef bm2 = s.add("CIM_BlockStatisticsManifest", iid("BM2"));
    const tapi::InstanceRef rgA = s.make("QX_ReplicationGroup", iid("000100-RG-A"));
    const tapi::InstanceRef rgB = s.make("QX_ReplicationGroup", iid("000999-RG-B"));
    const tapi::InstanceRef rgC = s.make("QX_ReplicationGroup", iid("000100-RG-C"));
    ses.AddInstanceRefToInstIDMap(load, "root/vantor:X2+Corv_StorageSystem-QX_ReplicationGroup", rgC);
    ses.AddInstanceRefToInstIDMap(load, "root/vantor:X1+Corv_StorageSystem-QX_ReplicationGroup", rgA);
    ses.AddInstanceRefToInstIDMap(load, "root/vantor:X3+Corv_StorageSystem-QX_ReplicationGroup", rgB);
    ses.AddInstanceRefToInstIDMap(load, "X0+Corv_StorageSystem-QX_ReplicationGroup", rgA);
    s.list(systemName, {w.vol1, tapi::InstanceRef(), w.dgA, w.vol2});
    s.list(systemName + "+Collection", {mc});
    s.list("CCS+Collection", {qsc});
    s.list("MC1+Manifest", {bm2, bm1});

    struct Case {
        const char* rule;
        tapi::InstanceRef source;
        const char* result;
        Refs want;
    };
    const std::vector<Case> cases = {
        {"A17 only volumes", system, "CIM_StorageVolume", {w.vol1, w.vol2}},
        // The rule answers any result class that names volumes; the class
        // narrows its answer.
        {"A17 any result with Volume", system, "CIM_VolumeView", {}},
        {"A18", system, "CIM_BlockStatisticsManifestCollection", {mc}},
        {"A18 any source", w.ccs, "CIM_QueryStatisticsCollection", {qsc}},
        {"A18 guard", w.ccs, "CIM_BlockStatisticsManifestCollection", {}},
        {"A19", mc, "CIM_BlockStatisticsManifest", {bm2, bm1}},
        {"A39 in key order, by the system's serial", system, "QX_ReplicationGroup", {rgA, rgC}},
    };
    for (const Case& c : cases)
        expectAnswer(c.source, c.result, c.want, c.rule);
}

// The replication service's capabilities get the system's name as
// ElementName, and it stays on the registered instance.
TEST_F(RulesA, ReplicationServiceCapabilities)
{
    AssocSession& s = session;
    const tapi::InstanceRef service =
        s.make("Corv_ReplicationService", svc("Corv_ReplicationService", "RS"));
    const tapi::InstanceRef orphan =
        s.make("Corv_ReplicationService", svc("Corv_ReplicationService", "RS", "CORV000777"));
    const tapi::InstanceRef caps = s.add("Corv_ReplicationServiceCapabilities", iid(SYS));
    EXPECT_EQ(s.associators(service, "CIM_ReplicationServiceCapabilities"), names({caps}));
    EXPECT_EQ(text(caps, "ElementName"), SYS);
    EXPECT_EQ(s.associators(orphan, "CIM_ReplicationServiceCapabilities"), Names{});
}

// Initiator groups and hardware IDs.
TEST_F(RulesA, InitiatorGroupsAndHardwareIds)
{
    World& w = world;
    AssocSession& s = session;
    const tapi::InstanceRef parent = s.add("Corv_InitiatorMaskingGroup", iid("IGP"));
    const tapi::InstanceRef single = s.add("Corv_InitiatorMaskingGroup", iid("IGS"));
    s.list("IGP-Igroup", {w.igKid, w.dgA, tapi::InstanceRef(), w.igB});
    s.list("IGP-pgroup", {w.igA});
    s.list("IGS-pgroup", {w.igA, w.tg1});
    // hw1 is listed under igA; igA's views (by the first two pieces of its
    // InstanceID) hold igA and igB, both listing hw1 among their IDs.
    s.list("HW1-wwnToGroup", {w.igA});
    s.list(std::string(SYS) + w.P + "IG-view", {w.view1});

    EXPECT_EQ(s.associators(parent, "QX_InitiatorMaskingGroup"), names({w.igKid, w.igB})) << "A21";
    EXPECT_EQ(s.associators(single, "Corv_InitiatorMaskingGroup"), names({w.igA})) << "A21 pgroup";
    // igA comes from hw1's own list and again from the view: one group.
    EXPECT_EQ(s.associators(w.hw1, "QX_InitiatorMaskingGroup"), names({w.igA, w.igB}))
        << "A23";
    // A second view holding the same groups adds none of them again.
    s.list(std::string(SYS) + w.P + "IG-view", {w.view1, w.view1});
    EXPECT_EQ(s.associators(w.hw1, "QX_InitiatorMaskingGroup"), names({w.igA, w.igB}))
        << "A23 over two views";
    EXPECT_EQ(s.associators(w.hw2, "QX_InitiatorMaskingGroup"), Names{}) << "A23 in no group";
}

// A tier policy rule's device masking groups: the groups of the system's
// views whose policies it names, or their children whose policies it
// names, once per policy.
TEST_F(RulesA, TierPolicyGroups)
{
    World& w = world;
    AssocSession& s = session;
    const tapi::InstanceRef rule = s.make("Corv_TierPolicyRule", {{"CreationClassName", "Corv_TierPolicyRule"},
                                                                   {"PolicyRuleName", "GOLD-RULE"},
                                                                   {"SystemCreationClassName", "Corv_StorageSystem"},
                                                                   {"SystemName", SYS}});
    // view1: dgA names GOLD (once); view2: dgOther is of another system,
    // dgC has no policy of its own, its child dgKid GOLD and RULE.
    EXPECT_EQ(s.associators(rule, "QX_DeviceMaskingGroup"), names({w.dgA, w.dgKid}));
    EXPECT_EQ(s.associators(rule, "CIM_StorageVolume"), Names{});
}

// A Corvanta view with no result class collects its target ports,
// volumes, target groups, hardware IDs, initiator and device groups, and
// the device groups end the query; each result class alone gets its part.
TEST_F(RulesA, CorvantaViewCollectsInChainOrder)
{
    World& w = world;
    AssocSession& s = session;
    const Refs all = {w.pe1, w.vol1, w.vol2, w.tg1, w.hw1, w.hw2, w.igA, w.igB, w.dgA};
    EXPECT_EQ(s.associators(w.view1, ""), names(all));
    EXPECT_EQ(text(w.dgA, "ElementName"), "A");

    struct Case {
        const char* rule;
        const char* result;
        Refs want;
    };
    const std::vector<Case> cases = {
        {"A28", "CIM_ProtocolEndpoint", {w.pe1}},
        {"A30", "CIM_StorageVolume", {w.vol1, w.vol2}},
        {"A31", "QX_TargetMaskingGroup", {w.tg1}},
        {"A33", "QX_StorageHardwareID", {w.hw1, w.hw2}},
        {"A35", "QX_InitiatorMaskingGroup", {w.igA, w.igB}},
        {"A36", "QX_DeviceMaskingGroup", {w.dgA}},
    };
    for (const Case& c : cases)
        expectAnswer(w.view1, c.result, c.want, c.rule);

    // view2's groups: dgOther (no children) and dgC, whose child holds
    // vol2; a group that is no device group is passed over.
    s.list("V2-group", {w.dgOther, w.igA, w.dgC});
    s.list("V2-volume", {w.vol3});
    EXPECT_EQ(s.associators(w.view2, "CIM_StorageVolume"), names({w.vol3, w.vol2}));
    EXPECT_EQ(s.associators(w.view2, "QX_DeviceMaskingGroup"), names({w.dgOther, w.dgC}));
    // A device masking group as source: its own volumes, then its
    // children's.
    EXPECT_EQ(s.associators(w.dgA, "CIM_StorageVolume"), names({w.vol3, w.vol1, w.vol2}));
}

// A Farlight view: its hardware IDs with the StorageID in upper case (the
// chain goes on), and with no result class its ports and volumes, the
// volumes ending the query.
TEST_F(RulesA, FarlightViewAndPrivileges)
{
    xr::Load load;
    AssocSession& s = session;
    const tapi::InstanceRef view = s.add("Farl_LunMaskingSCSIProtocolController",
                                         dev("Farl_LunMaskingSCSIProtocolController", "FV1", FSYS, "Farl_StorageSystem"));
    const tapi::InstanceRef hw = s.add("QX_StorageHardwareID", iid("FHW1"), {{"StorageID", "iqn.1994-05.com.example:h1"}});
    const tapi::InstanceRef port = s.add("Corv_FCSCSIProtocolEndpoint", svc("Corv_FCSCSIProtocolEndpoint", "FP1", FSYS));
    const tapi::InstanceRef volume = s.add("Farl_StorageVolume", dev("Farl_StorageVolume", "F001", FSYS, "Farl_StorageSystem"));
    const tapi::InstanceRef group = s.add("Corv_DeviceMaskingGroup", iid("FDG"));
    s.list("FV1-initiators", {hw, tapi::InstanceRef()});
    s.list("FV1-twwn", {port});
    s.list("FV1-volume", {volume});
    s.list("FV1-group", {group});
    s.list("FDG-volume", {volume});

    EXPECT_EQ(s.associators(view, "QX_StorageHardwareID"), names({hw})) << "A29";
    EXPECT_EQ(text(hw, "StorageID"), "IQN.1994-05.COM.EXAMPLE:H1");
    EXPECT_EQ(s.associators(view, ""), names({port, volume, hw})) << "A28, A30, A29";
    EXPECT_EQ(s.associators(view, "CIM_StorageVolume"), names({volume})) << "A30";

    const tapi::InstanceRef service = s.make("Farl_PrivilegeManagementService",
                                             svc("Farl_PrivilegeManagementService", "FPMS", FSYS));
    const tapi::InstanceRef p1 = s.add("Farl_Privilege", iid("FP-1"));
    const tapi::InstanceRef p2 = s.add("Farl_Privilege", iid("FP-2"));
    s.list(std::string(FSYS) + "-farlPrivs", {p2, p1});
    s.session().AddInstanceRefToJobVolRefMap(load, hw->instanceName(), p1->instanceName());
    EXPECT_EQ(s.associators(service, "Farl_Privilege"), names({p2, p1})) << "A41";
    EXPECT_EQ(s.associators(hw, "Farl_Privilege"), names({p1})) << "A40";
    EXPECT_EQ(s.associators(world.hw2, "Farl_Privilege"), Names{}) << "A40 nothing under it";
}

// A profile's software identity is the simulator's own, wherever it is.
TEST_F(RulesA, ProfileSoftwareIdentity)
{
    AssocSession& s = session;
    const tapi::InstanceRef profile = s.make("QUMO_RegisteredProfile", iid("SNIA:Array"));
    EXPECT_EQ(s.associators(profile, "CIM_SoftwareIdentity"), Names{});
    const tapi::InstanceRef identity = s.add("QX_SoftwareIdentity", iid("Simulator+Provider"));
    EXPECT_EQ(s.associators(profile, "CIM_SoftwareIdentity"), names({identity}));
}

// A rule that fails on a missing property ends there; what it handed over
// stays, and the query goes on after the chain.
TEST_F(RulesA, AFailingRuleKeepsWhatItHandedOver)
{
    World& w = world;
    AssocSession& s = session;
    const tapi::InstanceRef job = s.add("QX_ConcreteJob", iid("3001"));
    EXPECT_EQ(s.associators(job, "CIM_StorageVolume"), Names{}) << "A6 without ErrorDescription";
    // A14 meets an entry without DeviceID in the second group's list.
    const tapi::InstanceRef bad = s.add("Corv_DeviceMaskingGroup", iid("BAD"));
    s.list(std::string(SYS) + "-groups", {w.dgA, bad, w.dgC});
    s.list("BAD-volume", {w.hw1});
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    EXPECT_EQ(s.associators(w.vol3, "QX_DeviceMaskingGroup"), names({w.dgA}));
    const std::string written = log.fresh();
    EXPECT_EQ(tirsatest::LogCapture::select(written, "ERROR : "),
              Names{"ERROR : associators Corv_StorageVolume result QX_DeviceMaskingGroup "
                    "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND Property \"DeviceID\" not found. @"})
        << written;
}

// The same answers as a client gets them, through the session.
TEST_F(RulesA, ThroughTheSession)
{
    World& w = world;
    AssocSession& s = session;
    EXPECT_EQ(s.sessionAssociators(w.ccs, "Corv_LunMaskingView"), names({w.view1, w.view2}));
    EXPECT_EQ(s.sessionAssociators(w.view1, "QX_DeviceMaskingGroup"), names({w.dgA}));
}

// The mode and separator are process-wide: put the "80" mode back for the
// tests that follow.
class RulesAPlus : public ::testing::Test {
protected:
    void TearDown() override
    {
        AssocSession restore("80", "AssocTestRestore", true, {{"ADD_V2_CORV", "yes"}});
    }
};

// Outside the "80" mode the separator is "+", and the rules that cut or
// build names follow it.
TEST_F(RulesAPlus, SeparatorFollowsTheMode)
{
    AssocSession s("70", "AssocTestPlus");
    ASSERT_EQ(xr::Session::sharedText(xr::Session::PLUS), "+");
    const tapi::InstanceRef pool = s.make("Corv_VirtualProvisioningPool", iid("CORV000100+TP+TP00001"));
    const tapi::InstanceRef disk =
        s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK00", "CORV000100+TP"), {{"DiskType", "2"}});
    EXPECT_EQ(s.associators(pool, "CIM_DiskDrive"), names({disk}));

    const tapi::InstanceRef view = s.add("Corv_LunMaskingView", dev("Corv_LunMaskingView", "V9"));
    const tapi::InstanceRef group = s.add("Corv_DeviceMaskingGroup", iid("CORV000100+DG+SG9+X"));
    s.list("V9-group", {group});
    EXPECT_EQ(s.associators(view, "QX_DeviceMaskingGroup"), names({group}));
    EXPECT_EQ(text(group, "ElementName"), "X");

    const tapi::InstanceRef farlVolume =
        s.add("Farl_StorageVolume", dev("Farl_StorageVolume", "F002", FSYS, "Farl_StorageSystem"));
    const tapi::InstanceRef farlSystem = s.session().findInstance(
        "root/vantor:Farl_StorageSystem%CreationClassName=Farl_StorageSystem%Name=Farlight0200",
        tapi::PropertySet::EMPTY);
    ASSERT_TRUE(farlSystem);
    EXPECT_EQ(s.associators(farlVolume, ""), names({farlSystem})) << "A16 Farlight";
}

// Where a rule ends the query, an association record of the data files
// that joins the source to another instance of the result class is not
// followed; where the chain goes on, that instance comes after the rule's
// answer; where the rule's test fails, it is the whole answer.
TEST_F(RulesA, EndOrContinue)
{
    World& w = world;
    AssocSession& s = session;
    xr::Session& ses = s.session();
    int records = 0;
    auto link = [&](const tapi::InstanceRef& source, const tapi::InstanceRef& other) {
        xr::Load load;
        xr::XMLInstance record;
        record.SetLeafClass("CIM_AllocatedFromStoragePoolView");
        record.SetInstanceName("record" + std::to_string(++records));
        record.AddProperty("Antecedent", "REFERENCE", "TRUE", source->instanceName());
        record.AddProperty("Dependent", "REFERENCE", "TRUE", other->instanceName());
        ses.pushToAssociationMap(load, source.get(), record);
    };
    const tapi::InstanceRef view3 = s.add("Corv_LunMaskingView", dev("Corv_LunMaskingView", "V3"));
    const tapi::InstanceRef tg2 = s.add("Corv_TargetMaskingGroup", iid("TG2"));
    const tapi::InstanceRef hw3 = s.add("QX_StorageHardwareID", iid("HW3"), {{"StorageID", "x"}});
    const tapi::InstanceRef vol9 = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0009"));
    const tapi::InstanceRef farlView = s.add("Farl_LunMaskingSCSIProtocolController",
                                             dev("Farl_LunMaskingSCSIProtocolController", "FV2", FSYS, "Farl_StorageSystem"));
    const tapi::InstanceRef farlHw = s.add("QX_StorageHardwareID", iid("FHW2"), {{"StorageID", "abc"}});
    const tapi::InstanceRef farlVol = s.add("Farl_StorageVolume", dev("Farl_StorageVolume", "F009", FSYS, "Farl_StorageSystem"));
    const tapi::InstanceRef service = s.make("Farl_PrivilegeManagementService",
                                             svc("Farl_PrivilegeManagementService", "FPMS", FSYS));
    const tapi::InstanceRef p1 = s.add("Farl_Privilege", iid("FP-1"));
    const tapi::InstanceRef p2 = s.add("Farl_Privilege", iid("FP-2"));
    s.list("FV2-initiators", {farlHw});
    s.list("FV2-volume", {farlVol});
    s.list(std::string(FSYS) + "-farlPrivs", {p1});
    s.list(World::id(w.igA) + "-groupToView", {w.view2});

    link(w.ccs, view3);
    link(w.view1, w.pe2);
    link(w.view1, tg2);
    link(w.view1, hw3);
    link(w.view1, vol9);
    link(w.view1, w.igKid);
    link(w.view1, w.dgC);
    link(w.igA, view3);
    link(farlView, w.hw2);
    link(farlView, vol9);
    link(service, p2);

    struct Case {
        const char* rule;
        tapi::InstanceRef source;
        const char* result;
        Refs want;
    };
    const std::vector<Case> cases = {
        // A rule that ends the chain still lets the records answer.
        {"A1 ends", w.ccs, "Corv_LunMaskingView", {w.view1, w.view2, view3}},
        {"A1 through a base class", w.ccs, "CIM_SCSIProtocolController", {w.view1, w.view2, view3}},
        {"A28 goes on", w.view1, "CIM_ProtocolEndpoint", {w.pe1, w.pe2}},
        {"A29 goes on", farlView, "QX_StorageHardwareID", {farlHw, w.hw2}},
        {"A30 goes on", w.view1, "VANTOR_StorageVolume", {w.vol1, w.vol2, vol9}},
        {"A30 ends for Farlight", farlView, "VANTOR_StorageVolume", {farlVol, vol9}},
        {"A31 goes on", w.view1, "QX_TargetMaskingGroup", {w.tg1, tg2}},
        {"A33 goes on", w.view1, "QX_StorageHardwareID", {w.hw1, w.hw2, hw3}},
        {"A34 goes on", w.igA, "Corv_LunMaskingView", {w.view2, view3}},
        {"A35 goes on", w.view1, "QX_InitiatorMaskingGroup", {w.igA, w.igB, w.igKid}},
        {"A36 ends", w.view1, "QX_DeviceMaskingGroup", {w.dgA, w.dgC}},
        {"A41 ends", service, "Farl_Privilege", {p1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.associators(c.source, c.result), names(c.want)) << c.rule;

    // A9 goes on: the system's drive, then the recorded one.
    const tapi::InstanceRef pool = s.add("Corv_DeviceStoragePool", iid(std::string(SYS) + w.P + "DSP" + w.P + "9"));
    const tapi::InstanceRef disk = s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DSK00", std::string(SYS) + w.P + "DSP"),
                                         {{"DiskType", "2"}});
    const tapi::InstanceRef drive = s.add("Corv_DiskDrive", dev("Corv_DiskDrive", "DD9"));
    link(pool, drive);
    EXPECT_EQ(s.associators(pool, "CIM_DiskDrive"), names({disk, drive}));
    // A11 ends; the record answers.
    const tapi::InstanceRef view = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VV9"));
    link(pool, view);
    EXPECT_EQ(s.associators(pool, "Corv_VolumeView"), Names{view->instanceName()});
}

// split at a separator, by mode.
TEST(ModelHelpers, SplitModes)
{
    using xr::api::XMLDataApi;
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> byMode;  // modes 0 to 5
    };
    const std::vector<Case> cases = {
        {"a+b+c+d", "+", {"a+b", "b", "d", "c", "c+d", ""}},
        {"a+b+c", "+", {"a+b", "b", "c", "c", "c", ""}},
        {"a+b", "+", {"a+b", "b", "", "", "", ""}},
        {"abc", "+", {"", "", "", "", "", ""}},
        {"", "+", {"", "", "", "", "", ""}},
        {"a++c", "+", {"a+", "", "c", "c", "c", ""}},
        {"+b+", "+", {"+b", "b", "", "", "", ""}},
        {"S-+-TP-+-P1-+-X-+-Y", "-+-", {"S-+-TP", "TP", "X", "P1", "P1-+-X-+-Y", ""}},
        {"a-+-b+c", "-+-", {"a-+-b+c", "b+c", "", "", "", ""}},
    };
    for (const Case& c : cases)
        for (uint8_t mode = 0; mode < c.byMode.size(); ++mode)
            EXPECT_EQ(XMLDataApi::split(c.text, c.separator, mode), c.byMode[mode])
                << c.text << " mode " << int(mode);
    EXPECT_EQ(XMLDataApi::split("a+b+c+d", "+", 200), "");
}

// Questions put to instance records, and the key texts built from them.
TEST(ModelHelpers, RecordHelpers)
{
    using xr::api::XMLDataApi;
    AssocSession s;
    xr::XMLInstance plain;
    plain.AddProperty("InstanceID", "string", "TRUE", "G1");
    plain.AddProperty("Other", "REF CIM_ManagedElement", "FALSE", "x");
    plain.AddProperty("ElementName", "string", "true", "g");
    EXPECT_FALSE(XMLDataApi::IsXMLInstanceAnAssociation(plain));
    EXPECT_FALSE(XMLDataApi::IsXMLInstanceAnAssociation(xr::XMLInstance()));
    xr::XMLInstance link;
    link.AddProperty("Antecedent", "string", "TRUE", "a");
    link.AddProperty("Dependent", "REFERENCE", "TRUE", "b");
    EXPECT_TRUE(XMLDataApi::IsXMLInstanceAnAssociation(link));

    auto propNames = [](const std::vector<xr::XMLProperty>& props) {
        Names out;
        for (const xr::XMLProperty& p : props)
            out.push_back(p.GetName());
        return out;
    };
    EXPECT_EQ(propNames(XMLDataApi::getProperties(plain, false)),
              (Names{"InstanceID", "Other", "ElementName"}));
    EXPECT_EQ(propNames(XMLDataApi::getProperties(plain, true)), Names{"InstanceID"});

    // The key texts follow the session's separator.
    const std::string P = xr::Session::sharedText(xr::Session::PLUS);
    const tapi::ClassDef& device = s.cls("Corv_StorageVolume");
    xr::XMLInstance volume;
    volume.AddProperty("CreationClassName", "string", "TRUE", "Corv_StorageVolume");
    volume.AddProperty("DeviceID", "string", "TRUE", "0001");
    volume.AddProperty("ElementName", "string", "FALSE", "v");
    volume.AddProperty("SystemCreationClassName", "string", "TRUE", "Corv_StorageSystem");
    volume.AddProperty("SystemName", "string", "TRUE", "S1");
    const std::vector<xr::XMLProperty>& props = volume.GetXMLPropertyVector();
    EXPECT_EQ(XMLDataApi::makeXMLPropsInstanceId(device, props),
              "Corv_StorageVolume" + P + "CreationClassName=Corv_StorageVolume" + P + "DeviceID=0001" + P +
                  "SystemCreationClassName=Corv_StorageSystem" + P + "SystemName=S1");
    const XMLDataApi::PropertyTextMap map = {{"SystemName", "S1"},
                                             {"DeviceID", "0001"},
                                             {"ElementName", "v"},
                                             {"Unknown", "u"},
                                             {"CreationClassName", "Corv_StorageVolume"},
                                             {"SystemCreationClassName", "Corv_StorageSystem"}};
    EXPECT_EQ(XMLDataApi::makePropMapInstanceId(device, map),
              XMLDataApi::makeXMLPropsInstanceId(device, props));
    EXPECT_TRUE(XMLDataApi::KeyPropertiesMatch(device, map, props));
    // The record's order counts: out of name order the texts differ.
    xr::XMLInstance reordered;
    reordered.AddProperty("SystemName", "string", "TRUE", "S1");
    reordered.AddProperty("CreationClassName", "string", "TRUE", "Corv_StorageVolume");
    reordered.AddProperty("DeviceID", "string", "TRUE", "0001");
    reordered.AddProperty("SystemCreationClassName", "string", "TRUE", "Corv_StorageSystem");
    EXPECT_FALSE(XMLDataApi::KeyPropertiesMatch(device, map, reordered.GetXMLPropertyVector()));
    // A record that marks a non-key as key.
    xr::XMLInstance extra = volume;
    extra.AddProperty("Caption", "string", "TRUE", "c");
    EXPECT_FALSE(XMLDataApi::KeyPropertiesMatch(device, map, extra.GetXMLPropertyVector()));
}

// Whether a reference property of a record points at the source, and the
// registration of a built instance with its family's visibility.
TEST(ModelHelpers, ReferenceMatchAndRegistration)
{
    using xr::api::XMLDataApi;
    AssocSession s;
    const tapi::InstanceRef volume = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0001"));
    const tapi::InstanceRef twin = s.make("Corv_StorageVolume", dev("Corv_StorageVolume", "0001"));
    const tapi::InstanceRef other = s.add("Corv_StorageVolume", dev("Corv_StorageVolume", "0002"));
    xr::XMLProperty ref;
    ref.SetName("Dependent");
    ref.SetType("REFERENCE");
    ref.SetIsKey("TRUE");
    ref.SetValue(volume->instanceName());
    EXPECT_TRUE(XMLDataApi::doesXMLPropMatchSource(ref, s.sessionRef(), volume, ""));
    EXPECT_TRUE(XMLDataApi::doesXMLPropMatchSource(ref, s.sessionRef(), twin, "")) << "equal keys";
    EXPECT_TRUE(XMLDataApi::doesXMLPropMatchSource(ref, s.sessionRef(), volume, "Dependent"));
    EXPECT_FALSE(XMLDataApi::doesXMLPropMatchSource(ref, s.sessionRef(), volume, "Antecedent"));
    EXPECT_FALSE(XMLDataApi::doesXMLPropMatchSource(ref, s.sessionRef(), other, ""));
    ref.SetValue("root/vantor:Corv_StorageVolume%DeviceID=none");
    EXPECT_FALSE(XMLDataApi::doesXMLPropMatchSource(ref, s.sessionRef(), volume, ""));

    xr::Session& ses = s.session();
    tirsatest::LogCapture log;
    const tapi::InstanceRef corv = s.make("Corv_StorageVolume", dev("Corv_StorageVolume", "0100"));
    XMLDataApi::AddInstRefToMaps(s.sessionRef(), corv, "record-corv");
    EXPECT_EQ(ses.GetInstanceRefFromInstIDMap("record-corv").get(), corv.get());
    EXPECT_EQ(ses.GetInstanceRefFromKeyPropsMap(tapi::InstanceName::encode(corv)).get(), corv.get());
    // In the "80" mode a Farlight element is not registered.
    const tapi::InstanceRef farl =
        s.make("Farl_StorageVolume", dev("Farl_StorageVolume", "0200", FSYS, "Farl_StorageSystem"));
    const std::string farlId = "root/vantor:Farl_StorageVolume%DeviceID=0200";
    log.fresh();
    XMLDataApi::AddInstRefToMaps(s.sessionRef(), farl, farlId);
    EXPECT_EQ(tirsatest::LogCapture::select(log.fresh(), "DEBUG : SKIP "),
              Names{"DEBUG : SKIP add to map " + farlId});
    EXPECT_FALSE(ses.GetInstanceRefFromInstIDMap(farlId));
    EXPECT_FALSE(ses.GetInstanceRefFromKeyPropsMap(tapi::InstanceName::encode(farl)));
}

// Without second-generation Corvanta support a Corvanta element is not
// registered; outside the "80" mode a Farlight one is.
TEST_F(RulesAPlus, RegistrationOutsideTheDefaultMode)
{
    using xr::api::XMLDataApi;
    AssocSession s("70", "AssocTestNoV2", true, {{"ADD_V2_CORV", "no"}});
    xr::Session& ses = s.session();
    const tapi::InstanceRef farl =
        s.make("Farl_StorageVolume", dev("Farl_StorageVolume", "0200", FSYS, "Farl_StorageSystem"));
    XMLDataApi::AddInstRefToMaps(s.sessionRef(), farl, "Farl_record");
    EXPECT_EQ(ses.GetInstanceRefFromInstIDMap("Farl_record").get(), farl.get());
    EXPECT_EQ(ses.GetInstanceRefFromKeyPropsMap(tapi::InstanceName::encode(farl)).get(), farl.get());
    const tapi::InstanceRef corv = s.make("Corv_StorageVolume", dev("Corv_StorageVolume", "0100"));
    XMLDataApi::AddInstRefToMaps(s.sessionRef(), corv, "Corv_record");
    EXPECT_FALSE(ses.GetInstanceRefFromInstIDMap("Corv_record"));
    EXPECT_FALSE(ses.GetInstanceRefFromKeyPropsMap(tapi::InstanceName::encode(corv)));
}

// A null source has no associators; a source of a profile class is not
// logged.
TEST_F(RulesA, NullSourceAndTheEntryLine)
{
    tapi::meta::InstanceVectorCollector found;
    xr::api::XMLDataApi::getAssociators(session.sessionRef(), found, tapi::ConstInstanceRef(),
                                        tapi::Association::classDef(), tapi::Instance::classDef(),
                                        "", "", tapi::PropertySet::EMPTY);
    EXPECT_TRUE(found.getVector().empty());

    tirsatest::LogCapture log;
    session.associators(world.ccs, "Corv_LunMaskingView");
    const tapi::InstanceRef profile = session.make("QUMO_RegisteredProfile", iid("P"));
    session.associators(profile, "CIM_SoftwareIdentity");
    EXPECT_EQ(tirsatest::LogCapture::select(log.fresh(), "DEBUG : associators of "),
              Names{"DEBUG : associators of Corv_ControllerConfigurationService result Corv_LunMaskingView"});
}

// Queries at once on one session, the nested pool query among them, each
// get their whole answer.
TEST_F(RulesA, ConcurrentQueriesGetWholeAnswers)
{
    xr::Load load;
    World& w = world;
    AssocSession& s = session;
    const tapi::InstanceRef pool =
        s.add("Corv_VirtualProvisioningPool", iid(std::string(SYS) + w.P + "TP" + w.P + "C"));
    const tapi::InstanceRef vv = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VVC"));
    s.list(pool->instanceName(), {vv});
    s.session().AddInstanceRefToJobVolRefMap(load, vv->instanceName(), w.vol3->instanceName());
    struct Query {
        tapi::InstanceRef source;
        const char* result;
        Names want;
    };
    const std::vector<Query> queries = {
        {w.ccs, "Corv_LunMaskingView", names({w.view1, w.view2})},
        {w.vol3, "QX_DeviceMaskingGroup", names({w.dgA, w.dgC})},
        {w.view1, "CIM_StorageVolume", names({w.vol1, w.vol2})},
        {pool, "CIM_StorageVolume", names({w.vol3})},
    };
    std::atomic<int> wrong(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const Query& q = queries[(t + i) % queries.size()];
                if (s.associators(q.source, q.result) != q.want)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A pool's volumes: those its association records name, then those of its
// views (listed under its name), each view's volume by the job-to-volume
// map; a view without its keys is passed over, and nothing is an error.
TEST_F(RulesA, APoolsVolumesAreItsRecordsAndItsViewsVolumes)
{
    xr::Load load;
    World& w = world;
    AssocSession& s = session;
    xr::Session& ses = s.session();
    const tapi::InstanceRef pool =
        s.add("Corv_VirtualProvisioningPool", iid(std::string(SYS) + w.P + "TP" + w.P + "G"));
    const tapi::InstanceRef vv1 = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VVG1"));
    const tapi::InstanceRef vv2 = s.add("Corv_VolumeView", dev("Corv_VolumeView", "VVG2"));
    // A view without its other keys has no name.
    const tapi::InstanceRef nameless = s.make("Corv_VolumeView", {{"DeviceID", "VVG3"}});
    s.list(pool->instanceName(), {vv1, nameless, vv2});
    ses.AddInstanceRefToJobVolRefMap(load, vv1->instanceName(), w.vol2->instanceName());
    ses.AddInstanceRefToJobVolRefMap(load, vv2->instanceName(), w.vol1->instanceName());
    xr::XMLInstance record;
    record.SetLeafClass("CIM_AllocatedFromStoragePool");
    record.SetInstanceName("record-g");
    record.AddProperty("Antecedent", "REFERENCE", "TRUE", pool->instanceName());
    record.AddProperty("Dependent", "REFERENCE", "TRUE", w.vol3->instanceName());
    ses.pushToAssociationMap(load, pool.get(), record);

    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    const Names all = names({w.vol3, w.vol2, w.vol1});
    EXPECT_EQ(s.associators(pool, "VANTOR_StorageVolume", "CIM_Dependency"), all);
    EXPECT_EQ(s.associators(pool, "VANTOR_StorageVolume", "CIM_AllocatedFromStoragePool"), all);
    EXPECT_EQ(s.associators(pool, "VANTOR_StorageVolume"), all);
    EXPECT_EQ(s.associators(pool, "CIM_StorageVolume", "CIM_MemberOfCollection"), Names{});
    EXPECT_EQ(tirsatest::LogCapture::select(log.fresh(), "ERROR : "), Names{});
}

// The other guarded rules over a source without its keys (no name text, no
// key property): A11 and A12 end the query in their own handler with their
// own line; A40 and A41 let the chain go on. A source without a name has
// no associations.
TEST_F(RulesA, GuardedRulesHandlers)
{
    AssocSession& s = session;
    // A property the class defines but the instance lacks.
    const std::string cause =
        "C:ERROR_CLASS_RESOURCE_UNAVAILABLE F:ERROR_FAMILY_NO_SUCH_PROPERTY Property \"";
    struct Case {
        const char* rule;
        const char* sourceClass;
        const char* result;
        Names errors;  // first line of each ERROR record
        bool reachesCaller;
    };
    const std::vector<Case> cases = {
        {"A11", "Corv_VirtualProvisioningPool", "CIM_VolumeView", {}, false},
        {"A12", "QX_ConcreteJob", "QX_ReplicationGroup", {}, false},
        // The system's other rules fail for want of its keys.
        {"A17", "Corv_StorageSystem", "CIM_StorageVolume",
         {"ERROR : associators CIM_StoragePool Corv_StorageSystem result CIM_StoragePool" + cause +
              "ElementName\" not found. @",
          "ERROR : associators VANTOR_StorageProcessorSystem Corv_StorageSystem result "
          "VANTOR_StorageProcessorSystem" + cause + "Name\" not found. @",
          "ERROR : associators Corv_StorageSystem result QX_ReplicationGroup " + cause +
              "Name\" not found. @",
          "ERROR : associators Corv_StorageSystem result CIM_ConnectivityCollection " + cause +
              "Name\" not found. @"},
         false},
        {"A40", "QX_StorageHardwareID", "Farl_Privilege", {}, false},
        {"A41", "Farl_PrivilegeManagementService", "Farl_Privilege",
         {"ERROR : associators Farl_PrivilegeManagementService result Farl_Privilege " + cause +
              "SystemName\" not found. @"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const tapi::InstanceRef nameless = s.make(c.sourceClass, Texts());
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
        Names answer;
        bool reached = false;
        try {
            answer = s.associators(nameless, c.result);
        } catch (const tapi::Exception&) {
            reached = true;
        }
        EXPECT_EQ(reached, c.reachesCaller);
        EXPECT_EQ(answer, Names{});
        // Every rule that fails for the source logs its line; the rule of
        // the case is among them.
        const Names lines = tirsatest::LogCapture::select(log.fresh(), "ERROR : ");
        if (c.errors == Names{"-"}) {
            EXPECT_EQ(lines, Names{});
        } else if (!c.errors.empty()) {
            for (const std::string& e : c.errors)
                EXPECT_EQ(1, std::count(lines.begin(), lines.end(), e)) << e;
        } else {
            // The name text's failure: a line with the rule's label.
            const std::string label = std::string(c.rule) == "A12"
                                          ? "ERROR : associators QX_ReplicationGroup QX_ConcreteJob result "
                                          : std::string("ERROR : associators ") + c.sourceClass + " result ";
            EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                          return line.rfind(label + c.result + " C:", 0) == 0;
                      }))
                << label;
        }
    }
}

// The trace of what is handed over changes nothing: a listed instance
// without a name text is handed over with DEBUG records on as with them off.
TEST_F(RulesA, TracingDoesNotChangeTheAnswer)
{
    World& w = world;
    AssocSession& s = session;
    const tapi::InstanceRef nameless = s.make("Corv_LunMaskingView", {{"DeviceID", "V0"}});
    s.list(std::string(SYS) + "-view", {w.view1, nameless});
    const std::vector<const tapi::Instance*> want = {w.view1.get(), nameless.get()};
    for (const auto severity : {com::vantor::pelk::bexl::log::Severity_ERROR,
                                com::vantor::pelk::bexl::log::Severity_DEBUG}) {
        tirsatest::LogCapture log(severity);
        std::vector<const tapi::Instance*> got;
        for (const tapi::InstanceRef& x : s.associatorRefs(w.ccs, "Corv_LunMaskingView"))
            got.push_back(x.get());
        EXPECT_EQ(got, want) << "severity " << severity;
        EXPECT_EQ(tirsatest::LogCapture::select(log.fresh(), "ERROR : "), Names{});
    }
}


// ------------------------------------------------------------ the scan of the records

// The association records recorded for the source answer their other ends
// through the association class or a subclass, in the role asked, whatever
// the result class names its own instances and those below it. The far
// ends here are of a class below a nameless one; the records are recorded
// as the set-up records those of the data.
TEST_F(RulesA, RecordsOfTheSourceAnswerTheirOtherEnds)
{
    static const tirsatest::FixtureClass nameless("root/vantor:", nullptr, {});
    static const tirsatest::FixtureClass farClass(
        "root/vantor:TST_ScanFar", &nameless.def(), {{"Id", tapi::Type::TYPE_STRING, true, false, nullptr}});
    World& w = world;
    xr::Session& ses = session.session();
    xr::Load load;
    std::map<std::string, tapi::InstanceRef> far;
    for (const char* id : {"S1", "S2", "F1", "F2", "F3", "F4"}) {
        far[id] = tirsatest::makeInstance(ses, farClass.def(),
                                          {{"Id", tapi::Value(id, tapi::Type::TYPE_STRING)}});
        ses.AddInstanceRefToInstIDMap(load, std::string("far-") + id, far[id]);
    }
    // The sources are of that class too, so that no class-pair rule answers.
    const std::string v1 = "far-S1";
    const std::string v2 = w.vol2->instanceName();
    auto record = [](const std::string& name, const std::string& leaf,
                     const std::vector<std::pair<std::string, std::string>>& refs,
                     const char* type = "REFERENCE") {
        xr::XMLInstance r;
        r.SetInstanceName(name);
        r.SetLeafClass(leaf);
        for (const auto& ref : refs)
            r.AddProperty(ref.first, type, "TRUE", ref.second);
        return r;
    };
    xr::XMLClass dependencies;
    dependencies.SetClassName("CIM_Dependency");
    for (const xr::XMLInstance& r :
         {record("scan-1", "CIM_AllocatedFromStoragePool", {{"Antecedent", v1}, {"Dependent", "far-F1"}}),
          record("scan-2", "CIM_AllocatedFromStoragePool", {{"Antecedent", "far-F2"}, {"Dependent", v1}}),
          // The other end is no instance of the result class.
          record("scan-3", "CIM_AllocatedFromStoragePool", {{"Antecedent", v1}, {"Dependent", v2}}),
          // Not an association record, one reference only, an unknown leaf
          // class, a leaf class outside the association class.
          record("scan-4", "CIM_AllocatedFromStoragePool", {{"Antecedent", v1}, {"Dependent", "far-F4"}}, "string"),
          record("scan-5", "CIM_AllocatedFromStoragePool", {{"Antecedent", v1}}),
          record("scan-6", "TST_NoSuchAssociation", {{"Antecedent", v1}, {"Dependent", "far-F4"}}),
          record("scan-7", "VANTOR_MemberOfCollection", {{"Antecedent", v1}, {"Dependent", "far-F4"}}),
          record("scan-8", "VANTOR_AllocatedFromStoragePool", {{"Antecedent", v1}, {"Dependent", "far-F3"}})})
        dependencies.AddInstance(r);
    xr::XMLClass members;
    members.SetClassName("VANTOR_MemberOfCollection");
    members.AddInstance(record("scan-9", "VANTOR_MemberOfCollection", {{"Collection", v1}, {"Member", "far-F4"}}));
    for (const xr::XMLClass* group : {&dependencies, &members})
        for (const xr::XMLInstance& r : group->GetXMLInstanceVector())
            ses.pushToAssociationMap(load, far["S1"].get(), r);
    std::map<const tapi::Instance*, std::string> label;
    for (const auto& f : far)
        label[f.second.get()] = f.first;
    const struct {
        tapi::InstanceRef source;
        const char* assoc;
        const char* role;
        Names expected;
    } cases[] = {
        {far["S1"], "CIM_Dependency", "", {"F1", "F2", "F3"}},
        {far["S1"], "CIM_Dependency", "Antecedent", {"F1", "F3"}},
        {far["S1"], "CIM_Dependency", "Dependent", {"F2"}},
        {far["S1"], "CIM_AllocatedFromStoragePool", "", {"F1", "F2", "F3"}},
        {far["S1"], "VANTOR_AllocatedFromStoragePool", "", {"F3"}},
        {far["S1"], "CIM_MemberOfCollection", "", {"F4"}},
        {far["S1"], "CIM_PolicySetAppliesToElement", "", {}},
        {far["S2"], "CIM_Dependency", "", {}},
    };
    for (const auto& c : cases) {
        tapi::meta::InstanceVectorCollector found;
        xr::api::XMLDataApi::getAssociators(session.sessionRef(), found, c.source,
                                            session.cls(c.assoc), farClass.def(), c.role,
                                            std::string(), tapi::PropertySet::EMPTY);
        Names got;
        for (const tapi::InstanceRef& x : found.getVector())
            got.push_back(label.count(x.get()) ? label[x.get()] : x->instanceName());
        EXPECT_EQ(got, c.expected) << c.source->instanceName() << " " << c.assoc << " role " << c.role;
    }
}

}  // namespace
