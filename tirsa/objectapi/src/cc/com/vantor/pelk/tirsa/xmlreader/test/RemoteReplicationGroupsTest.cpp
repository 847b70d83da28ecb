// CreateGroup and DeleteGroup of the replication service on the shipped
// array, called as a client calls them, through the instance's method
// dispatch. Each case checks the answer with its type, the group's
// identifiers, the output parameters and their definitions, every list the
// call may touch, the synchronization list and the forced-failure count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <cerrno>

#include "ReplicationGroupSupport.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"

namespace {

using namespace rgtest;
typedef std::vector<std::pair<std::string, std::string>> Pairs;
typedef std::map<std::string, Names> Lists;

const char SERVICE_CLASS[] = "VANTOR_ReplicationService";
const char PAIR_VALUES[] =
    "ReplicaType=2:10 SyncState=6:10 CopyType=3:10 PercentSynced=100:10 CopyState=3:10 "
    "VantorCopyState=3:14 SyncType=6:10 VantorCopyStateDesc=ACTIVE:65";

// The values a record of a group's first pair carries, with their types.
std::string pairValues(const tapi::InstanceRef& record)
{
    std::string out;
    for (const char* name : {"ReplicaType", "SyncState", "CopyType", "PercentSynced", "CopyState",
                             "VantorCopyState", "SyncType", "VantorCopyStateDesc"}) {
        const tapi::FoundProperty p = record->findProperty(name);
        out += std::string(out.empty() ? "" : " ") + name + "=" +
               (p == nullptr || p->getValue().isNull()
                    ? std::string("<unset>")
                    : p->getValue().toString() + ":" +
                          std::to_string(p->getValue().getType().getType()));
    }
    return out;
}

class Groups : public Array {
public:
    explicit Groups(const std::string& version, const Texts& more = Texts(),
                    const std::string& id = "ReplicationGroupsTest")
        : Array(version, more, id)
    {
    }

    // The records the list gained since it held that many, as pairs of
    // short names; each checked as a group's first pair.
    Pairs newPairs(std::size_t before, const std::string& context)
    {
        Pairs out;
        const Refs now = synchronizations();
        for (std::size_t i = before; i < now.size(); ++i) {
            const tapi::InstanceRef& r = now[i];
            EXPECT_EQ("QX_StorageSynchronized_SV_SV", r->getClass().getName()) << context;
            EXPECT_EQ(PAIR_VALUES, pairValues(r)) << context;
            EXPECT_EQ(r.get(), sim.session().GetInstanceRefFromInstIDMap(r->instanceName()).get())
                << context << ": the record under its name";
            const tapi::InstanceRef source =
                r->getProperty("SystemElement").getValue().getReference();
            const tapi::InstanceRef target =
                r->getProperty("SyncedElement").getValue().getReference();
            const std::string pairKey = shown(target, "DeviceID") + shown(target, "SystemName") +
                                        shown(source, "DeviceID") + shown(source, "SystemName");
            EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(pairKey))
                << context << ": a group's pair is not entered under the volumes' key";
            out.emplace_back(shortName(source), shortName(target));
        }
        return out;
    }
};

// ---------------------------------------------------------------- CreateGroup

struct CreateCase {
    const char* name;
    const char* version;
    bool separated;
    // Given the case's four volumes v0 to v3.
    std::function<Args(Groups&, const Refs&)> args;
    unsigned short failCount;
    std::string answer;
    // "$N" the serial, "$S" the system, "$P" the separator, "$T" the time;
    // an empty id: no group is made.
    std::string id;
    std::string elementName;
    bool output;
    Names volumeList;
    Names remoteList;
    // The volumes whose "+RG" list holds the group; the others' lists
    // stay empty.
    Names inGroup;
    Pairs pairs;
    unsigned short failLeft;
    const char* method;
};

const char* const CREATE = "CreateGroup";

const std::vector<CreateCase> CREATE_CASES = {
    {"a name gives the serial and the name", "46", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", text("grp1")}, {"Members", refs({v[0], v[1]})}}; },
     0, sint32(0), "$N+grp1", "grp1", true, {"v1", "v0"}, {"v1", "v0"}, {"v0", "v1"}, {{"v0", "v1"}}, 0,
     CREATE},
    {"VOSTREL in the name gives the generated id", "46", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", text("VOSTREL_Group1")}, {"Members", refs({v[0]})}}; },
     0, sint32(0), "$N+VANTOR_SMI_RG$T", "VOSTREL_Group1", true, {"v0"}, {"v0"}, {"v0"}, {}, 0, CREATE},
    {"vostrel in lower case is a plain name", "46", true,
     [](Groups&, const Refs&) { return Args{{"GroupName", text("vostrel_group1")}}; },
     0, sint32(0), "$N+vostrel_group1", "vostrel_group1", true, {}, {}, {}, {}, 0, CREATE},
    {"an empty name takes the time, 1 and the system", "46", true,
     [](Groups&, const Refs&) { return Args{{"GroupName", text("")}}; },
     0, sint32(0), "$T$P1$P$S", "VANTOR_SMI_RG$T", true, {}, {}, {}, {}, 0, CREATE},
    {"a system name without separator has an empty serial", "46", false,
     [](Groups&, const Refs&) { return Args{{"GroupName", text("grp1")}}; },
     0, sint32(0), "+grp1", "grp1", true, {}, {}, {}, {}, 0, CREATE},
    {"three members: lists last first, only the first two paired", "46", true,
     [](Groups&, const Refs& v) {
         return Args{{"GroupName", text("grp3")}, {"Members", refs({v[0], v[1], v[2]})}};
     },
     0, sint32(0), "$N+grp3", "grp3", true, {"v2", "v1", "v0"}, {"v2", "v1", "v0"},
     {"v0", "v1", "v2"}, {{"v0", "v1"}}, 0, CREATE},
    {"no name but members: entered through the members, one output", "46", true,
     [](Groups&, const Refs& v) { return Args{{"Members", refs({v[1], v[0]})}}; },
     0, sint32(0), "$T$P1$P$S", "VANTOR_SMI_RG$T", true, {"v0", "v1"}, {"v0", "v1"}, {"v0", "v1"},
     {{"v1", "v0"}}, 0, CREATE},
    {"the method name in other letter cases", "46", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", text("grp1")}, {"Members", refs({v[3]})}}; },
     0, sint32(0), "$N+grp1", "grp1", true, {"v3"}, {"v3"}, {"v3"}, {}, 0, "cReAtEgRoUp"},
    {"forced failure with a name: 4, nothing made", "46", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", text("grp1")}, {"Members", refs({v[0], v[1]})}}; },
     1, sint32(4), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"forced failure without a name: the work done, then 4, and none of it kept", "46", true,
     [](Groups&, const Refs& v) { return Args{{"Members", refs({v[0], v[1]})}}; },
     1, sint32(4), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"a count of two is lowered by one, nothing made", "46", true,
     [](Groups&, const Refs&) { return Args{{"GroupName", text("grp1")}}; },
     2, sint32(4), "", "", false, {}, {}, {}, {}, 1, CREATE},
    {"neither name nor members: 5, nothing made", "46", true,
     [](Groups&, const Refs&) { return Args{}; }, 0, sint32(5), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"no name and no member in the array: 5, nothing made", "46", true,
     [](Groups&, const Refs&) { return Args{{"Members", refs({})}}; },
     0, sint32(5), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"a name of the wrong type: 4, nothing made", "46", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", u16(3)}, {"Members", refs({v[0], v[1]})}}; },
     0, sint32(4), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"one reference stands for an array of one", "46", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", text("grp1")}, {"Members", ref(v[0])}}; },
     0, sint32(0), "$N+grp1", "grp1", true, {"v0"}, {"v0"}, {"v0"}, {}, 0, CREATE},
    {"a member that is no volume: 4, nothing made", "46", true,
     [](Groups& t, const Refs& v) {
         return Args{{"GroupName", text("grp1")}, {"Members", refs({v[0], t.service})}};
     },
     0, sint32(4), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"a volume the array does not hold: 4, nothing made", "46", true,
     [](Groups& t, const Refs& v) {
         const tapi::InstanceRef stranger =
             t.sim.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                               {"DeviceID", "FFFF"},
                                               {"SystemCreationClassName", "Corv_StorageSystem"},
                                               {"SystemName", t.systemName}});
         return Args{{"GroupName", text("grp1")}, {"Members", refs({v[0], stranger})}};
     },
     0, sint32(4), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"an input named as the output: 4, nothing made", "46", true,
     [](Groups&, const Refs& v) {
         return Args{{"GroupName", text("grp1")}, {"Members", refs({v[0]})}, {"ReplicationGroup", ref(v[1])}};
     },
     0, sint32(4), "", "", false, {}, {}, {}, {}, 0, CREATE},
    {"80: a name gives the serial after the long separator", "80", true,
     [](Groups&, const Refs& v) { return Args{{"GroupName", text("grp1")}, {"Members", refs({v[0], v[1]})}}; },
     0, sint32(0), "$N+grp1", "grp1", true, {"v1", "v0"}, {"v1", "v0"}, {"v0", "v1"}, {{"v0", "v1"}}, 0,
     CREATE},
    {"80: an empty name takes the serial and the generated name", "80", true,
     [](Groups&, const Refs&) { return Args{{"GroupName", text("")}}; },
     0, sint32(0), "$N+VANTOR_SMI_RG$T", "VANTOR_SMI_RG$T", true, {}, {}, {}, {}, 0, CREATE},
    {"80: no name but a member", "80", true,
     [](Groups&, const Refs& v) { return Args{{"Members", refs({v[2]})}}; },
     0, sint32(0), "$N+VANTOR_SMI_RG$T", "VANTOR_SMI_RG$T", true, {"v2"}, {"v2"}, {"v2"}, {}, 0, CREATE},
};

TEST(ReplicationGroups, CreateGroupCases)
{
    std::map<std::string, std::unique_ptr<Groups>> arrays;
    int index = 0;
    for (const CreateCase& c : CREATE_CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Groups>& slot = arrays[c.version];
        if (!slot)
            slot.reset(new Groups(c.version));
        Groups& t = *slot;
        t.tokens.clear();
        t.begin(index++, c.separated);
        const Refs v = t.volumes(4);
        if (c.failCount != 0)
            t.failNext("CreateGroup", c.failCount);
        const std::set<std::string> groupsBefore = t.registered(GROUP_PREFIX);
        const std::size_t syncBefore = t.synchronizations().size();

        const Args args = c.args(t, v);
        tapi::ParameterSet set = t.parameters("CreateGroup", args);
        const int64_t from = nowMicros();
        const tapi::Value answer = t.call(c.method, set);
        const int64_t to = nowMicros();
        EXPECT_EQ(c.answer, code(answer));
        EXPECT_EQ(c.failLeft, t.failLeft("CreateGroup"));

        std::vector<std::string> made;
        for (const std::string& g : t.registered(GROUP_PREFIX))
            if (groupsBefore.count(g) == 0)
                made.push_back(g);
        if (c.id.empty()) {
            EXPECT_TRUE(made.empty()) << "groups made: " << made.size();
            EXPECT_EQ(args.size(), set.size()) << "no output";
            EXPECT_EQ(syncBefore, t.synchronizations().size());
            for (const tapi::InstanceRef& volume : v)
                EXPECT_EQ(Names{}, t.listed(volume->instanceName() + "+RG"));
            continue;
        }
        ASSERT_EQ(1u, made.size());
        const tapi::InstanceRef group = t.name("G", t.sim.session().GetInstanceRefFromInstIDMap(made[0]));
        ASSERT_TRUE(group);
        EXPECT_EQ("QX_ReplicationGroup", group->getClass().getName());
        const std::string id = group->getProperty("InstanceID").getValue().getString();
        EXPECT_TRUE(matchesTime(t.expand(c.id), id, from, to)) << "InstanceID " << id;
        const std::string elementName = group->getProperty("ElementName").getValue().getString();
        EXPECT_TRUE(matchesTime(t.expand(c.elementName), elementName, from, to))
            << "ElementName " << elementName;
        if (c.id.find("$T") != std::string::npos && c.elementName.find("$T") != std::string::npos) {
            EXPECT_NE(std::string::npos, id.find(elementName.substr(13))) << "one time for both";
        }

        const tapi::InstanceRef out =
            t.output(set, "ReplicationGroup", SERVICE_CLASS, "CreateGroup", c.name);
        if (c.output)
            EXPECT_EQ(group.get(), out.get());
        else
            EXPECT_FALSE(out);
        EXPECT_EQ(c.output ? 1u : 0u, set.size() - args.size()) << "outputs added";

        const std::string g = group->instanceName();
        EXPECT_EQ(c.volumeList, t.listed(g + "-volume"));
        EXPECT_EQ(c.remoteList, t.listed(g + "+lomarvols"));
        for (const tapi::InstanceRef& volume : v) {
            const std::string token = t.shortName(volume);
            const bool member =
                std::find(c.inGroup.begin(), c.inGroup.end(), token) != c.inGroup.end();
            EXPECT_EQ(member ? Names{"G"} : Names{}, t.listed(volume->instanceName() + "+RG"))
                << token;
        }
        EXPECT_EQ(c.pairs, t.newPairs(syncBefore, c.name));
    }
}

// With persistence on, a named group goes to the cache (an unnamed one
// gets there as a member of its volumes' lists), and so does the record of
// the first pair, as every record of the synchronization list does;
// DeleteGroup takes the group out again.
TEST(ReplicationGroups, CreateGroupPersistence)
{
    Groups t("46", {{"persist_to_disk", "yes"}}, "ReplicationGroupsPersist");
    t.begin(1);
    const Refs v = t.volumes(4);
    const tapi::InstanceRef named = t.createGroup("grp1", {v[0], v[1]}, "G1");
    tapi::ParameterSet set = t.parameters("CreateGroup", {{"Members", refs({v[2], v[3]})}});
    EXPECT_EQ(sint32(0), code(t.call("CreateGroup", set)));

    const auto cached = [&](const tapi::InstanceRef& instance) {
        return static_cast<bool>(t.sim.session().searchCache(instance->instanceName(), nullptr));
    };
    EXPECT_TRUE(cached(named));
    const Refs records = t.synchronizations();
    ASSERT_EQ(2u, records.size());
    EXPECT_TRUE(cached(records[0]));
    EXPECT_TRUE(cached(records[1]));

    tapi::ParameterSet deletion = t.parameters("DeleteGroup", {{"ReplicationGroup", ref(named)}});
    EXPECT_EQ(sint32(0), code(t.call("DeleteGroup", deletion)));
    EXPECT_FALSE(cached(named));
    EXPECT_TRUE(cached(records[0])) << "the pair's record stays";
}

// A method whose changes cannot be stored (the journal beside the cache
// file on a full disk) answers no success: the call fails with the reason
// the write gave.
TEST(ReplicationGroups, ACreationThatCannotBeStoredFails)
{
    assoctest::TempFolder folder("/tmp/xmlsim_rgfull_XXXXXX");
    Groups t("46", {{"persist_to_disk", "yes"}, {"db.dir", folder.path}}, "RGFull");
    t.begin(63);
    const Refs v = t.volumes(2);
    const std::string journal = assoctest::cacheFile(folder.path, "RGFull46") + ".journal";
    ::unlink(journal.c_str());
    ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
    tapi::ParameterSet set =
        t.parameters("CreateGroup", {{"GroupName", text("grpF")}, {"Members", refs(v)}});
    try {
        t.call("CreateGroup", set);
        ADD_FAILURE() << "answered";
    } catch (const tapi::Exception& e) {
        EXPECT_EQ(tapi::ERROR_FAMILY_FAILED, e.family());
        EXPECT_EQ("Error writing \"xmlReaderSession.RGFull46.InstCache.db.journal\": " + com::vantor::pelk::bexl::sys::sys_err_string(ENOSPC),
                  e.detail());
    }
    ASSERT_EQ(0, ::unlink(journal.c_str()));
}

// ---------------------------------------------------------------- DeleteGroup

struct DeleteCase {
    const char* name;
    // Makes the groups G (v0, v1) and B (v0, v2) before the call, and gives
    // the call's arguments.
    std::function<Args(Groups&, const Refs&, const tapi::InstanceRef& g, const tapi::InstanceRef& b)>
        args;
    std::string answer;
    bool job;
    // Lists by "<token><suffix>", the token G or B standing for the group's
    // name, Gid for G's InstanceID, v0 to v3 for the volumes' names.
    Lists lists;
    Names registered;
    Names unregistered;
};

const Lists UNTOUCHED = {{"G-volume", {"v1", "v0"}},  {"G+lomarvols", {"v1", "v0"}},
                         {"B-volume", {"v2", "v0"}},  {"v0+RG", {"B", "G"}},
                         {"v1+RG", {"G"}},            {"v2+RG", {"B"}}};

const std::vector<DeleteCase> DELETE_CASES = {
    {"a group leaves the map, its lists and its members' lists",
     [](Groups&, const Refs&, const tapi::InstanceRef& g, const tapi::InstanceRef&) {
         return Args{{"ReplicationGroup", ref(g)}};
     },
     sint32(0), true,
     {{"G-volume", {}}, {"G+lomarvols", {}}, {"B-volume", {"v2", "v0"}}, {"B+lomarvols", {"v2", "v0"}},
      {"v0+RG", {"B"}}, {"v1+RG", {}}, {"v2+RG", {"B"}}},
     {"B", "R", "v0", "v1"}, {"G"}},
    {"members added later lose the group too",
     [](Groups& t, const Refs& v, const tapi::InstanceRef& g, const tapi::InstanceRef&) {
         tapi::ParameterSet add = t.parameters(
             "AddMembers", {{"ReplicationGroup", ref(g)}, {"Members", refs({v[3]})}});
         EXPECT_EQ(sint32(4096), code(t.call("AddMembers", add)));
         EXPECT_EQ(Names{"G"}, t.listed(v[3]->instanceName() + "+RG"));
         return Args{{"ReplicationGroup", ref(g)}};
     },
     sint32(0), true, {{"Gid+cg", {}}, {"v3+RG", {}}, {"v1+RG", {}}, {"v0+RG", {"B"}}},
     {"B", "R", "v3"}, {"G"}},
    {"no group given: a job and 0, nothing else changes",
     [](Groups&, const Refs&, const tapi::InstanceRef&, const tapi::InstanceRef&) { return Args{}; },
     sint32(0), true, UNTOUCHED, {"G", "B", "R"}, {}},
    {"the method name in lower case",
     [](Groups&, const Refs&, const tapi::InstanceRef&, const tapi::InstanceRef& b) {
         return Args{{"ReplicationGroup", ref(b)}, {"*method", text("deletegroup")}};
     },
     sint32(0), true, {{"B-volume", {}}, {"v0+RG", {"G"}}, {"v2+RG", {}}}, {"G", "R"}, {"B"}},
    {"a volume given as the group: 4, no job, the volume stays",
     [](Groups&, const Refs& v, const tapi::InstanceRef&, const tapi::InstanceRef&) {
         return Args{{"ReplicationGroup", ref(v[1])}};
     },
     sint32(4), false, UNTOUCHED, {"G", "B", "R", "v1"}, {}},
    {"a group the array does not hold: 4, no job",
     [](Groups& t, const Refs&, const tapi::InstanceRef&, const tapi::InstanceRef&) {
         return Args{{"ReplicationGroup",
                      ref(t.sim.make("QX_ReplicationGroup", {{"InstanceID", t.tag + "+stranger"}}))}};
     },
     sint32(4), false, UNTOUCHED, {"G", "B", "R"}, {}},
    {"a group deleted before: 4, no job",
     [](Groups& t, const Refs&, const tapi::InstanceRef& g, const tapi::InstanceRef&) {
         tapi::ParameterSet first = t.parameters("DeleteGroup", {{"ReplicationGroup", ref(g)}});
         EXPECT_EQ(sint32(0), code(t.call("DeleteGroup", first)));
         return Args{{"ReplicationGroup", ref(g)}};
     },
     sint32(4), false, {{"G-volume", {}}, {"v0+RG", {"B"}}, {"B-volume", {"v2", "v0"}}}, {"B", "R"},
     {"G"}},
    {"a group given as text: 4, no job",
     [](Groups&, const Refs&, const tapi::InstanceRef& g, const tapi::InstanceRef&) {
         return Args{{"ReplicationGroup", text(g->instanceName())}};
     },
     sint32(4), false, UNTOUCHED, {"G", "B", "R"}, {}},
};

std::string listKey(Groups& t, const std::map<std::string, tapi::InstanceRef>& byToken,
                    const std::string& key)
{
    const std::size_t cut = key.find_first_of("-+");
    const std::string token = key.substr(0, cut);
    if (token == "Gid")
        return byToken.at("G")->getProperty("InstanceID").getValue().getString() + key.substr(cut);
    (void)t;
    return byToken.at(token)->instanceName() + key.substr(cut);
}

TEST(ReplicationGroups, DeleteGroupCases)
{
    Groups t("46");
    int index = 30;
    for (const DeleteCase& c : DELETE_CASES) {
        SCOPED_TRACE(c.name);
        t.tokens.clear();
        t.begin(index++);
        const Refs v = t.volumes(4);
        const std::size_t syncBefore = t.synchronizations().size();
        const tapi::InstanceRef g = t.createGroup("grpG", {v[0], v[1]}, "G");
        const tapi::InstanceRef b = t.createGroup("grpB", {v[0], v[2]}, "B");
        const Refs records = t.synchronizations();
        ASSERT_EQ(syncBefore + 2, records.size());
        std::map<std::string, tapi::InstanceRef> byToken = {
            {"G", g}, {"B", b}, {"R", t.name("R", records[syncBefore])}};
        for (std::size_t i = 0; i < v.size(); ++i)
            byToken["v" + std::to_string(i)] = v[i];

        Args args = c.args(t, v, g, b);
        std::string method = "DeleteGroup";
        if (!args.empty() && args.back().name == "*method") {
            method = args.back().value.getString();
            args.pop_back();
        }
        const std::set<std::string> jobsBefore = t.registered(JOB_PREFIX);
        tapi::ParameterSet set = t.parameters("DeleteGroup", args);
        EXPECT_EQ(c.answer, code(t.call(method, set)));

        std::vector<std::string> jobs;
        for (const std::string& j : t.registered(JOB_PREFIX))
            if (jobsBefore.count(j) == 0)
                jobs.push_back(j);
        const tapi::InstanceRef job =
            t.output(set, "Job", "Corv_ControllerConfigurationService", "DeleteGroup", c.name);
        if (c.job) {
            ASSERT_EQ(1u, jobs.size());
            ASSERT_TRUE(job);
            EXPECT_EQ(jobs[0], job->instanceName());
            EXPECT_EQ("DeleteGroup", t.shown(job, "Notify"));
            EXPECT_EQ("", job->getProperty("ErrorDescription").getValue().getString());
            EXPECT_EQ(args.size() + 1, set.size());
        } else {
            EXPECT_TRUE(jobs.empty());
            EXPECT_FALSE(job);
            EXPECT_EQ(args.size(), set.size());
        }
        for (const auto& entry : c.lists)
            EXPECT_EQ(entry.second, t.listed(listKey(t, byToken, entry.first))) << entry.first;
        for (const std::string& token : c.registered)
            EXPECT_TRUE(t.sim.session().GetInstanceRefFromInstIDMap(byToken.at(token)->instanceName()))
                << token << " registered";
        for (const std::string& token : c.unregistered)
            EXPECT_FALSE(t.sim.session().GetInstanceRefFromInstIDMap(byToken.at(token)->instanceName()))
                << token << " not registered";
        const Refs after = t.synchronizations();
        EXPECT_EQ(records.size(), after.size()) << "records stay";
    }
}

TEST(ReplicationGroups, DeleteGroupForcedFailure)
{
    Groups t("46");
    t.begin(50);
    const Refs v = t.volumes(2);
    const tapi::InstanceRef g = t.createGroup("grpG", {v[0], v[1]}, "G");
    t.failNext("DeleteGroup", 1);
    const std::set<std::string> jobsBefore = t.registered(JOB_PREFIX);
    tapi::ParameterSet set = t.parameters("DeleteGroup", {{"ReplicationGroup", ref(g)}});
    expectRaised([&] { t.call("DeleteGroup", set); },
                 {6, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED,
                  "ERROR  Fail on Demand DeleteGroup\n"},
                 "forced failure");
    EXPECT_EQ(0u, t.failLeft("DeleteGroup"));
    // Taken back whole: the group and its lists stay, and no job is left.
    EXPECT_TRUE(t.sim.session().GetInstanceRefFromInstIDMap(g->instanceName()));
    EXPECT_EQ(Names{"G"}, t.listed(v[0]->instanceName() + "+RG"));
    EXPECT_EQ(jobsBefore, t.registered(JOB_PREFIX));

    tapi::ParameterSet again = t.parameters("DeleteGroup", {{"ReplicationGroup", ref(g)}});
    EXPECT_EQ(sint32(0), code(t.call("DeleteGroup", again))) << "the next call succeeds";
    EXPECT_FALSE(t.sim.session().GetInstanceRefFromInstIDMap(g->instanceName()));
    EXPECT_EQ(Names{}, t.listed(v[0]->instanceName() + "+RG"));
}

// With persistence on the deletion reaches the disk as one change before
// its caller's wait: a provider stopped in the wait finds the group gone,
// as one stopped after does.
TEST(ReplicationGroups, DeleteGroupReachesTheDiskBeforeItsCallersWait)
{
    assoctest::TempFolder disk("/tmp/xmlsim_rgdeletion_XXXXXX");
    assoctest::TempFolder stopped("/tmp/xmlsim_rgdeletion_XXXXXX");
    assoctest::TempFolder ended("/tmp/xmlsim_rgdeletion_XXXXXX");
    const auto onDisk = [](const std::string& folder) {
        return Texts{{"persist_to_disk", "yes"}, {"db.dir", folder}};
    };
    // The group's traces: registered, cached, its member lists and the
    // members' lists of groups.
    const auto traces = [](Groups& t, const std::string& group, const Refs& members) {
        Names out;
        if (t.sim.session().GetInstanceRefFromInstIDMap(group))
            out.push_back("registered");
        if (t.sim.session().searchCache(group, nullptr))
            out.push_back("cached");
        std::map<std::string, std::string> tokens;
        for (const tapi::InstanceRef& m : members)
            tokens[m->instanceName()] = t.shortName(m);
        for (const char* list : {"-volume", "+lomarvols"})
            for (const std::string& n : t.listed(group + list))
                out.push_back(list + (" " + (tokens.count(n) ? tokens[n] : n)));
        for (const tapi::InstanceRef& m : members)
            out.push_back(t.shortName(m) + "+RG " + std::to_string(t.listed(m->instanceName() + "+RG").size()));
        return out;
    };
    // Members go to the front of the group's lists.
    const Names whole = {"registered", "cached", "-volume v1", "-volume v0",
                         "+lomarvols v1", "+lomarvols v0", "v0+RG 1", "v1+RG 1"};
    const Names gone = {"v0+RG 0", "v1+RG 0"};

    std::string group;
    assoctest::Stored before, during, after;
    std::vector<std::string> memberNames;
    {
        Groups t("46", onDisk(disk.path), "RGOnDisk");
        t.begin(62);
        const Refs v = t.volumes(2);
        const tapi::InstanceRef g = t.createGroup("grpD", {v[0], v[1]}, "G");
        group = g->instanceName();
        for (const tapi::InstanceRef& m : v)
            memberNames.push_back(m->instanceName());
        ASSERT_EQ(whole, traces(t, group, v));
        before = assoctest::storedState(disk.path, "RGOnDisk46");
        ASSERT_FALSE(before.empty());

        // A quarter of two seconds to look at the file in the wait.
        xr::Session::corvUnExportDelay = 2;
        const std::set<std::string> jobsBefore = t.registered(JOB_PREFIX);
        std::atomic<bool> answered{false};
        tapi::Value answer;
        std::thread deleter([&] {
            tapi::ParameterSet set = t.parameters("DeleteGroup", {{"ReplicationGroup", ref(g)}});
            answer = t.call("DeleteGroup", set);
            answered = true;
        });
        // The group's removal in the journal: the deletion is stored.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answered &&
               assoctest::storedState(disk.path, "RGOnDisk46").journal.find("D I " + group) == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Names waiting = traces(t, group, v);
        during = assoctest::storedState(disk.path, "RGOnDisk46");
        const bool inWait = !answered;
        deleter.join();
        EXPECT_TRUE(inWait) << "the deletion was stored only as its call answered";
        EXPECT_EQ(gone, waiting) << "in memory the group is gone in the wait";
        EXPECT_EQ(sint32(0), code(answer));
        EXPECT_EQ(gone, traces(t, group, v));
        after = assoctest::storedState(disk.path, "RGOnDisk46");
    }
    // The files may be written whole in the wait, by the folder that the
    // creation asked for: what they hold then is checked by the start from
    // them below, not by their bytes.
    EXPECT_FALSE(before == after) << "the deletion never reached the cache file";

    assoctest::writeStored(stopped.path, "RGStoppedInTheWait46", during);
    assoctest::writeStored(ended.path, "RGStoppedAfter46", after);
    const auto membersOf = [&](Groups& t) {
        Refs out;
        for (std::size_t i = 0; i < memberNames.size(); ++i)
            out.push_back(t.name("v" + std::to_string(i),
                                 t.sim.session().GetInstanceRefFromInstIDMap(memberNames[i])));
        return out;
    };
    {
        Groups again("46", onDisk(stopped.path), "RGStoppedInTheWait");
        again.begin(62);
        EXPECT_EQ(gone, traces(again, group, membersOf(again)));
    }
    Groups again("46", onDisk(ended.path), "RGStoppedAfter");
    EXPECT_EQ(gone, traces(again, group, membersOf(again)));
}

// A quarter of the unexport delay, which the caller waits once the
// deletion is made: a creation asked for during that wait runs to its end
// meanwhile.
TEST(ReplicationGroups, DeleteGroupsWaitHoldsNoOtherChangeBack)
{
    Groups t("46");
    t.begin(60);
    const Refs v = t.volumes(4);
    const tapi::InstanceRef g = t.createGroup("grpG", {v[0], v[1]}, "G");

    xr::Session::corvUnExportDelay = 0;
    tapi::ParameterSet quick = t.parameters("DeleteGroup", {});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sint32(0), code(t.call("DeleteGroup", quick)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250))
        << "no delay, no wait";

    xr::Session::corvUnExportDelay = 4;
    std::atomic<bool> deleted{false};
    const std::set<std::string> jobsBefore = t.registered(JOB_PREFIX);
    start = std::chrono::steady_clock::now();
    std::thread deleter([&] {
        tapi::ParameterSet set = t.parameters("DeleteGroup", {{"ReplicationGroup", ref(g)}});
        EXPECT_EQ(sint32(0), code(t.call("DeleteGroup", set)));
        deleted = true;
    });
    // The job exists once the wait began.
    while (t.registered(JOB_PREFIX).size() == jobsBefore.size() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::yield();
    tapi::ParameterSet other = t.parameters(
        "CreateGroup", {{"GroupName", text("during")}, {"Members", refs({v[2], v[3]})}});
    EXPECT_EQ(sint32(0), code(t.call("CreateGroup", other)));
    EXPECT_FALSE(deleted) << "the creation waited for the deletion's wait";
    EXPECT_FALSE(t.sim.session().GetInstanceRefFromInstIDMap(g->instanceName())) << "after the deletion";
    deleter.join();
    EXPECT_TRUE(deleted);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1000)) << "4 s of delay wait 1 s";
}

}  // namespace
