// CreateGroupReplica and CreateGroupReplicaFromElementSynchronizations of
// the replication service on the shipped array, through the instance's
// method dispatch. Source groups are made as a client makes them (CreateGroup
// and AddMembers); each case checks the answer, the outputs and their
// definitions, the target group, the group synchronization, every list the
// call writes, the job and the records the synchronization list gained.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReplicationGroupSupport.h"

namespace {

using namespace rgtest;
typedef std::map<std::string, Names> Lists;
typedef std::map<std::string, tapi::InstanceRef> Tokens;

const char SERVICE_CLASS[] = "VANTOR_ReplicationService";
const char OF_SYSTEM[] = "+Corv_StorageSystem-QX_ReplicationGroup";

class Replicas : public Array {
public:
    explicit Replicas(const std::string& version) : Array(version, Texts(), "GroupReplicasTest") {}

    tapi::InstanceRef token(const std::string& t, const tapi::InstanceRef& instance)
    {
        byToken[t] = instance;
        return name(t, instance);
    }
    // The group of that name with the members, and the members of AddMembers
    // in its member list.
    tapi::InstanceRef group(const std::string& token, const Refs& members, const Refs& added = {})
    {
        const tapi::InstanceRef g = createGroup("grp" + token, members, token);
        byToken[token] = g;
        if (!added.empty()) {
            tapi::ParameterSet set = parameters(
                "AddMembers", {{"ReplicationGroup", ref(g)}, {"Members", refs(added)}});
            EXPECT_EQ(sint32(4096), code(call("AddMembers", set)));
        }
        return g;
    }
    // "<source>><target> c<CopyState> m<Mode>", each replica target named
    // "t" + its source's name.
    std::string record(const tapi::InstanceRef& r)
    {
        const tapi::InstanceRef source = r->getProperty("SystemElement").getValue().getReference();
        const tapi::InstanceRef target = r->getProperty("SyncedElement").getValue().getReference();
        return shortName(source) + ">" + shortName(target) + " c" + shown(r, "CopyState") + " m" +
               shown(r, "Mode");
    }
    // The list under "<token><suffix>"; "<token>id" stands for the
    // instance's InstanceID.
    std::string key(const std::string& k)
    {
        const std::size_t cut = k.find_first_of("-+");
        std::string t = k.substr(0, cut);
        const bool byId = t.size() > 2 && t.compare(t.size() - 2, 2, "id") == 0;
        if (byId)
            t.erase(t.size() - 2);
        const tapi::InstanceRef& instance = byToken.at(t);
        return (byId ? instance->getProperty("InstanceID").getValue().getString()
                     : instance->instanceName()) +
               k.substr(cut);
    }
    Tokens byToken;
};

// ---------------------------------------------------------------- CreateGroupReplica

struct ReplicaCase {
    const char* name;
    const char* version;
    // Makes the groups (tokens SG, TG, C) of the volumes v0 to v5 and gives
    // the arguments.
    std::function<Args(Replicas&, const Refs&)> args;
    std::string answer;
    bool job;
    bool related;
    // The target group the call makes; empty when it makes none.
    std::string targetId;
    Lists lists;
    // The records the synchronization list gained, in order.
    Names records;
};

const std::vector<ReplicaCase> REPLICA_CASES = {
    {"source group only, members in the member list: one replica each, in order", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {}, {v[2], v[1], v[0]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}};
     },
     sint32(0), true, true, "$T$P1$P$S",
     {{"SGid+cg", {"v0", "v1", "v2"}}, {"TGid+cg", {"tv2", "tv1", "tv0"}}, {"TG+lomarvols", {}},
      {"SG+RG", {"GR"}}},
     {"v0>tv0 c0 m<unset>", "v1>tv1 c0 m<unset>", "v2>tv2 c0 m<unset>"}},
    {"remote members: each source paired with its own target", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0], v[1]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}};
     },
     sint32(0), true, true, "$T$P1$P$S",
     {{"SG+lomarvols", {"v1", "v0"}}, {"TG+lomarvols", {"tv0", "tv1"}}, {"TGid+cg", {}},
      {"SG+RG", {"GR"}}},
     {"v1>tv1 c0 m<unset>", "v0>tv0 c0 m<unset>", "v1>tv1 c3 m3", "v0>tv0 c3 m3"}},
    {"the mode goes to the pairs", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"Mode", u16(2)}};
     },
     sint32(0), true, true, "$T$P1$P$S", {{"TG+lomarvols", {"tv0"}}},
     {"v0>tv0 c0 m<unset>", "v0>tv0 c3 m2"}},
    {"a target group given: no replicas, pairs by position", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0], v[1]});
         t.group("TG", {v[2], v[3]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])}};
     },
     sint32(0), true, true, "",
     {{"SG+lomarvols", {"v1", "v0"}}, {"TG+lomarvols", {"v3", "v2"}}, {"SG+RG", {"GR"}}},
     {"v1>v3 c3 m3", "v0>v2 c3 m3"}},
    {"remote lists of different lengths: no pair, the groups still related", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0], v[1]});
         t.group("TG", {v[2]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])}};
     },
     sint32(0), true, true, "", {{"SG+RG", {"GR"}}}, {}},
    {"a collection given: the pairs are filed under it", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0]});
         t.group("TG", {v[2]});
         t.group("C", {});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])},
                     {"ConnectivityCollection", ref(t.byToken["C"])}};
     },
     sint32(0), true, true, "",
     {{"Cid+cg", {"v0"}}, {"v0+RG", {"C", "SG"}}, {"TGid+cg", {"v2"}}, {"SGid+cg", {"v0"}}},
     {"v0>v2 c3 m3"}},
    {"the method name in lower case", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0]});
         t.group("TG", {v[1]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])},
                     {"*method", text("creategroupreplica")}};
     },
     sint32(0), true, true, "", {{"SG+RG", {"GR"}}}, {"v0>v1 c3 m3"}},
    {"no source group: 5 before any work", "46",
     [](Replicas& t, const Refs& v) {
         t.group("TG", {v[1]});
         return Args{{"TargetGroup", ref(t.byToken["TG"])}};
     },
     sint32(5), false, false, "", {}, {}},
    {"a volume as the source group: 4, not even the job", "46",
     [](Replicas&, const Refs& v) { return Args{{"SourceGroup", ref(v[0])}}; },
     sint32(4), false, false, "", {{"v0+RG", {}}}, {}},
    {"a source group the array does not hold: 4, not even the job", "46",
     [](Replicas& t, const Refs&) {
         return Args{{"SourceGroup",
                      ref(t.token("SG", t.sim.make("QX_ReplicationGroup",
                                                   {{"InstanceID", t.tag + "+stranger"}})))}};
     },
     sint32(4), false, false, "", {{"SG+RG", {}}}, {}},
    {"a mode of the wrong type: 4, not even the job", "46",
     [](Replicas& t, const Refs& v) {
         t.group("SG", {v[0]});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"Mode", text("3")}};
     },
     sint32(4), false, false, "", {{"SG+RG", {}}}, {}},
    {"80: the target group takes the serial and the generated name", "80",
     [](Replicas& t, const Refs&) {
         t.group("SG", {});
         return Args{{"SourceGroup", ref(t.byToken["SG"])}};
     },
     sint32(0), true, true, "$N+VANTOR_SMI_RG$T", {{"TG+lomarvols", {}}, {"SG+RG", {"GR"}}}, {}},
};

std::set<std::string> notified(Replicas& t, const std::string& notify)
{
    std::set<std::string> out;
    for (const std::string& name : t.registered(JOB_PREFIX)) {
        const tapi::InstanceRef job = t.sim.session().GetInstanceRefFromInstIDMap(name);
        if (job && t.shown(job, "Notify") == notify)
            out.insert(name);
    }
    return out;
}

TEST(GroupReplicas, CreateGroupReplicaCases)
{
    std::map<std::string, std::unique_ptr<Replicas>> arrays;
    int index = 0;
    for (const ReplicaCase& c : REPLICA_CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Replicas>& slot = arrays[c.version];
        if (!slot)
            slot.reset(new Replicas(c.version));
        Replicas& t = *slot;
        t.tokens.clear();
        t.byToken.clear();
        t.begin(index++);
        const Refs v = t.volumes(6);
        for (std::size_t i = 0; i < v.size(); ++i)
            t.byToken["v" + std::to_string(i)] = v[i];
        Args args = c.args(t, v);
        std::string method = "CreateGroupReplica";
        if (!args.empty() && args.back().name == "*method") {
            method = args.back().value.getString();
            args.pop_back();
        }
        const std::set<std::string> groupsBefore = t.registered(GROUP_PREFIX);
        const std::set<std::string> jobsBefore = notified(t, "CreateGroupReplica");
        const std::size_t syncBefore = t.synchronizations().size();

        tapi::ParameterSet set = t.parameters("CreateGroupReplica", args);
        const int64_t from = nowMicros();
        EXPECT_EQ(c.answer, code(t.call(method, set)));
        const int64_t to = nowMicros();

        for (const tapi::InstanceRef& volume : v)
            if (const tapi::InstanceRef target =
                    t.sim.session().GetInstanceRefFromVoltoVolRefMap(volume)) {
                t.token("t" + t.shortName(volume), target);
                EXPECT_EQ("12", t.shown(target, "Usage")) << "replica of " << t.shortName(volume);
            }

        std::vector<std::string> jobs;
        for (const std::string& j : notified(t, "CreateGroupReplica"))
            if (jobsBefore.count(j) == 0)
                jobs.push_back(j);
        ASSERT_EQ(c.job ? 1u : 0u, jobs.size());

        std::vector<std::string> madeGroups;
        for (const std::string& g : t.registered(GROUP_PREFIX))
            if (groupsBefore.count(g) == 0 && g.find(OF_SYSTEM) == std::string::npos)
                madeGroups.push_back(g);
        if (c.targetId.empty()) {
            EXPECT_TRUE(madeGroups.empty()) << "groups made: " << madeGroups.size();
        } else {
            ASSERT_EQ(1u, madeGroups.size());
            const tapi::InstanceRef tg =
                t.token("TG", t.sim.session().GetInstanceRefFromInstIDMap(madeGroups[0]));
            const std::string id = tg->getProperty("InstanceID").getValue().getString();
            EXPECT_TRUE(matchesTime(t.expand(c.targetId), id, from, to)) << "InstanceID " << id;
            const std::string elementName = tg->getProperty("ElementName").getValue().getString();
            EXPECT_TRUE(matchesTime("VANTOR_SMI_RG$T", elementName, from, to)) << elementName;
            EXPECT_NE(std::string::npos, id.find(elementName.substr(13))) << "one time for both";
        }

        if (c.related) {
            const tapi::InstanceRef job =
                t.output(set, "Job", SERVICE_CLASS, "CreateGroupReplica", c.name);
            ASSERT_TRUE(job);
            EXPECT_EQ(jobs[0], job->instanceName());
            EXPECT_EQ("", t.shown(job, "ErrorDescription"));
            const tapi::InstanceRef gr = t.token(
                "GR", t.output(set, "Synchronization", SERVICE_CLASS, "CreateGroupReplica", c.name));
            ASSERT_TRUE(gr);
            EXPECT_EQ(args.size() + 2, set.size());
            EXPECT_EQ("QX_GroupSynchronized_RG_RG", gr->getClass().getName());
            EXPECT_EQ("SG>TG c4 m<unset>", t.record(gr));
            EXPECT_EQ("7", t.shown(gr, "SyncType"));
            EXPECT_EQ("ACTIVE", t.shown(gr, "VantorCopyStateDesc"));
            xr::Session& s = t.sim.session();
            EXPECT_EQ(gr.get(), s.GetInstanceRefFromInstIDMap(gr->instanceName()).get());
            const tapi::InstanceRef tg = gr->getProperty("SyncedElement").getValue().getReference();
            const tapi::InstanceRef sg = gr->getProperty("SystemElement").getValue().getReference();
            EXPECT_EQ(tg->instanceName(),
                      s.GetInstanceRefFromInstIDMap(tg->instanceName() + OF_SYSTEM)->instanceName());
            EXPECT_EQ(sg->instanceName(),
                      s.GetInstanceRefFromInstIDMap(sg->instanceName() + OF_SYSTEM)->instanceName());
            EXPECT_EQ(tg->instanceName(), s.GetInstanceRefFromJobVolRefMap(jobs[0]));
        } else {
            EXPECT_EQ(args.size(), set.size()) << "no output";
        }

        for (const auto& entry : c.lists)
            EXPECT_EQ(entry.second, t.listed(t.key(entry.first))) << entry.first;
        Names records;
        const Refs now = t.synchronizations();
        for (std::size_t i = syncBefore; i < now.size(); ++i)
            records.push_back(t.record(now[i]));
        EXPECT_EQ(c.records, records);
        // The newest record of each pair is the one its name and its pair
        // key lead to.
        for (std::size_t i = syncBefore; i < now.size(); ++i) {
            const tapi::InstanceRef src = now[i]->getProperty("SystemElement").getValue().getReference();
            const tapi::InstanceRef tgt = now[i]->getProperty("SyncedElement").getValue().getReference();
            const std::string pairKey = t.shown(tgt, "DeviceID") + tgt->getProperty("SystemName").getValue().getString() +
                                        t.shown(src, "DeviceID") + src->getProperty("SystemName").getValue().getString();
            const tapi::InstanceRef keyed = t.sim.session().GetInstanceRefFromInstIDMap(pairKey);
            ASSERT_TRUE(keyed) << t.record(now[i]);
            bool later = false;
            for (std::size_t k = i + 1; k < now.size(); ++k)
                later = later || t.record(now[k]).substr(0, t.record(now[k]).find(' ')) ==
                                     t.record(now[i]).substr(0, t.record(now[i]).find(' '));
            if (later)
                continue;
            EXPECT_EQ(now[i].get(), keyed.get()) << t.record(now[i]);
            EXPECT_EQ(now[i].get(),
                      t.sim.session().GetInstanceRefFromInstIDMap(now[i]->instanceName()).get())
                << t.record(now[i]);
        }
    }
}

TEST(GroupReplicas, CreateGroupReplicaForcedFailure)
{
    Replicas t("46");
    t.begin(40);
    const Refs v = t.volumes(2);
    const tapi::InstanceRef sg = t.group("SG", {v[0]});
    t.failNext("CreateGroupReplica", 1);
    const std::set<std::string> groupsBefore = t.registered(GROUP_PREFIX);
    const std::set<std::string> jobsBefore = notified(t, "CreateGroupReplica");
    const std::size_t syncBefore = t.synchronizations().size();
    tapi::ParameterSet set = t.parameters("CreateGroupReplica", {{"SourceGroup", ref(sg)}});
    expectRaised([&] { t.call("CreateGroupReplica", set); },
                 {0, tapi::ERROR_CLASS_UNSUPPORTED_OPERATION, tapi::ERROR_FAMILY_NOT_SUPPORTED,
                  "CreateGroupReplica(fail on demand)"},
                 "forced failure");
    EXPECT_EQ(0u, t.failLeft("CreateGroupReplica"));
    // Taken back whole: not even its job is left.
    EXPECT_EQ(jobsBefore, notified(t, "CreateGroupReplica"));
    EXPECT_EQ(groupsBefore, t.registered(GROUP_PREFIX)) << "no target group";
    EXPECT_EQ(syncBefore, t.synchronizations().size());
    EXPECT_EQ(Names{}, t.listed(sg->instanceName() + "+RG"));
    EXPECT_FALSE(t.sim.session().GetInstanceRefFromVoltoVolRefMap(v[0])) << "no replica";

    tapi::ParameterSet again = t.parameters("CreateGroupReplica", {{"SourceGroup", ref(sg)}});
    EXPECT_EQ(sint32(0), code(t.call("CreateGroupReplica", again))) << "the next call succeeds";
    EXPECT_TRUE(again.find("Synchronization"));
}

// ---------------------------------------------- CreateGroupReplicaFromElementSynchronizations

struct FromCase {
    const char* name;
    // Groups SG (v0, v1) and TG (v2, v3), whose first pairs are the records
    // R1 and R2, are made first.
    std::function<Args(Replicas&, const Refs&)> args;
    std::string answer;
    // "SG>TG" or with "<null>" for an absent group; empty: no output.
    std::string record;
    Names filed;
};

const std::vector<FromCase> FROM_CASES = {
    {"two synchronizations filed under the new record",
     [](Replicas& t, const Refs&) {
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])},
                     {"ElementSynchronizations", refs({t.byToken["R1"], t.byToken["R2"]})}};
     },
     sint32(0), "SG>TG", {"R2", "R1"}},
    {"no synchronizations: the record alone",
     [](Replicas& t, const Refs&) {
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])}};
     },
     sint32(0), "SG>TG", {}},
    {"a volume among the synchronizations: 5, nothing made",
     [](Replicas& t, const Refs& v) {
         return Args{{"SourceGroup", ref(t.byToken["SG"])}, {"TargetGroup", ref(t.byToken["TG"])},
                     {"ElementSynchronizations", refs({t.byToken["R1"], v[0]})}};
     },
     sint32(5), "", {}},
    {"a volume as the source group: 5, nothing made",
     [](Replicas& t, const Refs& v) {
         return Args{{"SourceGroup", ref(v[0])}, {"TargetGroup", ref(t.byToken["TG"])},
                     {"ElementSynchronizations", refs({t.byToken["R1"]})}};
     },
     sint32(5), "", {}},
    {"the synchronizations as text: 5, nothing made",
     [](Replicas& t, const Refs&) {
         return Args{{"SourceGroup", ref(t.byToken["SG"])},
                     {"ElementSynchronizations", text(t.byToken["R1"]->instanceName())}};
     },
     sint32(5), "", {}},
};

TEST(GroupReplicas, FromElementSynchronizationsCases)
{
    Replicas t("46");
    int index = 50;
    for (const FromCase& c : FROM_CASES) {
        SCOPED_TRACE(c.name);
        t.tokens.clear();
        t.byToken.clear();
        t.begin(index++);
        const Refs v = t.volumes(4);
        const std::size_t before = t.synchronizations().size();
        t.group("SG", {v[0], v[1]});
        t.group("TG", {v[2], v[3]});
        const Refs records = t.synchronizations();
        ASSERT_EQ(before + 2, records.size());
        t.token("R1", records[before]);
        t.token("R2", records[before + 1]);
        const Args args = c.args(t, v);
        tapi::ParameterSet set =
            t.parameters("CreateGroupReplicaFromElementSynchronizations", args);
        EXPECT_EQ(c.answer, code(t.call("CreateGroupReplicaFromElementSynchronizations", set)));
        const tapi::InstanceRef gr =
            t.output(set, "GroupSynchronization", "Corv_ReplicationService",
                     "CreateGroupReplicaFromElementSynchronizations", c.name);
        EXPECT_EQ(records.size(), t.synchronizations().size()) << "the list is left alone";
        if (c.record.empty()) {
            EXPECT_FALSE(gr);
            EXPECT_EQ(args.size(), set.size());
            continue;
        }
        ASSERT_TRUE(gr);
        EXPECT_EQ(args.size() + 1, set.size());
        EXPECT_EQ("QX_GroupSynchronized_RG_RG", gr->getClass().getName());
        EXPECT_EQ(c.record + " c<unset> m<unset>", t.record(gr));
        EXPECT_EQ("<unset>", t.shown(gr, "SyncType"));
        EXPECT_EQ("<unset>", t.shown(gr, "VantorCopyStateDesc"));
        EXPECT_FALSE(t.sim.session().GetInstanceRefFromInstIDMap(gr->instanceName()))
            << "the record is entered nowhere";
        EXPECT_EQ(c.filed, t.listed(gr->instanceName() + "+RG"));
    }
}

TEST(GroupReplicas, FromElementSynchronizationsForcedFailure)
{
    Replicas t("46");
    t.begin(60);
    const Refs v = t.volumes(4);
    const std::size_t before = t.synchronizations().size();
    const tapi::InstanceRef sg = t.group("SG", {v[0], v[1]});
    const tapi::InstanceRef tg = t.group("TG", {v[2], v[3]});
    const Refs records = t.synchronizations();
    ASSERT_EQ(before + 2, records.size());
    t.token("R1", records[before]);
    t.failNext("CreateGroupReplicaFromElementSynchronizations", 1);
    tapi::ParameterSet set = t.parameters(
        "CreateGroupReplicaFromElementSynchronizations",
        {{"SourceGroup", ref(sg)}, {"TargetGroup", ref(tg)},
         {"ElementSynchronizations", refs({records[before]})}});
    expectRaised([&] { t.call("CreateGroupReplicaFromElementSynchronizations", set); },
                 {6, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED,
                  "ERROR  Fail on Demand CreateGroupReplicaFromElementSynchronizations\n"},
                 "forced failure after the work");
    EXPECT_EQ(0u, t.failLeft("CreateGroupReplicaFromElementSynchronizations"));
    const tapi::InstanceRef gr =
        t.output(set, "GroupSynchronization", "Corv_ReplicationService",
                 "CreateGroupReplicaFromElementSynchronizations", "forced failure");
    ASSERT_TRUE(gr) << "made before the failure";
    // Taken back whole: the pairing lists nothing, the records are as they
    // were.
    EXPECT_EQ(Names{}, t.listed(gr->instanceName() + "+RG"));
    EXPECT_EQ(records.size(), t.synchronizations().size());
}

}  // namespace
