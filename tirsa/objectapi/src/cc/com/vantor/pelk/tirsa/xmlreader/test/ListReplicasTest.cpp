// CreateListReplica of the replication service, called as a client calls
// it, through the instance's method dispatch, on the shipped array: the
// pairs in order, their records by family, the lists of each pair and of
// the group, the job and its pool, refused inputs, a source that is not
// registered, the trapped failure and the forced one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CallStores.h"
#include "ReplicaTestSupport.h"

namespace {

using namespace replicatest;

const char METHOD[] = "CreateListReplica";

std::string plainRecord(const std::string& source, const std::string& target)
{
    return "CIM_StorageSynchronized SystemElement=" + source + " SyncedElement=" + target +
           " ReplicaType=2:UINT16 SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
           "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16";
}

std::string corvantaRecord(const std::string& source, const std::string& target)
{
    return "QX_StorageSynchronized_SV_SV SystemElement=" + source + " SyncedElement=" + target +
           " ReplicaType=2:UINT16 SyncState=6:UINT16 CopyType=3:UINT16 PercentSynced=100:UINT16 "
           "VantorCopyStateDesc=ACTIVE:STRING SyncType=6:UINT16 CopyState=3:UINT16 "
           "VantorCopyState=3:UINT32";
}

Names jobTexts(const Array& t, const tapi::InstanceRef& job)
{
    Names out;
    for (const char* p : {"Notify", "ErrorDescription", "ElementName", "Name"}) {
        const tapi::FoundProperty found = job->findProperty(p);
        out.push_back(found == nullptr || found->getValue().isNull()
                          ? "<unset>"
                          : t.shorten(found->getValue().toString()));
    }
    return out;
}

Args lists(Array& t, const Names& sources, const Names& targets, uint16_t syncType)
{
    Refs s, g;
    for (const std::string& n : sources)
        s.push_back(t[n]);
    for (const std::string& n : targets)
        g.push_back(t[n]);
    return {{"SourceElements", refs(s)}, {"TargetElements", refs(g)}, {"SyncType", u16(syncType)}};
}

struct ListCase {
    const char* name;
    Family family;
    std::function<Args(Array&)> args;
    const char* answer;
    Names outputs;
    // Notify, ErrorDescription, ElementName, Name; empty when no job is made.
    Names job;
    Names records;
    Lists lists;
};

const Lists UNTOUCHED = {{"D0+$S-vostrel", {}}, {"D1+$S-vostrel", {}}};

const std::vector<ListCase> LIST_CASES = {
    {"two pairs of snapshots: two records of type 6",
     Family::Farlight, [](Array& t) { return lists(t, {"v0", "v1"}, {"v2", "v3"}, 7); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "7", "NA", "pool"},
     {plainRecord("v0", "v2"), plainRecord("v1", "v3")},
     {{"D0+$S-vostrel", {"v2"}}, {"D1+$S-vostrel", {"v3"}}, {"D2+$S-vostrel", {}}}},
    {"Corvanta mirrors",
     Family::Corvanta, [](Array& t) { return lists(t, {"v0", "v1"}, {"v2", "v3"}, 6); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "pool"},
     {corvantaRecord("v0", "v2"), corvantaRecord("v1", "v3")},
     {{"D0+$S-vostrel", {"v2"}}, {"D1+$S-vostrel", {"v3"}}}},
    {"type 8: the pairs listed, the job, no record",
     Family::Corvanta, [](Array& t) { return lists(t, {"v0", "v1"}, {"v2", "v3"}, 8); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "8", "NA", "pool"}, {},
     {{"D0+$S-vostrel", {"v2"}}, {"D1+$S-vostrel", {"v3"}}}},
    {"no sources: only the job, its Name left",
     Family::Corvanta, [](Array& t) { return lists(t, {}, {}, 6); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "Name"}, {}, {}},
    {"the last source's pool names the job",
     Family::Farlight,
     [](Array& t) {
         t.volume("v5", "D5", true, {{"Caption", t["pool2"]->instanceName()}});
         return lists(t, {"v0", "v5"}, {"v2", "v3"}, 6);
     },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "pool2"},
     {plainRecord("v0", "v2"), plainRecord("v5", "v3")},
     {{"D0+$S-vostrel", {"v2"}}, {"D5+$S-vostrel", {"v3"}}}},
    {"a pool key that names nothing leaves the job's Name",
     Family::Farlight,
     [](Array& t) {
         t.volume("v5", "D5", true, {{"Caption", "nowhere"}});
         return lists(t, {"v5"}, {"v2"}, 6);
     },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "Name"},
     {plainRecord("v5", "v2")}, {{"D5+$S-vostrel", {"v2"}}}},
    {"more targets than sources: the extra one is left out",
     Family::Corvanta, [](Array& t) { return lists(t, {"v0"}, {"v2", "v3"}, 6); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "6", "NA", "pool"},
     {corvantaRecord("v0", "v2")}, {{"D0+$S-vostrel", {"v2"}}, {"D1+$S-vostrel", {}}}},
    {"with a group: each target before its source, the last pair first",
     Family::Corvanta,
     [](Array& t) {
         Args args = lists(t, {"v0", "v1"}, {"v2", "v3"}, 8);
         args.push_back({"ConnectivityCollection", ref(t.group("g1"))});
         return args;
     },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "8", "NA", "pool"}, {},
     {{"$S+g1+cg", {"v3", "v1", "v2", "v0"}},
      {"<v0>+RG", {"g1"}},
      {"<v1>+RG", {"g1"}},
      {"<v2>+RG", {}}}},
    {"the second of three sources not registered: 5, no pair made",
     Family::Corvanta,
     [](Array& t) {
         t.volume("vu", "DU", false);
         t.volume("v5", "D5", true);
         Args args = lists(t, {"v0", "vu", "v1"}, {"v2", "v3", "v5"}, 6);
         args.push_back({"ConnectivityCollection", ref(t.group("g1"))});
         return args;
     },
     "5:SINT32", {}, {}, {},
     {{"D0+$S-vostrel", {}},
      {"DU+$S-vostrel", {}},
      {"D1+$S-vostrel", {}},
      {"$S+g1+cg", {}},
      {"<v0>+RG", {}},
      {"<vu>+RG", {}},
      {"<v1>+RG", {}}}},
    {"a source without Caption: trapped, 4, no job, none of the pairs before it kept",
     Family::Farlight,
     [](Array& t) {
         t.volume("vn", "DN", true, {}, false);
         t.volume("v5", "D5", true);
         return lists(t, {"v0", "vn", "v1"}, {"v2", "v3", "v5"}, 6);
     },
     "4:SINT32", {}, {}, {},
     {{"D0+$S-vostrel", {}}, {"DN+$S-vostrel", {}}, {"D1+$S-vostrel", {}}}},
    {"the method's name in other letters",
     Family::Farlight, [](Array& t) { return lists(t, {"v0"}, {"v2"}, 8); },
     "4096:SINT32", {"Job"}, {"CreateGroupReplica", "8", "NA", "pool"}, {},
     {{"D0+$S-vostrel", {"v2"}}}},
    {"no type", Family::Corvanta,
     [](Array& t) {
         Args args = lists(t, {"v0", "v1"}, {"v2", "v3"}, 6);
         args.pop_back();
         return args;
     },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"no sources given", Family::Corvanta,
     [](Array& t) { return Args{{"TargetElements", refs({t["v2"]})}, {"SyncType", u16(6)}}; },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"no targets given", Family::Corvanta,
     [](Array& t) { return Args{{"SourceElements", refs({t["v0"]})}, {"SyncType", u16(6)}}; },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"fewer targets than sources", Family::Corvanta,
     [](Array& t) { return lists(t, {"v0", "v1"}, {"v2"}, 6); },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"the type as text", Family::Corvanta,
     [](Array& t) {
         Args args = lists(t, {"v0"}, {"v2"}, 6);
         args.back().value = text("6");
         return args;
     },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"a pool among the targets", Family::Corvanta,
     [](Array& t) { return lists(t, {"v0", "v1"}, {"v2", "pool"}, 6); },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"a null source", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElements", refs({t["v0"], tapi::InstanceRef()})},
                     {"TargetElements", refs({t["v2"], t["v3"]})},
                     {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"one reference for the sources", Family::Corvanta,
     [](Array& t) {
         return Args{{"SourceElements", ref(t["v0"])}, {"TargetElements", refs({t["v2"]})},
                     {"SyncType", u16(6)}};
     },
     "5:SINT32", {}, {}, {}, UNTOUCHED},
    {"a volume as the group", Family::Corvanta,
     [](Array& t) {
         Args args = lists(t, {"v0"}, {"v2"}, 6);
         args.push_back({"ConnectivityCollection", ref(t["v3"])});
         return args;
     },
     "5:SINT32", {}, {}, {}, {{"D0+$S-vostrel", {}}, {"<v0>+RG", {}}}},
};

class ListReplicas : public ::testing::Test, public Array {};

TEST_F(ListReplicas, EachPairAndInput)
{
    int index = 0;
    for (const ListCase& c : LIST_CASES) {
        SCOPED_TRACE(c.name);
        Array& t = *this;
        t.begin(++index, c.family);
        const Args args = c.args(t);
        const std::size_t records = t.synchronizations().size();
        const std::size_t jobs = t.jobCount();
        tapi::ParameterSet set = t.parameters(METHOD, args);
        const std::string method =
            std::string(c.name) == "the method's name in other letters" ? "CREATELISTreplica" : METHOD;
        tapi::Value result;
        tapi::InstanceRef job;
        std::vector<std::string> written;
        {
            // The job as the method leaves it: one that takes no time ends
            // once the call's change is kept.
            xr::CallStores call(t.sim.session());
            result = t.call(call, method, set);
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
        EXPECT_EQ(jobs + (c.job.empty() ? 0 : 1), t.jobCount());
        EXPECT_EQ(c.records, t.recordsAfter(records));
        const Refs all = t.synchronizations();
        for (std::size_t i = records; i < all.size(); ++i)
            expectRegistered(t, all[i]);
        t.expectLists(c.lists);
        EXPECT_EQ(Names{}, t.aspects()) << "list replicas make no aspect";
    }
}

TEST_F(ListReplicas, TwiceForOnePairTheSecondRecordStandsForIt)
{
    begin(1, Family::Corvanta);
    const std::size_t before = synchronizations().size();
    for (int n = 0; n < 2; ++n) {
        tapi::ParameterSet set = parameters(METHOD, lists(*this, {"v0"}, {"v2"}, 7));
        ASSERT_EQ("4096:SINT32", answer(call(METHOD, set))) << "call " << n;
    }
    const Refs all = synchronizations();
    ASSERT_EQ(before + 2, all.size());
    EXPECT_NE(all[before].get(), all[before + 1].get());
    EXPECT_EQ((Names{corvantaRecord("v0", "v2"), corvantaRecord("v0", "v2")}), recordsAfter(before));
    expectRegistered(*this, all[before + 1]);
    expectLists({{"D0+$S-vostrel", {"v2"}}});
}

// The records and the job made before the failure are taken back with
// its call; the next call makes them.
TEST_F(ListReplicas, FailedOnDemandMakesNothing)
{
    begin(1, Family::Farlight);
    failNext(METHOD, 1);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        const std::size_t before = synchronizations().size();
        const std::size_t jobs = jobCount();
        tapi::ParameterSet set = parameters(METHOD, lists(*this, {"v0", "v1"}, {"v2", "v3"}, 6));
        if (n == 0) {
            expectNotSupported([&] { call(METHOD, set); }, METHOD);
            EXPECT_EQ(0, failCount(METHOD));
            EXPECT_EQ(Names{}, recordsAfter(before));
            EXPECT_EQ(jobs, jobCount());
            continue;
        }
        EXPECT_EQ("4096:SINT32", answer(call(METHOD, set)));
        EXPECT_EQ(0, failCount(METHOD));
        EXPECT_EQ((Names{plainRecord("v0", "v2"), plainRecord("v1", "v3")}), recordsAfter(before));
        EXPECT_EQ(jobs + 1, jobCount());
        const tapi::InstanceRef job = jobOf(set, METHOD);
        ASSERT_TRUE(job);
        // Ended as the call's change was kept: the type it carried is read.
        EXPECT_EQ((Names{"CreateGroupReplica", "", "NA", "pool"}), jobTexts(*this, job));
    }
}

TEST_F(ListReplicas, ARefusedOrTrappedCallTestsForItsForcedFailure)
{
    begin(1, Family::Corvanta);
    failNext(METHOD, 2);
    tapi::ParameterSet refused = parameters(METHOD, lists(*this, {"v0", "v1"}, {"v2"}, 6));
    EXPECT_EQ("5:SINT32", answer(call(METHOD, refused)));
    volume("vu", "DU", false);
    tapi::ParameterSet unregistered = parameters(METHOD, lists(*this, {"vu"}, {"v2"}, 6));
    EXPECT_EQ("5:SINT32", answer(call(METHOD, unregistered)));
    EXPECT_EQ(2, failCount(METHOD)) << "a call answering 5 does not test";
    volume("vn", "DN", true, {}, false);
    tapi::ParameterSet trapped = parameters(METHOD, lists(*this, {"vn"}, {"v2"}, 6));
    expectNotSupported([&] { call(METHOD, trapped); }, METHOD);
    EXPECT_EQ(1, failCount(METHOD));
    EXPECT_EQ(nullptr, trapped.find("Job"));
}

class ListReplicas80 : public ::testing::Test, public Array {
protected:
    ListReplicas80() : Array("80") {}
};

TEST_F(ListReplicas80, ReplicaListsJoinWithTheLongSeparator)
{
    begin(1, Family::Corvanta);
    tapi::ParameterSet set = parameters(METHOD, lists(*this, {"v0"}, {"v2"}, 6));
    ASSERT_EQ("4096:SINT32", answer(call(METHOD, set)));
    expectLists({{"D0-+-$S-vostrel", {"v2"}}, {"D0+$S-vostrel", {}}});
}

}  // namespace
