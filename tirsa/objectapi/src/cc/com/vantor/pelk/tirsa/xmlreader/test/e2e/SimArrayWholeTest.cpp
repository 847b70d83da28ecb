// The simulated array after a restart is what its clients were told
// before it: through the real qumo with the instances kept on disk, in
// process and out of process, what a client finds through associations is
// the same after a SIGTERM and a start, and after the array's process is
// killed and started again. And the whole array: after every kind of
// change a client makes (volumes made, grown, renamed and returned;
// shipped volumes grown and returned; hardware identifiers; masking groups
// made, filled, emptied and deleted; a view; a clone and a snapshot, the
// clone's synchronization detached), simarray_whole.py reads every
// instance of every class with its properties, the associator and
// reference names of every instance, and holds every association class's
// enumeration against the references of its ends; the read is the same
// after a SIGTERM and a start, and after a kill and a start.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

const char* const SYSTEM = "CORVANTA-+-000290017351";
const unsigned long long GIB_BYTES = 1073741824ull;

std::string shippedVolume(const char* device)
{
    return tirsae2e::instanceName("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                         {"DeviceID", device},
                                                         {"SystemCreationClassName", "Corv_StorageSystem"},
                                                         {"SystemName", SYSTEM}});
}

// An instance name in one form, "Class.Key=value,..." with the keys sorted
// and a reference key as the name it holds in parentheses.
std::string fullNamed(const std::string& instanceNameXml)
{
    const std::string lead = "<KEYBINDING NAME=\"";
    std::vector<std::string> keys;
    size_t at = instanceNameXml.find('>');
    while ((at = instanceNameXml.find(lead, at)) != std::string::npos) {
        const size_t nameEnd = instanceNameXml.find('"', at + lead.size());
        const std::string keyName = instanceNameXml.substr(at + lead.size(), nameEnd - at - lead.size());
        const size_t body = instanceNameXml.find('>', nameEnd) + 1;
        const size_t value = instanceNameXml.find("<KEYVALUE", body);
        const size_t reference = instanceNameXml.find("<VALUE.REFERENCE>", body);
        if (reference != std::string::npos && (value == std::string::npos || reference < value)) {
            const std::vector<std::string> inner = outerNames(instanceNameXml.substr(reference));
            if (inner.empty())
                break;
            keys.push_back(keyName + "=(" + fullNamed(inner[0]) + ")");
            // Past the name it holds, whose keys are its own.
            at = instanceNameXml.find(inner[0], reference) + inner[0].size();
            continue;
        }
        const size_t open = instanceNameXml.find('>', value) + 1;
        const size_t close = instanceNameXml.find("</KEYVALUE>", open);
        keys.push_back(keyName + "=" + unescaped(instanceNameXml.substr(open, close - open)));
        at = close;
    }
    std::sort(keys.begin(), keys.end());
    std::string text = classOf(instanceNameXml);
    for (size_t i = 0; i < keys.size(); ++i)
        text += (i == 0 ? "." : ",") + keys[i];
    return text;
}

std::vector<std::string> fullNamedAll(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        out.push_back(fullNamed(n));
    std::sort(out.begin(), out.end());
    return out;
}

class SimArrayWhole : public RunOfItsOwnTest {
protected:
    void SetUp() override
    {
        Options o;
        o.conf = {{"persist_to_disk", "yes"},      {"corv_vol_create_delay_sec", "0"},
                  {"corv_vol_delete_delay_sec", "0"}, {"corv_snap_create_delay_sec", "0"},
                  {"corv_export_delay_sec", "0"},   {"corv_unexport_delay_sec", "0"}};
        startRun(o);
        if (HasFatalFailure())
            return;
        client.reset(new Masking(*run));
    }

    // The whole array in simarray_whole.py's form; what it found wrong
    // (or why it could not read) in wrong.
    std::string whole(std::string& wrong) const
    {
        static int n = 0;
        const std::string file = run->dir + "/whole" + std::to_string(++n) + ".json";
        const std::string err = file + ".err";
        int status = -1;
        servertest::run("/usr/bin/python3 " + servertest::quoted(e2eDir() + "/simarray_whole.py") + " " +
                            servertest::quoted(run->httpUrl()) + " " + servertest::quoted(run->credentials()) + " " +
                            servertest::quoted(file) + " 2>" + servertest::quoted(err),
                        &status);
        wrong = status == 0 ? std::string() : "simarray_whole.py " + std::to_string(status) + ":\n" +
                                                  wxn_test::readFile(err).substr(0, 20000);
        return wxn_test::readFile(file);
    }

    // The lines in which two reads differ (diff's form), at most 20,000
    // characters; empty when they are the same.
    std::string differences(const std::string& a, const std::string& b) const
    {
        if (a == b)
            return std::string();
        static int n = 0;
        const std::string first = run->dir + "/compared" + std::to_string(++n);
        cimomtest::writeFile(first + ".a", a);
        cimomtest::writeFile(first + ".b", b);
        const std::string said = servertest::run("diff " + servertest::quoted(first + ".a") + " " +
                                                 servertest::quoted(first + ".b"));
        return said.empty() ? "the reads differ" : said.substr(0, 20000);
    }

    // The job of a call that answered 4096, read until it ends: its last
    // read "<PercentComplete> <OperationalStatus> <JobState>".
    std::string jobEnd(const servertest::Reply& r) const
    {
        if (jobAnswered(r) != "")
            return jobAnswered(r) + ": " + r.body.substr(0, 2000);
        const std::string job = outReference(r, "Job");
        const std::vector<std::string> reads = jobReads(10, false, [&] {
            const servertest::Reply read = client->get(job);
            const std::string percent = property(read.body, "PercentComplete");
            return JobRead{error(read), percent,
                           percent + " " + property(read.body, "OperationalStatus") + " " +
                               property(read.body, "JobState")};
        });
        return reads.back();
    }

    // A call's whole answer: "done" when it answered 0, or 4096 and its job
    // completed.
    std::string done(const servertest::Reply& r) const
    {
        if (error(r) == "0" && returnValue(r) == "0")
            return "done";
        const std::string end = jobEnd(r);
        return end == "100 {17,2} 7" ? "done" : end;
    }

    // A volume made by its job: its name, empty when it was not made.
    std::string made(const std::string& elementName) const
    {
        const servertest::Reply r = client->create(elementName);
        const std::string job = outReference(r, "Job");
        EXPECT_EQ("100 {17,2} 7", jobEnd(r)) << elementName;
        const std::vector<std::string> volumes =
            client->associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
        EXPECT_EQ(1u, volumes.size()) << elementName << "\n" << run->diagnostics();
        return volumes.size() == 1 ? volumes[0] : std::string();
    }

    void grow(const std::string& service, const std::string& volume, unsigned long long bytes) const
    {
        const servertest::Reply r = client->invoke(service, CREATE, reference("TheElement", volume) +
                                                                        param("Size", "uint64", std::to_string(bytes)));
        const std::string job = outReference(r, "Job");
        EXPECT_EQ("100 {17,2} 7", jobEnd(r)) << volume;
        // The job names the volume it changed, whoever made the volume.
        EXPECT_EQ(std::vector<std::string>{named(volume)},
                  namedAll(client->associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement")))
            << volume;
        EXPECT_EQ(std::to_string(bytes / 512), property(client->get(volume).body, "ConsumableBlocks")) << volume;
    }

    void returned(const std::string& service, const std::string& volume) const
    {
        EXPECT_EQ("100 {17,2} 7", jobEnd(client->invoke(service, "ReturnToStoragePool",
                                                        reference("TheElement", volume))))
            << volume;
        EXPECT_EQ("6", error(client->get(volume)).substr(0, 1)) << volume;
    }

    // Every change a client can make, each answer checked whole.
    void change()
    {
        const Masking& c = *client;
        const std::string service = c.service();
        const std::string controller = c.controllerService();
        const std::string hardware = c.hardwareIdService();
        const std::string replication = c.only("Corv_ReplicationService");
        ASSERT_FALSE(service.empty() || controller.empty() || hardware.empty() || replication.empty())
            << run->diagnostics();

        // Volumes of the client's own: grown, renamed, returned.
        const std::string grown = made("whole grown");
        const std::string renamed = made("whole renamed");
        const std::string gone = made("whole returned");
        ASSERT_FALSE(grown.empty() || renamed.empty() || gone.empty());
        grow(service, grown, 3 * GIB_BYTES);
        const servertest::Reply modified = run->intrinsic(
            "ModifyInstance",
            tirsae2e::iparam("ModifiedInstance",
                             "<VALUE.NAMEDINSTANCE>" + renamed +
                                 "<INSTANCE CLASSNAME=\"Corv_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                                 "TYPE=\"string\"><VALUE>whole renamed again</VALUE></PROPERTY></INSTANCE>"
                                 "</VALUE.NAMEDINSTANCE>") +
                tirsae2e::propertyList({"ElementName"}));
        EXPECT_EQ("0", error(modified)) << modified.body;
        EXPECT_EQ("whole renamed again", property(c.get(renamed).body, "ElementName"));
        returned(service, gone);

        // Shipped volumes: one grown from 8 to 16 GiB, one returned.
        grow(service, shippedVolume("0A00"), 16 * GIB_BYTES);
        returned(service, shippedVolume("0A03"));

        // A host's two ports, its groups and a view of the grown volume.
        for (const char* id : {"10000000C9E00001", "10000000C9E00002", "10000000C9E00003"}) {
            const servertest::Reply r = c.createHardwareId(hardware, id, "WHOLE");
            EXPECT_EQ("done", done(r)) << r.body;
        }
        std::vector<std::string> ports;
        for (const std::string& p : c.names("Corv_FCSCSIProtocolEndpoint"))
            if (key(p, "SystemName").compare(0, std::string(SYSTEM).size(), SYSTEM) == 0 && ports.size() < 2)
                ports.push_back(p);
        ASSERT_EQ(2u, ports.size()) << run->diagnostics();
        std::string devices, targets, initiators, emptied, deleted;
        ASSERT_EQ("", groupMade(c.createGroup(controller, GroupKind::Device, "WHOLE_SG", {grown}),
                                "QX_DeviceMaskingGroup", devices));
        ASSERT_EQ("", groupMade(c.createGroup(controller, GroupKind::Target, "WHOLE_PG", ports),
                                "QX_TargetMaskingGroup", targets));
        ASSERT_EQ("", groupMade(c.createGroup(controller, GroupKind::Initiator, "WHOLE_IG",
                                              {Masking::hardwareId("10000000C9E00001")}),
                                "QX_InitiatorMaskingGroup", initiators));
        ASSERT_EQ("", groupMade(c.createGroup(controller, GroupKind::Device, "WHOLE_EMPTIED", {renamed}),
                                "QX_DeviceMaskingGroup", emptied));
        ASSERT_EQ("", groupMade(c.createGroup(controller, GroupKind::Initiator, "WHOLE_DELETED",
                                              {Masking::hardwareId("10000000C9E00003")}),
                                "QX_InitiatorMaskingGroup", deleted));
        for (const servertest::Reply& r :
             {c.addMembers(controller, devices, {renamed}),
              c.addMembers(controller, initiators, {Masking::hardwareId("10000000C9E00002")}),
              c.removeMembers(controller, emptied, {renamed}), c.deleteGroup(controller, deleted)})
            EXPECT_EQ("done", done(r)) << r.body;
        EXPECT_EQ("100 {17,2} 7", jobEnd(c.createView(controller, "WHOLE_MV", devices, targets, initiators)));
        EXPECT_FALSE(c.view(controller, SYSTEM, "WHOLE_MV").empty()) << run->diagnostics();

        // A clone and a snapshot of the grown volume; the clone detached.
        for (const char* syncType : {"8", "7"}) {
            const servertest::Reply r = c.invoke(replication, "CreateElementReplica",
                                                 reference("SourceElement", grown) +
                                                     param("SyncType", "uint16", syncType));
            EXPECT_EQ("100 {17,2} 7", jobEnd(r)) << "SyncType " << syncType;
        }
        std::string clone, seen;
        for (const std::string& s : outerNames(run->intrinsic("EnumerateInstanceNames",
                                                             tirsae2e::iparam("ClassName", tirsae2e::className(
                                                                                               "CIM_StorageSynchronized")))
                                                   .body)) {
            seen += named(s) + " " + property(c.get(s).body, "SyncType") + "\n";
            if (property(c.get(s).body, "SyncType") == "8")
                clone = s;
        }
        ASSERT_FALSE(clone.empty()) << seen;
        EXPECT_EQ("done", done(c.invoke(replication, "ModifyReplicaSynchronization",
                                        param("Operation", "uint16", "8") + reference("Synchronization", clone))));
        EXPECT_EQ("6", error(c.get(clone)).substr(0, 1)) << error(c.get(clone));
    }

    // SIGTERM, its clean end, and a start with the array's host up.
    bool stopAndStart()
    {
        if (run->stop() != 4 || !run->start())
            return false;
        return hostUp();
    }

    // Kills the process that serves the array and starts it again: the
    // server in process, the host out of process (the watchdog starts
    // the next).
    bool killAndStart()
    {
        if (!GetParam()) {
            if (::kill(run->server().pid(), SIGKILL) != 0)
                return false;
            run->server().ended();
            return run->start();
        }
        const std::vector<pid_t> hosts = run->hosts();
        if (hosts.size() != 1 || ::kill(hosts[0], SIGKILL) != 0)
            return false;
        return run->hostAfter(hosts[0]) != 0;
    }

    std::unique_ptr<Masking> client;
};

// What a client finds through associations after a restart: the masking
// service's groups (through its service-affects association and in that
// association's enumeration), every shipped disk's extent and system once
// the pools have named their disks, the references of every pool (the
// capabilities of those the rules made among them), no replica source of
// a detached clone, and the pool's volumes made at run time in the
// enumeration of the pool allocations; a shipped volume's growth job names
// the volume.
TEST_P(SimArrayWhole, AssociationsAnswerAlikeAfterASigtermAndAKill)
{
    const Masking& c = *client;
    const std::string service = c.service();
    const std::string controller = c.controllerService();
    const std::string masking = c.only("Corv_GroupMaskingMappingService");
    ASSERT_FALSE(service.empty() || controller.empty() || masking.empty()) << run->diagnostics();
    const std::string volume = made("kept volume");
    ASSERT_FALSE(volume.empty());
    grow(service, shippedVolume("0A00"), 16 * GIB_BYTES);
    const servertest::Reply id = c.createHardwareId(c.hardwareIdService(), "10000000C9E00011", "KEPT");
    ASSERT_EQ("done", done(id)) << id.body;
    std::vector<std::string> ports;
    for (const std::string& p : c.names("Corv_FCSCSIProtocolEndpoint"))
        if (key(p, "SystemName").compare(0, std::string(SYSTEM).size(), SYSTEM) == 0 && ports.size() < 1)
            ports.push_back(p);
    Masking::ViewGroups groups;
    ASSERT_EQ("", c.createViewGroups(controller, "KEPT", {volume}, ports, {Masking::hardwareId("10000000C9E00011")},
                                     groups));
    // Each pool names its disk, as a client listing the disks asks.
    const std::vector<std::string> pools = c.names("CIM_StoragePool");
    for (const std::string& pool : pools)
        c.associatorNames(pool, "CIM_DiskDrive");
    // A clone of the volume, detached from it.
    const std::string replication = c.only("Corv_ReplicationService");
    ASSERT_EQ("done", done(c.invoke(replication, "CreateElementReplica",
                                    reference("SourceElement", volume) + param("SyncType", "uint16", "8"))));
    const std::vector<std::string> synchronizations = outerNames(
        run->intrinsic("EnumerateInstanceNames", tirsae2e::iparam("ClassName", tirsae2e::className(
                                                                                  "CIM_StorageSynchronized")))
            .body);
    ASSERT_EQ(1u, synchronizations.size()) << run->diagnostics();
    const std::string clone =
        referenceProperty(instancesOf(c.get(synchronizations[0]).body).at(0), "SyncedElement");
    ASSERT_FALSE(clone.empty()) << run->diagnostics();
    ASSERT_EQ("done", done(c.invoke(replication, "ModifyReplicaSynchronization",
                                    param("Operation", "uint16", "8") +
                                        reference("Synchronization", synchronizations[0]))));

    const auto enumerated = [&](const char* cls) {
        return fullNamedAll(outerNames(
            run->intrinsic("EnumerateInstanceNames", tirsae2e::iparam("ClassName", tirsae2e::className(cls))).body));
    };
    const auto read = [&] {
        std::map<std::string, std::vector<std::string>> seen;
        for (const char* group : {"QX_InitiatorMaskingGroup", "QX_TargetMaskingGroup", "QX_DeviceMaskingGroup"})
            seen[std::string("groups ") + group] =
                namedAll(c.associatorNames(masking, group, "CIM_ServiceAffectsElement"));
        for (const char* cls : {"CIM_ServiceAffectsElement", "CIM_AllocatedFromStoragePool"})
            seen[std::string("enumerated ") + cls] = enumerated(cls);
        // A detached clone is no replica of its source.
        seen["associators " + named(clone)] = fullNamedAll(c.associatorNames(clone, "CIM_StorageVolume"));
        for (const std::string& pool : pools)
            seen["references " + named(pool)] =
                fullNamedAll(outerNames(run->intrinsic("ReferenceNames", tirsae2e::iparam("ObjectName", pool)).body));
        for (const std::string& disk : c.names("Corv_DiskDrive")) {
            seen["references " + named(disk)] =
                fullNamedAll(outerNames(run->intrinsic("ReferenceNames", tirsae2e::iparam("ObjectName", disk)).body));
        }
        return seen;
    };
    const std::map<std::string, std::vector<std::string>> before = read();
    EXPECT_EQ(std::vector<std::string>{named(groups.initiators)}, before.at("groups QX_InitiatorMaskingGroup"));
    EXPECT_EQ(std::vector<std::string>{named(groups.targets)}, before.at("groups QX_TargetMaskingGroup"));
    EXPECT_EQ(std::vector<std::string>{named(groups.devices)}, before.at("groups QX_DeviceMaskingGroup"));
    const std::string allocation = "VANTOR_AllocatedFromStoragePool.Antecedent=(" + fullNamed(c.pool()) +
                                   "),Dependent=(" + fullNamed(volume) + ")";
    const std::vector<std::string>& allocations = before.at("enumerated CIM_AllocatedFromStoragePool");
    EXPECT_EQ(1, std::count(allocations.begin(), allocations.end(), allocation)) << allocation;
    EXPECT_EQ(std::vector<std::string>{}, before.at("associators " + named(clone)));
    std::size_t disks = 0;
    for (const auto& entry : before) {
        if (entry.first.compare(0, 26, "references Corv_DiskDrive.") != 0)
            continue;
        ++disks;
        unsigned extents = 0;
        for (const std::string& r : entry.second)
            extents += r.compare(0, 20, "VANTOR_MediaPresent.") == 0;
        EXPECT_EQ(1u, extents) << entry.first;
    }
    EXPECT_EQ(16u, disks);

    ASSERT_TRUE(stopAndStart()) << run->diagnostics();
    EXPECT_EQ(before, read()) << "after a SIGTERM and a start";
    ASSERT_TRUE(killAndStart()) << run->diagnostics();
    EXPECT_EQ(before, read()) << "after a kill and a start";
}

TEST_P(SimArrayWhole, ReadsTheSameAfterASigtermAndAKill)
{
    change();
    ASSERT_FALSE(HasFatalFailure());
    std::string wrong;
    const std::string before = whole(wrong);
    ASSERT_FALSE(before.empty()) << wrong;
    EXPECT_EQ("", wrong);

    ASSERT_TRUE(stopAndStart()) << run->diagnostics();
    const std::string restarted = whole(wrong);
    EXPECT_EQ("", wrong);
    EXPECT_EQ("", differences(before, restarted)) << "after a SIGTERM and a start";

    ASSERT_TRUE(killAndStart()) << run->diagnostics();
    const std::string killed = whole(wrong);
    EXPECT_EQ("", wrong);
    EXPECT_EQ("", differences(before, killed)) << "after a kill and a start";
}

INSTANTIATE_TEST_SUITE_P(InProcess, SimArrayWhole, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OutOfProcess, SimArrayWhole, ::testing::Values(true));

}  // namespace
