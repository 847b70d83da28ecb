// The replication methods over the shipped array in the "80" mode, the
// shipped default: its volumes are registered under their data records'
// names, which keep the "+", while their instance names carry "-+-".
// Every method that looks a volume up must find them, as it finds volumes
// made at run time; and a replication group keeps one set of members
// whichever method filled it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ReplicaTestSupport.h"

namespace {

using namespace replicatest;

class ShippedReplicas : public ::testing::Test, public Array {
public:
    ShippedReplicas() : Array("80") {}

    void SetUp() override
    {
        const std::unique_ptr<xr::Session::InstanceVector> volumes(
            sim.session().FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
        ASSERT_TRUE(volumes && volumes->size() >= 12) << "the shipped array lacks volumes";
        for (const tapi::InstanceRef& v : *volumes) {
            // Only volumes whose names differ from their records' show the fault.
            if (v->instanceName().find("-+-") == std::string::npos)
                continue;
            named("s" + std::to_string(shipped.size()), v);
            shipped.push_back(v);
        }
        ASSERT_GE(shipped.size(), 12u) << "too few shipped volumes named with the long separator";
        const std::unique_ptr<xr::Session::InstanceVector> services(
            sim.session().FindInstanceRefInInstIDMap(":Corv_ReplicationService%"));
        ASSERT_TRUE(services && !services->empty()) << "the shipped array lacks its service";
        onShipped = services->front();
    }

    tapi::Value invoke(const tapi::InstanceRef& on, const std::string& method,
                       tapi::ParameterSet& set)
    {
        return on->invokeMethod(method, set);
    }
    tapi::InstanceRef output(const tapi::ParameterSet& set, const char* name)
    {
        const tapi::Parameter* p = set.find(name);
        return p == nullptr ? tapi::InstanceRef() : p->getValue().getReference();
    }
    // The target a finished replica job paired with the source, named for it.
    std::string targetOf(const tapi::InstanceRef& source, const std::string& token)
    {
        const tapi::InstanceRef t = sim.session().GetInstanceRefFromVoltoVolRefMap(source);
        if (!t)
            return "<none>";
        named(token, t);
        return token;
    }

    Refs shipped;
    tapi::InstanceRef onShipped;
};

const char ELEMENT[] = "CreateElementReplica";

// One call per row on the shipped service; what each answers and the
// records it adds, shown whole.
struct LookupCase {
    const char* name;
    std::function<Args(ShippedReplicas&)> args;
    const char* method;
    const char* answer;
    // Read the call's job once, as a client would, before the records are shown.
    bool readJob;
    std::function<Names(ShippedReplicas&)> records;
};

const std::string QX = "QX_StorageSynchronized_SV_SV ";
const std::string MIRROR_VALUES =
    " ReplicaType=2:UINT16 SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
    "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16 CopyState=3:UINT16 "
    "VantorCopyState=3:UINT32";

TEST_F(ShippedReplicas, EveryVolumeLookupFindsShippedVolumes)
{
    const LookupCase cases[] = {
        {"element replica without a target: its job makes the target and the record",
         [](ShippedReplicas& t) { return Args{{"SourceElement", ref(t.shipped[0])}}; }, ELEMENT,
         "4096:SINT32", true,
         [](ShippedReplicas& t) {
             const std::string target = t.targetOf(t.shipped[0], "t0");
             return Names{QX + "SystemElement=s0 SyncedElement=" + target +
                          " ReplicaType=2:UINT16 SyncState=6:UINT16 CopyType=3:UINT16 "
                          "PercentSynced=100:UINT16 VantorCopyStateDesc=ACTIVE:STRING "
                          "SyncType=6:UINT16 CopyState=0:UINT16"};
         }},
        {"element replica onto a given shipped target",
         [](ShippedReplicas& t) {
             return Args{{"SourceElement", ref(t.shipped[1])},
                         {"TargetElement", ref(t.shipped[2])},
                         {"SyncType", u16(6)}};
         },
         ELEMENT, "4096:SINT32", false,
         [](ShippedReplicas&) { return Names{QX + "SystemElement=s1 SyncedElement=s2" + MIRROR_VALUES}; }},
        {"list replica of two shipped pairs",
         [](ShippedReplicas& t) {
             return Args{{"SyncType", u16(7)},
                         {"SourceElements", refs({t.shipped[3], t.shipped[4]})},
                         {"TargetElements", refs({t.shipped[5], t.shipped[6]})}};
         },
         "CreateListReplica", "4096:SINT32", false,
         [](ShippedReplicas&) {
             return Names{QX + "SystemElement=s3 SyncedElement=s5" + MIRROR_VALUES,
                          QX + "SystemElement=s4 SyncedElement=s6" + MIRROR_VALUES};
         }},
        {"element replica of a volume made at run time (last: it names a system of its own)",
         [](ShippedReplicas& t) {
             t.begin(1, Family::Corvanta);
             return Args{{"SourceElement", ref(t["v0"])}, {"TargetElement", ref(t["v1"])},
                         {"SyncType", u16(7)}};
         },
         ELEMENT, "4096:SINT32", false,
         [](ShippedReplicas&) { return Names{QX + "SystemElement=v0 SyncedElement=v1" + MIRROR_VALUES}; }},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Args args = c.args(*this);
        tapi::ParameterSet set = parameters(c.method, args);
        const std::size_t before = synchronizations().size();
        EXPECT_EQ(c.answer, answer(invoke(onShipped, c.method, set)));
        const tapi::InstanceRef job = jobOf(set, c.method);
        ASSERT_TRUE(job);
        if (c.readJob) {
            ASSERT_TRUE(sim.ended(job));
        }
        // The expected records first: they name the targets the call made.
        const Names expected = c.records(*this);
        EXPECT_EQ(expected, recordsAfter(before));
    }
}

// A define state made for a shipped volume takes a shipped volume as its
// target: both are looked up by the volumes' names.
TEST_F(ShippedReplicas, ADefineStateOfAShippedVolumeTakesAShippedTarget)
{
    tapi::ParameterSet aspect =
        parameters("CreateSynchronizationAspect", {{"SourceElement", ref(shipped[7])}});
    ASSERT_EQ("0:SINT32", answer(invoke(onShipped, "CreateSynchronizationAspect", aspect)));
    const tapi::InstanceRef state = output(aspect, "SettingsState");
    ASSERT_TRUE(state);
    tapi::ParameterSet set =
        parameters("ModifySettingsDefineState", {{"SettingsState", ref(state)},
                                                 {"Operation", u16(8)},
                                                 {"TargetElement", ref(shipped[8])}});
    EXPECT_EQ("4096:SINT32", answer(invoke(onShipped, "ModifySettingsDefineState", set)));
    EXPECT_TRUE(jobOf(set, "ModifySettingsDefineState"));
}

// CreateGroup of two volumes, AddMembers of a third, then a replica of the
// group: three member replicas in a new group, each source paired with the
// target made for it.
TEST_F(ShippedReplicas, AGroupOfTwoAndAnAddedMemberReplicatesAllThree)
{
    tapi::ParameterSet create = parameters(
        "CreateGroup", {{"GroupName", text("rg")}, {"Members", refs({shipped[9], shipped[10]})}});
    ASSERT_EQ("0:SINT32", answer(invoke(onShipped, "CreateGroup", create)));
    const tapi::InstanceRef group = output(create, "ReplicationGroup");
    ASSERT_TRUE(group);
    named("G", group);
    tapi::ParameterSet add = parameters(
        "AddMembers", {{"ReplicationGroup", ref(group)}, {"Members", refs({shipped[11]})}});
    ASSERT_EQ("4096:SINT32", answer(invoke(onShipped, "AddMembers", add)));
    const std::string id = group->getProperty("InstanceID").getValue().getString();
    const std::string g = group->instanceName();
    // Every list of the group names the added member as well.
    expectLists({{g + "-volume", {"s11", "s10", "s9"}},
                 {g + "+lomarvols", {"s11", "s10", "s9"}},
                 {id + "+cg", {"s11"}},
                 {shipped[11]->instanceName() + "+RG", {"G"}}});

    const std::size_t before = synchronizations().size();
    tapi::ParameterSet replica = parameters("CreateGroupReplica", {{"SourceGroup", ref(group)}});
    ASSERT_EQ("0:SINT32", answer(invoke(onShipped, "CreateGroupReplica", replica)));
    EXPECT_EQ((Names{"Job", "Synchronization"}), outputs(replica, 1));
    const tapi::InstanceRef pair = output(replica, "Synchronization");
    ASSERT_TRUE(pair);
    const tapi::InstanceRef target = pair->getProperty("SyncedElement").getValue().getReference();
    ASSERT_TRUE(target);
    named("TG", target);
    EXPECT_EQ("G", shown(pair, "SystemElement"));
    const std::string t11 = targetOf(shipped[11], "t11");
    const std::string t10 = targetOf(shipped[10], "t10");
    const std::string t9 = targetOf(shipped[9], "t9");
    EXPECT_EQ((Names{t9, t10, t11}), listed(target->instanceName() + "+lomarvols"));
    const std::string replicaValues =
        " ReplicaType=2:UINT16 SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
        "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16 CopyState=0:UINT16";
    const std::string pairValues = MIRROR_VALUES + " Mode=3:UINT16";
    // The member jobs' records in the remote list's order, then the pairs
    // in the order of the two remote lists.
    EXPECT_EQ((Names{QX + "SystemElement=s11 SyncedElement=t11" + replicaValues,
                     QX + "SystemElement=s10 SyncedElement=t10" + replicaValues,
                     QX + "SystemElement=s9 SyncedElement=t9" + replicaValues,
                     QX + "SystemElement=s11 SyncedElement=t11" + pairValues,
                     QX + "SystemElement=s10 SyncedElement=t10" + pairValues,
                     QX + "SystemElement=s9 SyncedElement=t9" + pairValues}),
              recordsAfter(before));
}

}  // namespace
