// Replication of the simulated Corvanta array through the real qumo on the
// shipped configuration ("-+-" separator, the shipped volumes registered
// under their records' names): a remote-replication group of two shipped
// volumes, a third added, the group replicated (three replicas in a new
// group, each source paired with its own target), its relationships
// listed, its pairs changed and the group deleted; a list replica of two
// pairs; a synchronization aspect whose define state gets a target and
// loses a synchronization. Method calls are CIM-XML posted by curl, the
// replication groups of a volume are read by wbemcli.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

const char* const PLUS80 = "-+-";

Options quick()
{
    Options o;
    o.conf = {{"corv_unexport_delay_sec", "0"}};
    return o;
}

std::string answer(const Reply& r)
{
    return error(r) == "0" ? returnValue(r) + " " + cimxmlOutputs(r.body) : error(r);
}

class SimArrayGroupReplication : public SharedRunTest<SimArrayGroupReplication> {
public:
    static Options options() { return quick(); }
};

// The outermost elements of that tag, in order: a record's name holds the
// names of its two ends.
std::vector<std::string> outermost(const std::string& xml, const std::string& tag)
{
    std::vector<std::string> out;
    const std::string open = "<" + tag, close = "</" + tag + ">";
    // "<INSTANCE" is not the start of "<INSTANCENAME".
    auto opening = [&](size_t from) {
        for (size_t at = xml.find(open, from); at != std::string::npos; at = xml.find(open, at + 1)) {
            const char next = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
            if (next == ' ' || next == '>')
                return at;
        }
        return std::string::npos;
    };
    size_t at = 0;
    while ((at = opening(at)) != std::string::npos) {
        size_t depth = 0, scan = at;
        while (scan < xml.size()) {
            const size_t o = opening(scan), c = xml.find(close, scan);
            if (c == std::string::npos)
                return out;
            if (o != std::string::npos && o < c) {
                ++depth;
                scan = o + open.size();
            } else {
                scan = c + close.size();
                if (--depth == 0)
                    break;
            }
        }
        out.push_back(xml.substr(at, scan - at));
        at = scan;
    }
    return out;
}

// The whole INSTANCENAME of a reference output, also of a name whose keys
// are references.
std::string wholeOutput(const Reply& r, const std::string& name)
{
    const size_t at = r.body.find("<PARAMVALUE NAME=\"" + name + "\"");
    if (at == std::string::npos)
        return std::string();
    const std::vector<std::string> names = outermost(r.body.substr(at), "INSTANCENAME");
    return names.empty() ? std::string() : names[0];
}

struct Record {
    std::string name;  // its INSTANCENAME
    std::string body;  // its INSTANCE
};

// The instances of the class as EnumerateInstances over CIM-XML gives them.
std::vector<Record> enumerated(const SimRun& run, const std::string& cls)
{
    std::vector<Record> out;
    const std::string body =
        run.intrinsic("EnumerateInstances", tirsae2e::iparam("ClassName", tirsae2e::className(cls))).body;
    for (const std::string& named : outermost(body, "VALUE.NAMEDINSTANCE")) {
        const std::vector<std::string> names = outermost(named, "INSTANCENAME");
        const std::vector<std::string> instances = outermost(named, "INSTANCE");
        if (!names.empty() && !instances.empty())
            out.push_back({names[0], instances[0]});
    }
    return out;
}

// The DeviceIDs a record's name holds, in order.
std::string devicesOf(const std::string& name)
{
    std::string out;
    static const std::regex re("<KEYBINDING NAME=\"DeviceID\"><KEYVALUE[^>]*>([^<]*)<");
    for (std::sregex_iterator it(name.begin(), name.end(), re), end; it != end; ++it)
        out += (out.empty() ? "" : " ") + (*it)[1].str();
    return out;
}

// "<SystemElement DeviceID> <SyncedElement DeviceID>" of a record.
std::string ends(const std::string& record)
{
    return key(referenceProperty(record, "SystemElement"), "DeviceID") + " " +
           key(referenceProperty(record, "SyncedElement"), "DeviceID");
}

TEST_F(SimArrayGroupReplication, AGroupIsReplicatedPairedChangedAndDeleted)
{
    const Masking m(*run, PLUS80);
    const std::string service = m.only("Corv_ReplicationService");
    ASSERT_FALSE(service.empty()) << run->diagnostics();
    std::vector<std::string> volumes;
    for (const std::string& v : m.names("Corv_StorageVolume"))
        if (key(v, "SystemName") == m.system())
            volumes.push_back(v);
    ASSERT_GE(volumes.size(), 9u);

    // Two members, then a third.
    const Reply group = m.invoke(service, "CreateGroup",
                                 param("GroupName", "string", "e2eRG") +
                                     references("Members", {volumes[0], volumes[1]}));
    ASSERT_EQ("0 ReplicationGroup=QX_ReplicationGroup", answer(group)) << group.body;
    const std::string g = outReference(group, "ReplicationGroup");
    const Reply added = m.invoke(service, "AddMembers",
                                 reference("ReplicationGroup", g) + references("Members", {volumes[2]}));
    ASSERT_EQ("4096 Job=QX_ConcreteJob", answer(added)) << added.body;
    for (int i : {0, 1, 2})
        EXPECT_EQ(namedAll({g}), m.related(volumes[i], "QX_ReplicationGroup")) << "volume " << i;

    // The replica of the group: a job, the group pair, and each source
    // paired with the target its replica job made.
    const Reply replica = m.invoke(service, "CreateGroupReplica", reference("SourceGroup", g));
    ASSERT_EQ("0 Job=QX_ConcreteJob Synchronization=QX_GroupSynchronized_RG_RG", answer(replica))
        << replica.body;
    const std::vector<Record> groupPairs = enumerated(*run, "QX_GroupSynchronized_RG_RG");
    ASSERT_EQ(1u, groupPairs.size());
    EXPECT_EQ(key(g, "InstanceID"), key(referenceProperty(groupPairs[0].body, "SystemElement"), "InstanceID"));
    EXPECT_EQ("4", property(groupPairs[0].body, "CopyState"));
    EXPECT_EQ("7", property(groupPairs[0].body, "SyncType"));
    EXPECT_EQ("ACTIVE", property(groupPairs[0].body, "VantorCopyStateDesc"));

    // Every element record the relationship query names, and the pairs
    // among them (the records with a Mode).
    const Reply listed = m.invoke(service, "GetReplicationRelationshipInstances", "");
    ASSERT_EQ("0", returnValue(listed)) << listed.body;
    std::multiset<std::string> reported;
    // Parsed without std::regex: a long answer would overflow its stack.
    for (const std::string& array : outermost(listed.body, "VALUE.REFARRAY"))
        for (const std::string& r : outermost(array, "INSTANCENAME"))
            reported.insert(devicesOf(r));
    std::map<std::string, std::vector<std::string>> targetsOf;
    std::vector<std::string> pairNames;
    for (const Record& r : enumerated(*run, "QX_StorageSynchronized_SV_SV")) {
        if (property(r.body, "Mode") != "3")
            continue;
        pairNames.push_back(r.name);
        targetsOf[key(referenceProperty(r.body, "SystemElement"), "DeviceID")].push_back(
            key(referenceProperty(r.body, "SyncedElement"), "DeviceID"));
        // The member job's record and the pair's: two records of the pair.
        EXPECT_EQ(2u, reported.count(devicesOf(r.name))) << "reported: " << devicesOf(r.name);
    }
    ASSERT_EQ(3u, pairNames.size());
    std::set<std::string> targets;
    for (int i : {0, 1, 2}) {
        const std::string source = key(volumes[i], "DeviceID");
        ASSERT_EQ(1u, targetsOf[source].size()) << "source " << source;
        const std::string target = targetsOf[source][0];
        EXPECT_NE(source, target);
        targets.insert(target);
    }
    EXPECT_EQ(3u, targets.size()) << "each source has its own target";

    // The pairs change as one list.
    const Reply changed = m.invoke(service, "ModifyListSynchronization",
                                   references("Synchronization", pairNames));
    ASSERT_EQ("0 Job=QX_ConcreteJob", answer(changed)) << changed.body;
    for (const Record& p : enumerated(*run, "QX_StorageSynchronized_SV_SV")) {
        if (property(p.body, "Mode") == "3") {
            EXPECT_EQ("7", property(p.body, "CopyState")) << ends(p.body);
        }
    }

    const Reply deleted = m.invoke(service, "DeleteGroup", reference("ReplicationGroup", g));
    ASSERT_EQ("0 Job=QX_ConcreteJob", answer(deleted)) << deleted.body;
    for (int i : {0, 1, 2})
        EXPECT_EQ(std::vector<std::string>(), m.related(volumes[i], "QX_ReplicationGroup")) << "volume " << i;

    // A list of two mirror pairs asked as snapshots keeps type 6.
    const Reply list = m.invoke(service, "CreateListReplica",
                                param("SyncType", "uint16", "7") +
                                    references("SourceElements", {volumes[3], volumes[4]}) +
                                    references("TargetElements", {volumes[5], volumes[6]}));
    // TargetElements is an in and out parameter: it comes back as given.
    ASSERT_EQ("4096 Job=QX_ConcreteJob TargetElements=[Corv_StorageVolume,Corv_StorageVolume]", answer(list))
        << list.body;
    std::vector<std::string> listPairs;
    for (const Record& rec : enumerated(*run, "QX_StorageSynchronized_SV_SV")) {
        const std::string& r = rec.body;
        const std::string e = ends(r);
        if (e == key(volumes[3], "DeviceID") + " " + key(volumes[5], "DeviceID") ||
            e == key(volumes[4], "DeviceID") + " " + key(volumes[6], "DeviceID")) {
            listPairs.push_back(e);
            EXPECT_EQ("6", property(r, "SyncType")) << e;
        }
    }
    std::sort(listPairs.begin(), listPairs.end());
    EXPECT_EQ((std::vector<std::string>{key(volumes[3], "DeviceID") + " " + key(volumes[5], "DeviceID"),
                                        key(volumes[4], "DeviceID") + " " + key(volumes[6], "DeviceID")}),
              listPairs);

    // An aspect of a shipped volume; its define state gets a shipped target,
    // then gives up a synchronization.
    const Reply aspect = m.invoke(service, "CreateSynchronizationAspect", reference("SourceElement", volumes[7]));
    ASSERT_EQ("0", returnValue(aspect)) << aspect.body;
    const std::string state = wholeOutput(aspect, "SettingsState");
    ASSERT_FALSE(state.empty()) << aspect.body;
    const Reply attach = m.invoke(service, "ModifySettingsDefineState",
                                  reference("SettingsState", state) + param("Operation", "uint16", "8") +
                                      reference("TargetElement", volumes[8]));
    EXPECT_EQ("4096 Job=QX_ConcreteJob", answer(attach)) << attach.body;
    const Reply remove = m.invoke(service, "ModifySettingsDefineState",
                                  reference("SettingsState", state) + param("Operation", "uint16", "4"));
    EXPECT_EQ("4096 Job=QX_ConcreteJob", answer(remove)) << remove.body;
}

}  // namespace
