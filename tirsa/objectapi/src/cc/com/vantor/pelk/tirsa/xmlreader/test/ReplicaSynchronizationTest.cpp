// ModifyReplicaSynchronization and ModifyListSynchronization on the
// replication service, called as a client calls them, through the
// instance's method dispatch. Each case checks the answer with its type,
// the Job and SettingsState outputs, the whole synchronization list, and
// the map entries and related lists the call may touch.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CallStores.h"
#include "SynchronizationFixture.h"
#include "XMLInstanceParser.h"

namespace {

using namespace syncfixture;
namespace rep = xr::replication;

const char SERVICE[] = "VANTOR_ReplicationService";
const char MODIFY[] = "ModifyReplicaSynchronization";
const char MODIFY_LIST[] = "ModifyListSynchronization";
const char NEWEST[] = "root/vantor:Farl_SettingsDefineState_SV_SAFS";

typedef std::vector<std::pair<std::string, std::string>> Mapped;
typedef std::map<std::string, Names> Lists;

// A record the session holds in its map but not on the list.
tapi::InstanceRef offTheList(Replicas& t, const tapi::InstanceRef& record)
{
    xr::Load load;
    t.session().removeSynchronization(load, record);
    return record;
}

// The define state a snapshot handed out: its volume, its aspect's
// identifier in the form the snapshot path builds, its registration.
void expectSnapshotState(Replicas& t, const tapi::ParameterSet& set, const std::string& volume,
                         const std::string& context)
{
    const tapi::Parameter* out = set.find("SettingsState");
    ASSERT_NE(nullptr, out) << context;
    EXPECT_EQ(&t.sim.cls(SERVICE).getMethod(MODIFY, false).getParameter("SettingsState"),
              &out->getDefinition())
        << context;
    const tapi::InstanceRef state = out->getValue().getReference();
    EXPECT_EQ("VANTOR_SettingsDefineState", state->getClass().getName()) << context;
    EXPECT_EQ(volume, t.token(Replicas::end(state, "ManagedElement"))) << context;
    const tapi::InstanceRef aspect = Replicas::end(state, "SettingData");
    ASSERT_TRUE(aspect) << context;
    EXPECT_EQ("VANTOR_SynchronizationAspect", aspect->getClass().getName()) << context;
    const std::string id = Replicas::shown(aspect, "InstanceID");
    const std::string head = t.expand("{" + volume + ".sys}+");
    const std::string tail =
        t.expand("+1+1+N+{" + volume + ".dev}+C+CORVANTA+000290017351+0+0+0+0");
    ASSERT_GT(id.size(), head.size() + tail.size()) << context << ": " << id;
    EXPECT_EQ(head, id.substr(0, head.size())) << context;
    EXPECT_EQ(tail, id.substr(id.size() - tail.size())) << context;
    // The time between them, as the object layer writes a date and time.
    const std::string time = id.substr(head.size(), id.size() - head.size() - tail.size());
    EXPECT_EQ(25u, time.size()) << context << ": " << time;
    EXPECT_EQ(state.get(), t.session().GetInstanceRefFromInstIDMap(state->instanceName()).get())
        << context;
    EXPECT_EQ(state.get(), t.session().GetInstanceRefFromInstIDMap(NEWEST).get()) << context;
}

// ------------------------------------------------------------ ModifyReplicaSynchronization

struct ModifyCase {
    const char* name;
    std::function<Args(Replicas&)> setup;
    std::string code;
    // The Job's kind; "" when the call gives no Job.
    std::string job;
    // Its ErrorDescription.
    std::string jobError;
    // The snapshot's define state for that volume; "" for none.
    std::string settingsState;
    Names list;
    Mapped mapped;
    Lists lists;
};

Args pairCall(uint16_t op, const tapi::InstanceRef& sync, const tapi::InstanceRef& pair)
{
    return {{"Operation", u16(op)}, {"Synchronization", ref(sync)}, {"SyncPair", refs({pair})}};
}

Args plainCall(uint16_t op, const tapi::InstanceRef& sync)
{
    return {{"Operation", u16(op)}, {"Synchronization", ref(sync)}};
}

const std::string C01 = "QX c0>c1 6/3/3/2/6/100";
const std::string C23 = "QX c2>c3 6/3/3/2/6/100";
const std::string PAIR01 = "{c1.dev}{c1.sys}{c0.dev}{c0.sys}";
const std::string PAIR10 = "{c0.dev}{c0.sys}{c1.dev}{c1.sys}";

const std::vector<ModifyCase> MODIFY_CASES = {
    {"failover of a Corvanta pair turns copy state 3 into 10",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return pairCall(10, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {"QX c0>c1 6/10/10/2/6/100"},
     {{PAIR01, "QX c0>c1 6/10/10/2/6/100"}}, {}},
    {"failback of a Corvanta pair at 10 gives 3",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.set(r, "CopyState", rep::u16(10));
         t.set(r, "VantorCopyState", rep::u32(10));
         return pairCall(11, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {C01}, {{PAIR01, C01}}, {}},
    {"failover changes only the current Corvanta record",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.replica(t.c[2], t.c[3]);
         return pairCall(10, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {"QX c0>c1 6/10/10/2/6/100", C23}, {}, {}},
    {"the pair's own record is found on the list and changed, not the given one",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         auto other = t.replica(t.c[2], t.c[3]);
         return pairCall(10, other, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {"QX c0>c1 6/10/10/2/6/100", C23}, {}, {}},
    {"failover of a Farlight pair toggles its records in both directions only",
     [](Replicas& t) {
         auto r = t.replica(t.f[0], t.f[1]);
         t.set(r, "CopyState", rep::u16(3));
         auto back = t.replica(t.f[1], t.f[0]);
         t.set(back, "CopyState", rep::u16(10));
         auto other = t.replica(t.f[2], t.f[3]);
         t.set(other, "CopyState", rep::u16(3));
         return pairCall(10, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "",
     {"CIM f0>f1 6/10/-/2/6/100", "CIM f1>f0 6/3/-/2/6/100", "CIM f2>f3 6/3/-/2/6/100"}, {}, {}},
    {"a Farlight record without a copy state fails over to 3",
     [](Replicas& t) {
         auto r = t.replica(t.f[0], t.f[1]);
         return pairCall(11, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {"CIM f0>f1 6/3/-/2/6/100"}, {}, {}},
    {"role reversal of a Corvanta pair at 3: one swapped record at 10 under the pair key",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.named("old", r);
         return pairCall(20, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {"QX c1>c0 6/10/10/2/6/100"},
     {{PAIR01, "QX c1>c0 6/10/10/2/6/100"}, {PAIR10, "<none>"}, {"{old}", "<none>"}},
     {{"{c0.dev}+{c0.sys}-vostrel", {"c1"}}}},
    {"role reversal of a Corvanta pair at 10 gives 3",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.set(r, "CopyState", rep::u16(10));
         auto other = t.replica(t.c[2], t.c[3]);
         (void)other;
         return pairCall(20, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {C23, "QX c1>c0 6/3/3/2/6/100"},
     {{PAIR01, "QX c1>c0 6/3/3/2/6/100"}}, {{"{c0.dev}+{c0.sys}-vostrel", {"c1"}}}},
    {"detach takes the record off the list and out of the map",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return plainCall(8, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {}, {{PAIR01, "<none>"}}, {}},
    {"removing a sync pair named in SyncPair takes its record off",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return pairCall(13, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {}, {}, {}},
    {"a removal takes only the record the synchronization names",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         auto r = t.replica(t.c[2], t.c[3]);
         return plainCall(8, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {C01}, {}, {}},
    {"a Farlight element record given without SyncPair has no synced end: nothing is done",
     [](Replicas& t) {
         auto r = t.replica(t.f[0], t.f[1]);
         return plainCall(10, r);
     },
     "0:UINT32", "", "", "", {"CIM f0>f1 6/-/-/2/6/100"}, {}, {}},
    {"any operation on a record of Farlight volumes removes it",
     [](Replicas& t) {
         xr::Load load;
         auto r = t.record("QX_StorageSynchronized_SV_SV", t.f[0], t.f[1], {{"SyncType", rep::u16(6)}});
         rep::registerSynchronization(load, t.session(), r, t.f[0], t.f[1]);
         return plainCall(6, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {}, {}, {}},
    {"failover without SyncPair restores a snapshot of the Corvanta pair",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return plainCall(10, r);
     },
     "0:UINT32", "RestoreSnapshot", "", "c1", {C01, "QX c0>c1 7/-/-/-/-/-"}, {{PAIR01, C01}}, {}},
    {"without Operation a snapshot is restored",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return Args{{"Synchronization", ref(r)}};
     },
     "0:UINT32", "RestoreSnapshot", "", "c1", {C01, "QX c0>c1 7/-/-/-/-/-"}, {}, {}},
    {"deactivate deletes a snapshot",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return plainCall(7, r);
     },
     "0:UINT32", "DeleteSnapshot", "", "c1", {C01, "QX c0>c1 7/-/-/-/-/-"}, {}, {}},
    {"AddSyncPair with a pair that has no record: the given synchronization, listed once",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         auto p = offTheList(t, t.replica(t.c[2], t.c[3]));
         return pairCall(5, r, p);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {C01}, {},
     {{"{c0}+lomarvols", {"c2"}},
      {"{c1}+lomarvols", {"c3"}},
      {"{c2}+RG", {"c0"}},
      {"{c3}+RG", {"c1"}},
      {"{c2}+sys", {"c3"}}}},
    {"AddSyncPair puts a record taken off the list back, once",
     [](Replicas& t) {
         auto r = offTheList(t, t.replica(t.c[0], t.c[1]));
         t.named("r", r);
         return pairCall(5, r, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {C01}, {{"{r}", C01}},
     {{"{c0}+lomarvols", {"c0"}},
      {"{c1}+lomarvols", {"c1"}},
      {"{c0}+RG", {"c0"}},
      {"{c1}+RG", {"c1"}},
      {"{c0}+sys", {"c1"}}}},
    {"a group synchronization whose groups list no volumes: nothing is done",
     [](Replicas& t) {
         auto g = t.groupRecord(t.group("g1", "G1", {}), t.group("g2", "G2", {}));
         return pairCall(10, g, t.replica(t.c[0], t.c[1]));
     },
     "0:UINT32", "", "", "", {"GRP g1>g2 7/4/-/-/-/-", C01}, {}, {}},
    {"detach of a group synchronization takes it off the list",
     [](Replicas& t) {
         auto g = t.groupRecord(t.group("g1", "G1", {}), t.group("g2", "G2", {}));
         return plainCall(8, g);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {}, {}, {}},
    {"a group synchronization of Corvanta volumes snapshots their first volumes",
     [](Replicas& t) {
         auto g = t.groupRecord(t.group("g1", "G1", {t.c[0], t.c[2]}),
                                t.group("g2", "G2", {t.c[1]}));
         return plainCall(0, g);
     },
     "0:UINT32", "RestoreSnapshot", "", "c1", {"GRP g1>g2 7/4/-/-/-/-", "QX c0>c1 7/-/-/-/-/-"}, {},
     {}},
    {"a group synchronization ignores SyncPair: pair operations go by its volumes",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         auto g = t.groupRecord(t.group("g1", "G1", {t.c[2]}), t.group("g2", "G2", {t.f[1]}));
         return pairCall(5, g, r);
     },
     "0:UINT32", "CreateGroupReplica", "", "", {C01}, {}, {{"{c0}+lomarvols", {}}}},
    {"a group whose source lists no volume has no snapshot",
     [](Replicas& t) {
         auto g = t.groupRecord(t.group("g1", "G1", {}), t.group("g2", "G2", {t.c[1]}));
         return plainCall(0, g);
     },
     "5:UINT32", "", "", "", {"GRP g1>g2 7/4/-/-/-/-"}, {}, {}},
    {"forced failure on the removal path: the work done is not kept, no job",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.failNext(t.corvService, MODIFY, 1);
         return plainCall(8, r);
     },
     "4:UINT32", "", "", "", {C01}, {}, {}},
    {"forced failure on the failover path: nothing kept",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.failNext(t.corvService, MODIFY, 1);
         return pairCall(10, r, r);
     },
     "4:UINT32", "", "", "", {C01}, {}, {}},
    {"forced failure on the snapshot path answers a signed 4 and keeps nothing",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         t.failNext(t.corvService, MODIFY, 1);
         return plainCall(0, r);
     },
     "4:SINT32", "", "", "", {C01}, {}, {}},
    {"no Synchronization",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", u16(8)}};
     },
     "5:UINT32", "", "", "", {C01}, {}, {}},
    {"a Synchronization without an instance",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", u16(8)}, {"Synchronization", nullOf(T::TYPE_REFERENCE)}};
     },
     "5:UINT32", "", "", "", {C01}, {}, {}},
    {"a Synchronization that is a volume",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return plainCall(8, t.c[1]);
     },
     "5:UINT32", "", "", "", {C01}, {}, {}},
    {"a Synchronization the session does not hold",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return plainCall(8, t.record("QX_StorageSynchronized_SV_SV", t.c[2], t.c[3]));
     },
     "5:UINT32", "", "", "", {C01}, {}, {}},
    {"a Synchronization given as text",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", u16(8)}, {"Synchronization", text("QX_StorageSynchronized_SV_SV")}};
     },
     "5:UINT32", "", "", "", {C01}, {}, {}},
    {"an empty SyncPair",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", u16(20)}, {"Synchronization", ref(r)}, {"SyncPair", emptyRefs()}};
     },
     "5:UINT32", "", "", "", {C01}, {{PAIR01, C01}}, {}},
    {"a SyncPair of volumes",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", u16(5)}, {"Synchronization", ref(r)}, {"SyncPair", refs({t.c[0]})}};
     },
     "5:UINT32", "", "", "", {C01}, {}, {{"{c0}+lomarvols", {}}}},
    {"an Operation given as text",
     [](Replicas& t) {
         auto r = t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", text("8")}, {"Synchronization", ref(r)}};
     },
     "5:UINT32", "", "", "", {C01}, {}, {}},
};

class Modify : public ::testing::Test {
protected:
    static Replicas* t;
    static void SetUpTestSuite() { t = new Replicas(); }
    static void TearDownTestSuite()
    {
        delete t;
        t = nullptr;
    }
};
Replicas* Modify::t = nullptr;

TEST_F(Modify, ReplicaSynchronizationCases)
{
    int n = 0;
    for (const ModifyCase& c : MODIFY_CASES) {
        t->begin(++n);
        const std::string context = c.name;
        tapi::ParameterSet set = t->parameters(t->corvService, MODIFY, c.setup(*t));
        const std::size_t jobsBefore = t->jobCount();
        const tapi::Value result = t->corvService->invokeMethod(MODIFY, set);
        EXPECT_EQ(c.code, answer(result)) << context;
        const tapi::InstanceRef job = t->jobOf(set, SERVICE, MODIFY, c.job, context);
        EXPECT_EQ(!c.job.empty(), static_cast<bool>(job)) << context;
        EXPECT_EQ(jobsBefore + (c.job.empty() ? 0 : 1), t->jobCount()) << context;
        if (job) {
            // The job takes no time: it ended as the call's change was kept,
            // failed where the method marked it so.
            const std::string told = c.jobError == "failOnDemand" ? "The operation failed on demand" : c.jobError;
            EXPECT_EQ(told, Replicas::shown(job, "ErrorDescription")) << context;
        }
        if (c.settingsState.empty()) {
            EXPECT_EQ(nullptr, set.find("SettingsState")) << context;
        } else {
            expectSnapshotState(*t, set, c.settingsState, context);
        }
        EXPECT_EQ(c.list, t->listed()) << context;
        for (const auto& entry : c.mapped)
            EXPECT_EQ(entry.second, t->mapped(entry.first)) << context << ": map " << entry.first;
        for (const auto& entry : c.lists)
            EXPECT_EQ(entry.second, t->list(entry.first)) << context << ": list " << entry.first;
    }
}

TEST_F(Modify, MethodNamesInOtherCasesReachTheHandlers)
{
    t->begin(100);
    auto r = t->replica(t->c[0], t->c[1]);
    tapi::ParameterSet set = t->parameters(t->corvService, MODIFY, plainCall(8, r));
    EXPECT_EQ("0:UINT32", answer(t->corvService->invokeMethod("modifyreplicasynchronization", set)));
    EXPECT_EQ(Names{}, t->listed());
    auto s = t->replica(t->c[2], t->c[3]);
    tapi::ParameterSet list = t->parameters(t->corvService, MODIFY_LIST,
                                            {{"Synchronization", refs({s})}});
    EXPECT_EQ("0:SINT32", answer(t->corvService->invokeMethod("MODIFYLISTSYNCHRONIZATION", list)));
    EXPECT_EQ(Names{"QX c2>c3 6/7/3/2/6/100"}, t->listed());
}

// Detached, a synchronization is gone from every way a client reads it:
// the list the enumeration gives, its name and its pair's key.
TEST_F(Modify, ADetachedSynchronizationIsReadNoMore)
{
    t->begin(102);
    auto r = t->replica(t->c[0], t->c[1]);
    const std::string name = r->instanceName();
    const std::string pairKey = Replicas::shown(t->c[1], "DeviceID") + Replicas::shown(t->c[1], "SystemName") +
                                Replicas::shown(t->c[0], "DeviceID") + Replicas::shown(t->c[0], "SystemName");
    ASSERT_EQ(r.get(), t->session().GetInstanceRefFromInstIDMap(name).get());
    ASSERT_EQ(r.get(), t->session().GetInstanceRefFromInstIDMap(pairKey).get());
    tapi::ParameterSet set = t->parameters(t->corvService, MODIFY, plainCall(8, r));
    EXPECT_EQ("0:UINT32", answer(t->corvService->invokeMethod(MODIFY, set)));
    EXPECT_EQ(Names{}, t->listed());
    EXPECT_FALSE(t->session().GetInstanceRefFromInstIDMap(name));
    EXPECT_FALSE(t->session().GetInstanceRefFromInstIDMap(pairKey));
    tapi::InstanceRef read;
    try {
        read = t->session().findInstance(name, tapi::PropertySet::EMPTY);
    } catch (const tapi::Exception&) {
    }
    EXPECT_FALSE(read) << name;
}

TEST_F(Modify, ForcedFailuresCountDown)
{
    t->begin(101);
    t->failNext(t->corvService, MODIFY, 2);
    const std::string key = "CORVANTA+000290017351+ModifyReplicaSynchronization";
    auto r = t->replica(t->c[0], t->c[1]);
    for (const char* expected : {"4:UINT32", "4:UINT32", "0:UINT32"}) {
        tapi::ParameterSet set = t->parameters(t->corvService, MODIFY, plainCall(8, r));
        EXPECT_EQ(expected, answer(t->corvService->invokeMethod(MODIFY, set)));
        // A call told it failed keeps nothing: no job, the record stays.
        if (std::string(expected) != "0:UINT32") {
            EXPECT_EQ(nullptr, set.find("Job"));
            EXPECT_EQ(Names{C01}, t->listed());
            continue;
        }
        const tapi::InstanceRef job =
            t->jobOf(set, SERVICE, MODIFY, "CreateGroupReplica", expected);
        ASSERT_TRUE(job);
        EXPECT_EQ("", Replicas::shown(job, "ErrorDescription"));
        EXPECT_EQ(Names{}, t->listed());
    }
    EXPECT_EQ(0u, t->session().getFailOnDemandOperation(key));
}

TEST_F(Modify, NoForcedFailureWhereNoJobIsMade)
{
    t->begin(102);
    auto r = t->replica(t->f[0], t->f[1]);
    t->failNext(t->farlService, MODIFY, 1);
    tapi::ParameterSet set = t->parameters(t->farlService, MODIFY, plainCall(10, r));
    EXPECT_EQ("0:UINT32", answer(t->farlService->invokeMethod(MODIFY, set)));
    EXPECT_EQ(nullptr, set.find("Job"));
    EXPECT_EQ(1u, t->session().getFailOnDemandOperation("Farlight+7041385209+" +
                                                        std::string(MODIFY)));
}

TEST_F(Modify, TheNewestDefineStateIsNamedByTheFixedKey)
{
    t->begin(103);
    auto r = t->replica(t->c[0], t->c[1]);
    auto s = t->replica(t->c[2], t->c[3]);
    tapi::ParameterSet first = t->parameters(t->corvService, MODIFY, plainCall(0, r));
    t->corvService->invokeMethod(MODIFY, first);
    tapi::ParameterSet second = t->parameters(t->corvService, MODIFY, plainCall(0, s));
    t->corvService->invokeMethod(MODIFY, second);
    const tapi::InstanceRef newest = second.find("SettingsState")->getValue().getReference();
    EXPECT_EQ(newest.get(), t->session().GetInstanceRefFromInstIDMap(NEWEST).get());
    EXPECT_EQ("c3", t->token(Replicas::end(newest, "ManagedElement")));
    // The object layer's lookup of that name answers it as well.
    EXPECT_EQ(newest.get(), t->session().findInstance(NEWEST, tapi::PropertySet::EMPTY).get());
}

// Eight callers at once: each adds the same record taken off the list as a
// pair, detaches a record of its own, and asks for the relationships and
// changes a list while the others change the list. The shared record is
// listed once, every own record is gone, and every call answered as alone.
TEST_F(Modify, ConcurrentChangesKeepEachRecordOnceOnTheList)
{
    t->begin(104);
    auto shared = offTheList(*t, t->replica(t->c[0], t->c[1]));
    std::vector<tapi::InstanceRef> own;
    for (int n = 0; n < 8; ++n) {
        auto v0 = t->volume("t" + std::to_string(n) + "a", "Corv_StorageVolume",
                            "T" + std::to_string(n) + "A", Replicas::CORVANTA);
        auto v1 = t->volume("t" + std::to_string(n) + "b", "Corv_StorageVolume",
                            "T" + std::to_string(n) + "B", Replicas::CORVANTA);
        own.push_back(t->replica(v0, v1));
    }
    std::vector<std::string> answers(8 * 4);
    std::vector<std::thread> callers;
    for (int n = 0; n < 8; ++n)
        callers.emplace_back([&, n] {
            tapi::ParameterSet add = t->parameters(t->corvService, MODIFY, pairCall(5, shared, shared));
            answers[n * 4] = answer(t->corvService->invokeMethod(MODIFY, add));
            tapi::ParameterSet detach = t->parameters(t->corvService, MODIFY, plainCall(8, own[n]));
            answers[n * 4 + 1] = answer(t->corvService->invokeMethod(MODIFY, detach));
            tapi::ParameterSet query =
                t->parameters(t->corvService, "GetReplicationRelationships", {});
            answers[n * 4 + 2] =
                answer(t->corvService->invokeMethod("GetReplicationRelationships", query));
            tapi::ParameterSet list = t->parameters(t->corvService, MODIFY_LIST,
                                                    {{"Synchronization", refs({shared})}});
            answers[n * 4 + 3] = answer(t->corvService->invokeMethod(MODIFY_LIST, list));
        });
    for (std::thread& caller : callers)
        caller.join();
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ((Names{"0:UINT32", "0:UINT32", "0:SINT32", "0:SINT32"}),
                  (Names{answers[n * 4], answers[n * 4 + 1], answers[n * 4 + 2], answers[n * 4 + 3]}))
            << "caller " << n;
    EXPECT_EQ(Names{"QX c0>c1 6/7/3/2/6/100"}, t->listed());
}

// A replica made as a client makes it (CreateElementReplica without a
// target, its job read once) taken through failover, failback, role
// reversal and removal, with the relationship query between the steps.
TEST_F(Modify, AReplicaMadeByItsJobFailsOverReversesAndGoes)
{
    t->begin(105);
    const tapi::InstanceRef service = t->named("shipped", t->first("Corv_ReplicationService"));
    const tapi::InstanceRef source = t->named("source", t->first("Corv_StorageVolume"));
    tapi::ParameterSet create = t->parameters(
        service, "CreateElementReplica", {{"SourceElement", ref(source)}, {"SyncType", u16(6)}});
    ASSERT_EQ("4096:SINT32", answer(service->invokeMethod("CreateElementReplica", create)));
    const tapi::InstanceRef job =
        t->jobOf(create, SERVICE, "CreateElementReplica", "CreateReplica", "creation");
    ASSERT_TRUE(job);
    ASSERT_TRUE(t->sim.ended(job));
    const Refs made = t->session().synchronizationsCopy();
    ASSERT_EQ(1u, made.size());
    const tapi::InstanceRef record = made.front();
    t->named("target", Replicas::end(record, "SyncedElement"));
    EXPECT_EQ(Names{"QX source>target 6/0/-/2/6/100"}, t->listed());

    auto step = [&](uint16_t op, const tapi::InstanceRef& on) {
        tapi::ParameterSet set = t->parameters(service, MODIFY, pairCall(op, on, on));
        EXPECT_EQ("0:UINT32", answer(service->invokeMethod(MODIFY, set))) << "operation " << op;
        EXPECT_TRUE(t->jobOf(set, SERVICE, MODIFY, "CreateGroupReplica", "step"));
    };
    step(10, record);
    EXPECT_EQ(Names{"QX source>target 6/3/3/2/6/100"}, t->listed());
    step(11, record);
    EXPECT_EQ(Names{"QX source>target 6/10/10/2/6/100"}, t->listed());
    step(20, record);
    EXPECT_EQ(Names{"QX target>source 6/3/3/2/6/100"}, t->listed());
    EXPECT_EQ("QX target>source 6/3/3/2/6/100",
              t->mapped("{target.dev}{target.sys}{source.dev}{source.sys}"));

    tapi::ParameterSet query = t->parameters(service, "GetReplicationRelationships", {});
    EXPECT_EQ("0:SINT32", answer(service->invokeMethod("GetReplicationRelationships", query)));
    EXPECT_EQ(Names{"QX target>source 6/3/3/2/6/100"},
              t->describeAll(query.find("Synchronizations")->getValue().getReferenceArray()));

    const tapi::InstanceRef reversed = t->session().synchronizationsCopy().front();
    tapi::ParameterSet detach = t->parameters(service, MODIFY, plainCall(8, reversed));
    EXPECT_EQ("0:UINT32", answer(service->invokeMethod(MODIFY, detach)));
    EXPECT_EQ(Names{}, t->listed());
    EXPECT_EQ(0u, t->instancesOf("CIM_StorageSynchronized").size());
}

// The array's own deletion of a volume (the event trigger's) takes the
// synchronizations that name it along, as a client's deletion does: none
// is left naming a volume that went.
TEST_F(Modify, AVolumeTheTriggerDeletesTakesItsSynchronizationsAlong)
{
    t->begin(105);
    const tapi::InstanceRef service = t->named("shipped", t->first("Corv_ReplicationService"));
    // A volume of the data, which the trigger deletes.
    tapi::InstanceRef data;
    for (const tapi::InstanceRef& volume : t->instancesOf("Corv_StorageVolume")) {
        xr::XMLInstance record;
        std::string className;
        if (!data && t->session().recordNamed(volume->instanceName(), record, className))
            data = volume;
    }
    ASSERT_TRUE(data);
    const tapi::InstanceRef source = t->named("source", data);
    tapi::ParameterSet create = t->parameters(
        service, "CreateElementReplica", {{"SourceElement", ref(source)}, {"SyncType", u16(8)}});
    ASSERT_EQ("4096:SINT32", answer(service->invokeMethod("CreateElementReplica", create)));
    const tapi::InstanceRef job = t->jobOf(create, SERVICE, "CreateElementReplica", "CreateReplica", "creation");
    ASSERT_TRUE(job);
    ASSERT_TRUE(t->sim.ended(job));
    ASSERT_EQ(1u, t->session().synchronizationsCopy().size());
    const tapi::ClassDef* volumes = t->session().findClass("Corv_StorageVolume", true);
    ASSERT_TRUE(volumes != nullptr);
    // Every volume the trigger finds, one after the other.
    for (std::size_t gone = 0;; ++gone) {
        ASSERT_LT(gone, 1000u);
        xr::CallStores change(t->session());
        try {
            t->session().deleteInstance(change, *volumes);
        } catch (const tapi::Exception&) {
            change.abandon();
            break;
        }
        change.commit();
    }
    EXPECT_FALSE(t->session().GetInstanceRefFromInstIDMap(source->instanceName()));
    EXPECT_EQ(Names{}, t->listed());
    EXPECT_EQ(0u, t->instancesOf("CIM_StorageSynchronized").size());
}

// The separator of SMI-S 8.0 mode in the replica-target key of a reversal.
TEST(ModifyIn80Mode, ReversalListsTheTargetUnderTheLongSeparator)
{
    Replicas t("80", "SyncTest80");
    auto r = t.replica(t.c[0], t.c[1]);
    tapi::ParameterSet set = t.parameters(t.corvService, MODIFY, pairCall(20, r, r));
    EXPECT_EQ("0:UINT32", answer(t.corvService->invokeMethod(MODIFY, set)));
    EXPECT_EQ(Names{"c1"}, t.list("{c0.dev}-+-{c0.sys}-vostrel"));
    EXPECT_EQ(Names{}, t.list("{c0.dev}+{c0.sys}-vostrel"));
    EXPECT_EQ(Names{"QX c1>c0 6/10/10/2/6/100"}, t.listed());
}

// ------------------------------------------------------------ ModifyListSynchronization

struct ListCase {
    const char* name;
    std::function<Args(Replicas&)> setup;
    std::string code;
    bool job;
    Names list;
};

const std::vector<ListCase> LIST_CASES = {
    {"every given synchronization gets copy state 7",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         auto b = t.replica(t.c[2], t.c[3]);
         return Args{{"Synchronization", refs({a, b})}};
     },
     "0:SINT32", true, {"QX c0>c1 6/7/3/2/6/100", "QX c2>c3 6/7/3/2/6/100"}},
    {"only the given ones change",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         auto b = t.replica(t.c[2], t.c[3]);
         return Args{{"Synchronization", refs({b})}};
     },
     "0:SINT32", true, {C01, "QX c2>c3 6/7/3/2/6/100"}},
    {"group and Farlight synchronizations alike",
     [](Replicas& t) {
         auto g = t.groupRecord(t.group("g1", "G1", {}), t.group("g2", "G2", {}));
         auto r = t.replica(t.f[0], t.f[1]);
         return Args{{"Synchronization", refs({g, r})}};
     },
     "0:SINT32", true, {"GRP g1>g2 7/7/-/-/-/-", "CIM f0>f1 6/7/-/2/6/100"}},
    {"an empty array changes nothing and still starts a job",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return Args{{"Synchronization", emptyRefs()}};
     },
     "0:SINT32", true, {C01}},
    {"Operation is not read",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         return Args{{"Operation", text("any")}, {"Synchronization", refs({a})}};
     },
     "0:SINT32", true, {"QX c0>c1 6/7/3/2/6/100"}},
    {"a forced failure: uint32 4, the work done not kept",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         t.failNext(t.corvService, MODIFY_LIST, 1);
         return Args{{"Synchronization", refs({a})}};
     },
     "4:UINT32", false, {C01}},
    {"no Synchronization",
     [](Replicas& t) {
         t.replica(t.c[0], t.c[1]);
         return Args{};
     },
     "5:SINT32", false, {C01}},
    {"a volume among them changes none",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         return Args{{"Synchronization", refs({a, t.c[2]})}};
     },
     "5:SINT32", false, {C01}},
    {"a synchronization the session does not hold changes none",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         return Args{{"Synchronization",
                      refs({a, t.record("QX_StorageSynchronized_SV_SV", t.c[2], t.c[3])})}};
     },
     "5:SINT32", false, {C01}},
    {"an element without an instance changes none",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         return Args{{"Synchronization", refs({a, tapi::InstanceRef()})}};
     },
     "5:SINT32", false, {C01}},
    {"a single reference counts as an array of one",
     [](Replicas& t) {
         auto a = t.replica(t.c[0], t.c[1]);
         return Args{{"Synchronization", ref(a)}};
     },
     "0:SINT32", true, {"QX c0>c1 6/7/3/2/6/100"}},
};

TEST_F(Modify, ListSynchronizationCases)
{
    int n = 200;
    for (const ListCase& c : LIST_CASES) {
        t->begin(++n);
        const std::string context = c.name;
        tapi::ParameterSet set = t->parameters(t->corvService, MODIFY_LIST, c.setup(*t));
        const std::size_t jobsBefore = t->jobCount();
        EXPECT_EQ(c.code, answer(t->corvService->invokeMethod(MODIFY_LIST, set))) << context;
        const tapi::InstanceRef job =
            t->jobOf(set, SERVICE, MODIFY_LIST, "CreateGroupReplica", context);
        EXPECT_EQ(c.job, static_cast<bool>(job)) << context;
        EXPECT_EQ(jobsBefore + (c.job ? 1 : 0), t->jobCount()) << context;
        if (job) {
            EXPECT_EQ("", Replicas::shown(job, "ErrorDescription")) << context;
        }
        EXPECT_EQ(c.list, t->listed()) << context;
    }
}

}  // namespace
