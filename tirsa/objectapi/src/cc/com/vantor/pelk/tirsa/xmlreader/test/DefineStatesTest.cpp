// ModifySettingsDefineState on the replication service, called through the
// instance's method dispatch: each case checks the answer with its type,
// the Job output and the jobs the session holds, the whole synchronization
// list, the aspect's target list and the job's target entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SynchronizationFixture.h"

namespace {

using namespace syncfixture;
namespace rep = xr::replication;

const char SERVICE[] = "CIM_ReplicationService";
const char METHOD[] = "ModifySettingsDefineState";
const char KIND[] = "CIM_SettingsDefineState";

struct DefineCase {
    const char* name;
    std::function<Args(Replicas&)> setup;
    std::string code;
    // Jobs the call leaves in the session, and whether it hands one out.
    std::size_t jobsMade;
    bool jobOutput;
    Names list;
    // The target list of aspect "A1" and the Job's target entry ("{t}").
    Names targets;
    std::string jobTarget;
};

const std::string C01 = "QX c0>c1 6/3/3/2/6/100";

Args call(const tapi::InstanceRef& state, std::vector<Arg> more = {})
{
    Args args{{"SettingsState", ref(state)}};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

tapi::InstanceRef snapshotRecord(Replicas& t, const tapi::InstanceRef& source,
                                 const tapi::InstanceRef& target)
{
    xr::Load load;
    tapi::InstanceRef r = t.record("QX_StorageSynchronized_SV_SV", source, target,
                                   {{"SyncType", rep::u16(7)}});
    t.session().appendSynchronization(load, r);
    return r;
}

const std::vector<DefineCase> CASES = {
    {"without Operation only a job is started",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return call(t.defineState("d", t.c[1], "A1"));
     },
     "4096:SINT32", 1, true, {C01}, {}, ""},
    {"an operation other than 4 and 8 only starts a job",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return call(t.defineState("d", t.c[1], "A1"),
                     {{"Operation", u16(2)}, {"TargetElement", ref(t.c[2])}});
     },
     "4096:SINT32", 1, true, {C01}, {}, ""},
    {"attaching a target lists it with the aspect and notes it for the job",
     [](Replicas& t) {
         return call(t.defineState("d", t.c[1], "A1"),
                     {{"Operation", u16(8)}, {"TargetElement", ref(t.c[2])}});
     },
     "4096:SINT32", 1, true, {}, {"c2"}, "{c2}"},
    {"attaching to an element synchronization: it has no setting data, no job stays",
     [](Replicas& t) {
         t.defineState("d", t.c[1], "A1");
         return call(t.replica(t.c[0], t.c[1]), {{"Operation", u16(8)}});
     },
     "4:SINT32", 0, false, {C01}, {}, ""},
    {"removal with an empty list removes nothing",
     [](Replicas& t) { return call(t.defineState("d", t.c[1], "A1"), {{"Operation", u16(4)}}); },
     "4096:SINT32", 1, true, {}, {}, ""},
    {"removal of a given synchronization",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         auto r = t.replica(t.c[2], t.c[3]);
         return call(r, {{"Operation", u16(4)}});
     },
     "4096:SINT32", 1, true, {C01}, {}, ""},
    {"removal for a define state: the first snapshot record of its volume",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         snapshotRecord(t, t.c[2], t.c[3]);
         snapshotRecord(t, t.c[0], t.c[1]);
         snapshotRecord(t, t.c[2], t.c[1]);
         return call(t.defineState("d", t.c[1], "A1"), {{"Operation", u16(4)}});
     },
     "4096:SINT32", 1, true,
     {C01, "QX c2>c3 7/-/-/-/-/-", "QX c2>c1 7/-/-/-/-/-"}, {}, ""},
    {"removal for a define state whose volume has no snapshot record removes nothing",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         snapshotRecord(t, t.c[1], t.c[2]);
         return call(t.defineState("d", t.c[1], "A1"), {{"Operation", u16(4)}});
     },
     "4096:SINT32", 1, true, {C01, "QX c1>c2 7/-/-/-/-/-"}, {}, ""},
    {"attaching without a target",
     [](Replicas& t) { return call(t.defineState("d", t.c[1], "A1"), {{"Operation", u16(8)}}); },
     "5:SINT32", 0, false, {}, {}, ""},
    {"no SettingsState",
     [](Replicas& t) {
         t.defineState("d", t.c[1], "A1");
         return Args{{"Operation", u16(8)}, {"TargetElement", ref(t.c[2])}};
     },
     "5:SINT32", 0, false, {}, {}, ""},
    {"a SettingsState without an instance",
     [](Replicas& t) {
         t.defineState("d", t.c[1], "A1");
         return Args{{"SettingsState", nullOf(T::TYPE_REFERENCE)},
                     {"Operation", u16(8)},
                     {"TargetElement", ref(t.c[2])}};
     },
     "5:SINT32", 0, false, {}, {}, ""},
    {"a SettingsState that is a volume",
     [](Replicas& t) {
         t.defineState("d", t.c[1], "A1");
         return call(t.c[1], {{"Operation", u16(8)}, {"TargetElement", ref(t.c[2])}});
     },
     "5:SINT32", 0, false, {}, {}, ""},
    {"a define state the session does not hold",
     [](Replicas& t) {
         xr::Load load;
         auto d = t.defineState("d", t.c[1], "A1");
         t.session().RemoveInstanceRefToInstIDMap(load, d->instanceName());
         return call(d, {{"Operation", u16(8)}, {"TargetElement", ref(t.c[2])}});
     },
     "5:SINT32", 0, false, {}, {}, ""},
    {"a synchronization the session does not hold",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return call(t.record("QX_StorageSynchronized_SV_SV", t.c[2], t.c[3]), {{"Operation", u16(4)}});
     },
     "5:SINT32", 0, false, {C01}, {}, ""},
    {"a TargetElement that is no logical element",
     [](Replicas& t) {
         auto d = t.defineState("d", t.c[1], "A1");
         return call(d, {{"Operation", u16(8)}, {"TargetElement", ref(t.byToken("d.aspect"))}});
     },
     "5:SINT32", 0, false, {}, {}, ""},
    {"a TargetElement the session does not hold",
     [](Replicas& t) {
         auto d = t.defineState("d", t.c[1], "A1");
         auto loose = t.sim.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                        {"DeviceID", "LOOSE"},
                                                        {"SystemCreationClassName", "Corv_StorageSystem"},
                                                        {"SystemName", Replicas::CORVANTA}});
         return call(d, {{"Operation", u16(8)}, {"TargetElement", ref(loose)}});
     },
     "5:SINT32", 0, false, {}, {}, ""},
    {"an Operation given as text",
     [](Replicas& t) {
         return call(t.defineState("d", t.c[1], "A1"),
                     {{"Operation", text("8")}, {"TargetElement", ref(t.c[2])}});
     },
     "5:SINT32", 0, false, {}, {}, ""},
};

class DefineStates : public ::testing::Test {
protected:
    static Replicas* t;
    static void SetUpTestSuite() { t = new Replicas("76", "DefineStateTest"); }
    static void TearDownTestSuite()
    {
        delete t;
        t = nullptr;
    }
};
Replicas* DefineStates::t = nullptr;

TEST_F(DefineStates, ModifySettingsDefineStateCases)
{
    int n = 0;
    for (const DefineCase& c : CASES) {
        xr::Load load;
        t->begin(++n);
        const std::string context = c.name;
        // Each case's aspect is its own.
        tapi::ParameterSet set = t->parameters(t->corvService, METHOD, c.setup(*t));
        const std::size_t jobsBefore = t->jobCount();
        EXPECT_EQ(c.code, answer(t->corvService->invokeMethod(METHOD, set))) << context;
        EXPECT_EQ(jobsBefore + c.jobsMade, t->jobCount()) << context;
        const tapi::InstanceRef job = t->jobOf(set, SERVICE, METHOD, KIND, context);
        EXPECT_EQ(c.jobOutput, static_cast<bool>(job)) << context;
        EXPECT_EQ(c.list, t->listed()) << context;
        EXPECT_EQ(c.targets, t->list("A1-safs")) << context;
        if (job) {
            EXPECT_EQ(c.jobTarget.empty() ? "" : t->expand(c.jobTarget),
                      t->session().GetInstanceRefFromJobVolRefMap(job->instanceName()))
                << context;
        }
        t->session().RemovestrVecRefMap(load, "A1-safs");
    }
}

TEST_F(DefineStates, TwoTargetsListTheLaterFirst)
{
    t->begin(100);
    auto d = t->defineState("d", t->c[1], "A2");
    for (int k : {2, 3}) {
        tapi::ParameterSet set = t->parameters(
            t->corvService, METHOD, call(d, {{"Operation", u16(8)}, {"TargetElement", ref(t->c[k])}}));
        EXPECT_EQ("4096:SINT32", answer(t->corvService->invokeMethod(METHOD, set)));
    }
    EXPECT_EQ((Names{"c3", "c2"}), t->list("A2-safs"));
}

}  // namespace
