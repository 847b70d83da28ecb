// CreateElementReplica of the replication service, called as a client
// calls it, through the instance's method dispatch, on the shipped array:
// both paths, the records by family, the job each path starts and what it
// hands to the completion, the related-instance lists, the job-to-volume
// entries, the snapshot slots and their aspects, refused inputs, the
// trapped failure and the forced one.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CallStores.h"
#include "ReplicaTestSupport.h"

namespace {

using namespace replicatest;

const char METHOD[] = "CreateElementReplica";

// Notify, ErrorDescription, ElementName and Name of a job; a text of nine
// or more digits shows as "<time>".
Names jobTexts(const Array& t, const tapi::InstanceRef& job)
{
    Names out;
    for (const char* p : {"Notify", "ErrorDescription", "ElementName", "Name"}) {
        const tapi::FoundProperty found = job->findProperty(p);
        std::string value =
            found == nullptr || found->getValue().isNull() ? "<unset>" : found->getValue().toString();
        if (value.size() >= 9 &&
            value.find_first_not_of("0123456789") == std::string::npos)
            value = "<time>";
        out.push_back(t.shorten(value));
    }
    return out;
}

const std::string FARL_RECORD =
    "CIM_StorageSynchronized SystemElement=v0 SyncedElement=v1 ReplicaType=2:UINT16 "
    "SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
    "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16";
const std::string CORV_RECORD =
    "QX_StorageSynchronized_SV_SV SystemElement=v0 SyncedElement=v1 ReplicaType=2:UINT16 "
    "SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
    "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16 CopyState=3:UINT16 "
    "VantorCopyState=3:UINT32";

struct ElementCase {
    const char* name;
    Family family;
    std::function<Args(Array&)> args;
    const char* answer;
    Names outputs;
    // Notify, ErrorDescription, ElementName, Name; empty when no job is made.
    Names job;
    Names records;
    Lists lists;
    Entries entries;
    Names aspects;
    const char* method = METHOD;
};

Args pair(Array& t, uint16_t syncType)
{
    return {{"SourceElement", ref(t["v0"])}, {"TargetElement", ref(t["v1"])},
            {"SyncType", u16(syncType)}};
}

const Entries NO_TARGET_ENTRIES = {{"<job>+src", "v0"}, {"<job>dev=1", ""}, {"$S+D0+D1+0", ""}};
const Entries TARGET_ENTRIES = {{"<job>+src", "v0"},
                                {"<job>dev=1", "v1"},
                                {"$S+D0+D1+0", "snap"},
                                {"$S+D0+D1+1", ""}};
const Names CORV_ASPECT = {"Corv_SynchronizationAspectForSource $S+D0+$S+D0+D1+0+<micros>"};
const Names FARL_ASPECT = {"Farl_SynchronizationAspectForSource $S+D0+$S+D0+D1+0+<micros>"};

const std::vector<ElementCase> ELEMENT_CASES = {
    {"no target: a job for the given pool",
     Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", ref(t["v0"])}, {"TargetPool", ref(t["pool2"])},
                     {"SyncType", u16(6)}};
     },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "<time>", "pool2"}, {},
     {{"D0+$S-vostrel", {}}}, NO_TARGET_ENTRIES, {}},
    {"no target, no pool, no type: the source's pool, a snapshot",
     Family::Farlight, [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}}; },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "<time>", "pool"}, {},
     {{"D0+$S-vostrel", {}}}, NO_TARGET_ENTRIES, {}},
    {"no target: the type asked travels in the job",
     Family::Corvanta,
     [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}, {"SyncType", u16(7)}}; },
     "4096:SINT32", {"Job"}, {"CreateReplica", "7", "<time>", "pool"}, {}, {}, NO_TARGET_ENTRIES,
     {}},
    {"no target: a Caption that names nothing is the pool's name",
     Family::Corvanta,
     [](Array& t) {
         t.volume("v9", "D9", true, {{"Caption", "nowhere"}});
         return Args{{"SourceElement", ref(t["v9"])}};
     },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "<time>", "nowhere"}, {}, {},
     {{"<job>+src", "v9"}}, {}},
    {"no target with a name: the job carries the name asked for",
     Family::Corvanta,
     [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}, {"ElementName", text("lsm_clone")}}; },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "lsm_clone", "pool"}, {}, {}, NO_TARGET_ENTRIES,
     {}},
    {"no target with an empty name: the time names it",
     Family::Farlight,
     [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}, {"ElementName", text("")}}; },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "<time>", "pool"}, {}, {}, NO_TARGET_ENTRIES,
     {}},
    {"a name that is no text", Family::Corvanta,
     [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}, {"ElementName", u16(7)}}; },
     "5:SINT32", {}, {}, {}, {}, {}, {}},
    {"no target with a group: the group lists the source",
     Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", ref(t["v0"])}, {"ConnectivityCollection", ref(t.group("g1"))}};
     },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "<time>", "pool"}, {},
     {{"$S+g1+cg", {"v0"}}, {"<v0>+RG", {"g1"}}}, NO_TARGET_ENTRIES, {}},
    {"no target, the source not registered: refused before the job",
     Family::Corvanta,
     [](Array& t) {
         t.volume("vu", "DU", false);
         return Args{{"SourceElement", ref(t["vu"])}, {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, {{"DU+$S-vostrel", {}}}, {}, {}},
    {"the method's name in lower case",
     Family::Corvanta, [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}}; },
     "4096:SINT32", {"Job"}, {"CreateReplica", "6", "<time>", "pool"}, {}, {}, NO_TARGET_ENTRIES, {},
     "createelementreplica"},
    {"Farlight mirror to a target: a plain record",
     Family::Farlight, [](Array& t) { return pair(t, 6); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "pool"}, {FARL_RECORD},
     {{"D0+$S-vostrel", {"v1"}}}, TARGET_ENTRIES, FARL_ASPECT},
    {"Corvanta snapshot to a target: the record says 6, the job 7",
     Family::Corvanta, [](Array& t) { return pair(t, 7); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "7", "NA", "pool"}, {CORV_RECORD},
     {{"D0+$S-vostrel", {"v1"}}}, TARGET_ENTRIES, CORV_ASPECT},
    {"type 8: no record, the job, slot and aspect all the same",
     Family::Corvanta, [](Array& t) { return pair(t, 8); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "8", "NA", "pool"}, {},
     {{"D0+$S-vostrel", {"v1"}}}, TARGET_ENTRIES, CORV_ASPECT},
    {"no type with a target: no record, an empty description",
     Family::Corvanta,
     [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}, {"TargetElement", ref(t["v1"])}}; },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "", "NA", "pool"}, {},
     {{"D0+$S-vostrel", {"v1"}}}, TARGET_ENTRIES, CORV_ASPECT},
    {"a target and a group: the group lists the source",
     Family::Farlight,
     [](Array& t) {
         Args args = pair(t, 6);
         args.push_back({"ConnectivityCollection", ref(t.group("g1"))});
         return args;
     },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "pool"}, {FARL_RECORD},
     {{"D0+$S-vostrel", {"v1"}}, {"$S+g1+cg", {"v0"}}, {"<v0>+RG", {"g1"}}}, TARGET_ENTRIES,
     FARL_ASPECT},
    {"a target, the source's Caption names no pool: the job keeps its Name",
     Family::Corvanta,
     [](Array& t) {
         t.volume("v9", "D9", true, {{"Caption", "nowhere"}});
         return Args{{"SourceElement", ref(t["v9"])}, {"TargetElement", ref(t["v1"])},
                     {"SyncType", u16(6)}};
     },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "Name"},
     {"QX_StorageSynchronized_SV_SV SystemElement=v9 SyncedElement=v1 ReplicaType=2:UINT16 "
      "SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
      "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16 CopyState=3:UINT16 "
      "VantorCopyState=3:UINT32"},
     {{"D9+$S-vostrel", {"v1"}}},
     {{"<job>+src", "v9"}, {"<job>dev=1", "v1"}, {"$S+D9+D1+0", "snap"}},
     {"Corv_SynchronizationAspectForSource $S+D9+$S+D9+D1+0+<micros>"}},
    {"a target, the source not registered: 5 before anything is linked",
     Family::Corvanta,
     [](Array& t) {
         t.volume("vu", "DU", false);
         return Args{{"SourceElement", ref(t["vu"])}, {"TargetElement", ref(t["v1"])},
                     {"SyncType", u16(6)}, {"ConnectivityCollection", ref(t.group("g1"))}};
     },
     "5:SINT32", {}, {}, {},
     {{"DU+$S-vostrel", {}}, {"$S+g1+cg", {}}, {"<vu>+RG", {}}},
     {{"$S+DU+D1+0", ""}}, {}},
    {"a target, the source without Caption: trapped, 4, not even the replica list",
     Family::Corvanta,
     [](Array& t) {
         t.volume("vn", "DN", true, {}, false);
         return Args{{"SourceElement", ref(t["vn"])}, {"TargetElement", ref(t["v1"])},
                     {"SyncType", u16(6)}};
     },
     "4:SINT32", {}, {}, {}, {{"DN+$S-vostrel", {}}}, {{"$S+DN+D1+0", ""}}, {}},
    {"no target, the source without Caption: trapped, 4, no job",
     Family::Farlight,
     [](Array& t) {
         t.volume("vn", "DN", true, {}, false);
         return Args{{"SourceElement", ref(t["vn"])}, {"SyncType", u16(6)}};
     },
     "4:SINT32", {}, {}, {}, {{"DN+$S-vostrel", {}}}, {}, {}},
    {"no source", Family::Corvanta,
     [](Array& t) { return Args{{"TargetElement", ref(t["v1"])}, {"SyncType", u16(6)}}; },
     "5:SINT32", {}, {}, {}, {{"D1+$S-vostrel", {}}}, {}, {}},
    {"a source without a value", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", nullReference()}, {"TargetElement", ref(t["v1"])},
                     {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, {}, {}, {}},
    {"a pool as the source", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", ref(t["pool"])}, {"TargetElement", ref(t["v1"])},
                     {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, {}, {}, {}},
    {"a pool as the target", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", ref(t["v0"])}, {"TargetElement", ref(t["pool"])},
                     {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, {{"D0+$S-vostrel", {}}}, {}, {}},
    {"a volume as the target pool", Family::Corvanta,
     [](Array& t) { return Args{{"SourceElement", ref(t["v0"])}, {"TargetPool", ref(t["v1"])}}; },
     "5:SINT32", {}, {}, {}, {}, {}, {}},
    {"a volume as the group", Family::Corvanta,
     [](Array& t) {
         Args args = pair(t, 6);
         args.push_back({"ConnectivityCollection", ref(t["v2"])});
         return args;
     },
     "5:SINT32", {}, {}, {}, {{"D0+$S-vostrel", {}}, {"<v0>+RG", {}}}, {}, {}},
    {"the type as text", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", ref(t["v0"])}, {"TargetElement", ref(t["v1"])},
                     {"SyncType", text("6")}};
     },
     "5:SINT32", {}, {}, {}, {{"D0+$S-vostrel", {}}}, {}, {}},
    {"the type as uint32", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", ref(t["v0"])},
                     {"SyncType", tapi::Value(static_cast<tapi::Value::uint32>(6), T::TYPE_UINT32)}};
     },
     "5:SINT32", {}, {}, {}, {}, {}, {}},
    {"the source as a string", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElement", text(t["v0"]->instanceName())}, {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, {}, {}, {}},
};

class ElementReplicas : public ::testing::Test, public Array {};

TEST_F(ElementReplicas, EachPathAndInput)
{
    int index = 0;
    for (const ElementCase& c : ELEMENT_CASES) {
        SCOPED_TRACE(c.name);
        Array& t = *this;
        t.begin(++index, c.family);
        const Args args = c.args(t);
        const std::size_t records = t.synchronizations().size();
        const std::size_t jobs = t.jobCount();
        tapi::ParameterSet set = t.parameters(METHOD, args);
        tapi::Value result;
        tapi::InstanceRef job;
        std::vector<std::string> written;
        {
            // The job as the method leaves it: one that takes no time ends
            // once the call's change is kept.
            xr::CallStores call(t.sim.session());
            result = t.call(call, c.method, set);
            job = t.jobOf(set, METHOD);
            if (job)
                written = jobTexts(t, job);
            call.commit();
        }
        EXPECT_EQ(c.answer, answer(result));
        EXPECT_EQ(c.outputs, Array::outputs(set, args.size()));
        if (c.job.empty())
            EXPECT_FALSE(job) << "a Job output";
        else if (!job)
            ADD_FAILURE() << "no Job output";
        else
            EXPECT_EQ(c.job, written);
        // Each aspect starts a job of its own.
        EXPECT_EQ(jobs + (c.job.empty() ? 0 : 1) + c.aspects.size(), t.jobCount());
        EXPECT_EQ(c.records, t.recordsAfter(records));
        const Refs all = t.synchronizations();
        for (std::size_t i = records; i < all.size(); ++i)
            expectRegistered(t, all[i]);
        t.expectLists(c.lists);
        t.expectEntries(c.entries, job);
        EXPECT_EQ(c.aspects, t.aspects());
    }
}

TEST_F(ElementReplicas, EachCallForOnePairTakesTheNextSlot)
{
    begin(1, Family::Corvanta);
    tapi::InstanceRef made[2];
    for (int n = 0; n < 2; ++n) {
        const std::size_t before = synchronizations().size();
        tapi::ParameterSet set = parameters(METHOD, pair(*this, 6));
        ASSERT_EQ("4096:SINT32", answer(call(METHOD, set))) << "call " << n;
        ASSERT_EQ(before + 1, synchronizations().size()) << "call " << n;
        made[n] = synchronizations().back();
    }
    EXPECT_NE(made[0].get(), made[1].get());
    expectRegistered(*this, made[1]);
    EXPECT_EQ((Names{CORV_RECORD, CORV_RECORD}), recordsAfter(synchronizations().size() - 2));
    expectLists({{"D0+$S-vostrel", {"v1"}}});
    expectEntries({{"$S+D0+D1+0", "snap"}, {"$S+D0+D1+1", "snap"}, {"$S+D0+D1+2", ""}},
                  tapi::InstanceRef());
    EXPECT_EQ((Names{"Corv_SynchronizationAspectForSource $S+D0+$S+D0+D1+0+<micros>",
                     "Corv_SynchronizationAspectForSource $S+D0+$S+D0+D1+1+<micros>"}),
              aspects());
}

TEST_F(ElementReplicas, ASlotHoldingAShortTextIsFree)
{
    xr::Load load;
    begin(1, Family::Corvanta);
    sim.session().AddInstanceRefToJobVolRefMap(load, expand("$S+D0+D1+0"), "snap");
    sim.session().AddInstanceRefToJobVolRefMap(load, expand("$S+D0+D1+1"), "x");
    tapi::ParameterSet set = parameters(METHOD, pair(*this, 8));
    ASSERT_EQ("4096:SINT32", answer(call(METHOD, set)));
    expectEntries({{"$S+D0+D1+0", "snap"}, {"$S+D0+D1+1", "snap"}, {"$S+D0+D1+2", ""}},
                  tapi::InstanceRef());
    EXPECT_EQ((Names{"Corv_SynchronizationAspectForSource $S+D0+$S+D0+D1+1+<micros>"}), aspects());
}

// The work before the failure is taken back with its call: the record,
// the job and the aspect's job, the slot and the aspect.
TEST_F(ElementReplicas, FailedOnDemandMakesNothing)
{
    begin(1, Family::Farlight);
    failNext(METHOD, 2);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        const std::size_t before = synchronizations().size();
        const std::size_t jobs = jobCount();
        tapi::ParameterSet set = parameters(METHOD, pair(*this, 6));
        if (n < 2) {
            expectNotSupported([&] { call(METHOD, set); }, METHOD);
            EXPECT_EQ(Names{}, recordsAfter(before));
            EXPECT_EQ(jobs, jobCount());
            EXPECT_EQ(0u, aspects().size());
        } else {
            EXPECT_EQ("4096:SINT32", answer(call(METHOD, set)));
            EXPECT_EQ(Names{FARL_RECORD}, recordsAfter(before));
            EXPECT_EQ(jobs + 2, jobCount());
            EXPECT_TRUE(jobOf(set, METHOD));
            expectEntries({{"$S+D0+D1+0", "snap"}}, tapi::InstanceRef());
            EXPECT_EQ(1u, aspects().size());
        }
        EXPECT_EQ(n < 1 ? 1 : 0, failCount(METHOD));
    }
}

TEST_F(ElementReplicas, OnlyTheTargetPathAndATrappedCallFailOnDemand)
{
    begin(1, Family::Corvanta);
    failNext(METHOD, 1);
    tapi::ParameterSet noTarget = parameters(METHOD, {{"SourceElement", ref(vol[0])}});
    EXPECT_EQ("4096:SINT32", answer(call(METHOD, noTarget)));
    EXPECT_EQ(1, failCount(METHOD)) << "the path without a target does not test";
    tapi::ParameterSet refused = parameters(METHOD, {{"TargetElement", ref(vol[1])}});
    EXPECT_EQ("5:SINT32", answer(call(METHOD, refused)));
    EXPECT_EQ(1, failCount(METHOD)) << "a refused call does not test";

    // A source without Caption cuts the work short; the test runs all the
    // same, on either path.
    const tapi::InstanceRef bare = volume("vn", "DN", true, {}, false);
    tapi::ParameterSet trapped = parameters(METHOD, {{"SourceElement", ref(bare)}});
    expectNotSupported([&] { call(METHOD, trapped); }, METHOD);
    EXPECT_EQ(0, failCount(METHOD));
    EXPECT_EQ(nullptr, trapped.find("Job"));

    failNext(METHOD, 1);
    trapped = parameters(
        METHOD, {{"SourceElement", ref(bare)}, {"TargetElement", ref(vol[1])}, {"SyncType", u16(6)}});
    expectNotSupported([&] { call(METHOD, trapped); }, METHOD);
    EXPECT_EQ(0, failCount(METHOD));
    EXPECT_EQ(nullptr, trapped.find("Job"));
}

TEST_F(ElementReplicas, AspectsUseUpTheirOwnForcedFailure)
{
    begin(1, Family::Corvanta);
    failNext("CreateSynchronizationAspect", 1);
    tapi::ParameterSet set = parameters(METHOD, pair(*this, 6));
    EXPECT_EQ("4096:SINT32", answer(call(METHOD, set)));
    EXPECT_EQ(0, failCount("CreateSynchronizationAspect"));
    EXPECT_EQ(CORV_ASPECT, aspects());
}

// The job of the path without a target, at its end, makes the target in
// the pool it names and the record of the type it carries.
TEST_F(ElementReplicas, TheReplicaJobMakesTheRecordOfItsType)
{
    const std::unique_ptr<xr::Session::InstanceVector> volumes(
        sim.session().FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
    ASSERT_TRUE(volumes && !volumes->empty()) << "the shipped array lacks Corvanta volumes";
    const tapi::InstanceRef source = volumes->front();
    const std::unique_ptr<xr::Session::InstanceVector> services(
        sim.session().FindInstanceRefInInstIDMap(":Corv_ReplicationService%"));
    ASSERT_TRUE(services && !services->empty()) << "the shipped array lacks its replication service";
    const tapi::InstanceRef service = services->front();
    for (uint16_t syncType : {uint16_t(6), uint16_t(7), uint16_t(8)}) {
        SCOPED_TRACE("SyncType " + std::to_string(syncType));
        tapi::ParameterSet set = parameters(
            METHOD, {{"SourceElement", ref(source)}, {"SyncType", u16(syncType)}});
        const std::size_t before = synchronizations().size();
        ASSERT_EQ("4096:SINT32", answer(service->invokeMethod(METHOD, set)));
        const tapi::InstanceRef job = jobOf(set, METHOD);
        ASSERT_TRUE(job);
        EXPECT_EQ(before, synchronizations().size()) << "a record before the job ends";
        const tapi::InstanceRef read = sim.ended(job);
        ASSERT_TRUE(read);
        ASSERT_EQ(before + 1, synchronizations().size());
        const tapi::InstanceRef made = synchronizations().back();
        const tapi::InstanceRef target =
            made->getProperty("SyncedElement").getValue().getReference();
        tokens[source->instanceName()] = "source";
        tokens[target->instanceName()] = "target";
        EXPECT_EQ("QX_StorageSynchronized_SV_SV SystemElement=source SyncedElement=target "
                  "ReplicaType=2:UINT16 SyncState=6:UINT16 CopyType=3:UINT16 "
                  "PercentSynced=100:UINT16 VantorCopyStateDesc=ACTIVE:STRING SyncType=" +
                      std::to_string(syncType) + ":UINT16 CopyState=0:UINT16",
                  record(made));
        EXPECT_EQ(source->getProperty("Caption").getValue().getString(),
                  target->getProperty("Caption").getValue().getString());
        EXPECT_EQ("12", target->getProperty("Usage").getValue().toString());
        EXPECT_EQ(target.get(), sim.session().GetInstanceRefFromVoltoVolRefMap(source).get());
        expectRegistered(*this, made);
    }
}

// The replica a job makes is named as the call asked, or by the time it
// was asked for where the call names none.
TEST_F(ElementReplicas, TheReplicaIsNamedAsAsked)
{
    const std::unique_ptr<xr::Session::InstanceVector> volumes(
        sim.session().FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
    ASSERT_TRUE(volumes && !volumes->empty()) << "the shipped array lacks Corvanta volumes";
    const std::unique_ptr<xr::Session::InstanceVector> services(
        sim.session().FindInstanceRefInInstIDMap(":Corv_ReplicationService%"));
    ASSERT_TRUE(services && !services->empty()) << "the shipped array lacks its replication service";
    const tapi::InstanceRef service = services->front();
    const struct {
        const char* asked;  // null: no ElementName
        const char* named;  // null: nine or more digits
    } cases[] = {{"lsm_clone", "lsm_clone"}, {"a name with blanks", "a name with blanks"}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked != nullptr ? c.asked : "(no name)");
        Args args{{"SourceElement", ref(volumes->front())}};
        if (c.asked != nullptr)
            args.push_back({"ElementName", text(c.asked)});
        tapi::ParameterSet set = parameters(METHOD, args);
        ASSERT_EQ("4096:SINT32", answer(service->invokeMethod(METHOD, set)));
        const tapi::InstanceRef job = jobOf(set, METHOD);
        ASSERT_TRUE(job);
        ASSERT_TRUE(sim.ended(job));
        const tapi::InstanceRef target =
            synchronizations().back()->getProperty("SyncedElement").getValue().getReference();
        const std::string name = target->getProperty("ElementName").getValue().getString();
        if (c.named != nullptr)
            EXPECT_EQ(c.named, name);
        else
            EXPECT_TRUE(name.size() >= 9 && name.find_first_not_of("0123456789") == std::string::npos)
                << name;
    }
}

class ElementReplicas80 : public ::testing::Test, public Array {
protected:
    ElementReplicas80() : Array("80") {}
};

TEST_F(ElementReplicas80, KeysJoinWithTheLongSeparator)
{
    begin(1, Family::Corvanta);
    tapi::ParameterSet set = parameters(METHOD, pair(*this, 6));
    ASSERT_EQ("4096:SINT32", answer(call(METHOD, set)));
    expectLists({{"D0-+-$S-vostrel", {"v1"}}, {"D0+$S-vostrel", {}}});
    expectEntries({{"$S-+-D0-+-D1-+-0", "snap"}}, tapi::InstanceRef());
    EXPECT_EQ((Names{"Corv_SynchronizationAspectForSource $S-+-D0-+-$S-+-D0-+-D1-+-0-+-<micros>"}),
              aspects());
}

}  // namespace
