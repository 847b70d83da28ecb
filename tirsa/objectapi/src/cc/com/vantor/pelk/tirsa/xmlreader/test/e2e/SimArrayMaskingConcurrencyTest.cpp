// Clients of the real qumo masking volumes at once on the shipped
// configuration: eight hosts each make a hardware identifier, a device, a
// port and an initiator group and a view of them, add and remove volumes,
// then delete the view and the groups, in rounds. Every list, the hosts'
// own and the array's shared ones, ends as the calls say: no member lost,
// none listed twice. A deletion's simulated wait, and a hardware
// identifier's, is its caller's alone: its change is made before it, and
// it holds up no reader and no other client's change.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;

const unsigned CLIENTS = 8;
const unsigned ROUNDS = 1;

typedef std::vector<std::string> Keys;

Keys sorted(Keys keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

Keys joined(const Keys& a, const Keys& b)
{
    Keys all(a);
    all.insert(all.end(), b.begin(), b.end());
    return sorted(all);
}

// Everything one host's calls of one round made.
struct Host {
    std::string name;
    std::string storageId;
    std::vector<std::string> volumes;  // three of its own
    std::string deviceGroup, targetGroup, initiatorGroup;
    std::vector<std::string> failures;

    std::string view() const { return name + "_MV"; }
    std::string hardwareId() const { return Masking::hardwareIdOf(storageId); }
};

class SimArrayMaskingConcurrency : public ::testing::Test {
protected:
    void start(int unexportDelaySeconds, bool persistent, bool debug = false)
    {
        Options o;
        o.conf = {{"corv_export_delay_sec", "0"}, {"farl_export_delay_sec", "0"},
                  {"corv_unexport_delay_sec", std::to_string(unexportDelaySeconds)}};
        if (debug)
            o.conf.push_back({"/com.vantor.pelk.bexl.log.Control.severity.id", "DEBUG"});
        if (!persistent)
            o.conf.push_back({"persist_to_disk", "No"});
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        client.reset(new Masking(*run));
        service = client->controllerService();
        hidService = client->hardwareIdService();
        system = key(service, "SystemName");
        ASSERT_FALSE(service.empty() || hidService.empty()) << run->diagnostics();
        for (const std::string& v : client->names("Corv_StorageVolume"))
            if (key(v, "SystemName") == system)
                volumes.push_back(v);
        for (const std::string& p : client->names("Corv_FCSCSIProtocolEndpoint"))
            if (key(p, "SystemName").compare(0, system.size(), system) == 0 && ports.size() < 2)
                ports.push_back(p);
        ASSERT_GE(volumes.size(), 3 * CLIENTS) << run->diagnostics();
        ASSERT_EQ(2u, ports.size()) << run->diagnostics();
    }
    void TearDown() override
    {
        if (run) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
        }
    }

public:
    // One host's masking: its identifier, groups, view and members.
    void mask(Host& h) const
    {
        const Masking& c = *client;
        const Reply id = c.createHardwareId(hidService, h.storageId, h.name);
        if (error(id) != "0" || returnValue(id) != "0")
            h.failures.push_back("CreateStorageHardwareID: " + error(id) + " " + id.body.substr(0, 2000));
        const struct {
            GroupKind kind;
            const char* suffix;
            const char* cls;
            std::vector<std::string> members;
            std::string* group;
        } groups[] = {
            {GroupKind::Device, "_SG", "QX_DeviceMaskingGroup", {h.volumes[0]}, &h.deviceGroup},
            {GroupKind::Target, "_PG", "QX_TargetMaskingGroup", ports, &h.targetGroup},
            {GroupKind::Initiator, "_IG", "QX_InitiatorMaskingGroup", {Masking::hardwareId(h.storageId)},
             &h.initiatorGroup},
        };
        for (const auto& g : groups) {
            const std::string failed =
                groupMade(c.createGroup(service, g.kind, h.name + g.suffix, g.members), g.cls, *g.group);
            if (!failed.empty())
                h.failures.push_back(std::string("CreateGroup ") + g.suffix + ": " + failed);
        }
        const std::vector<std::pair<std::string, std::string>> steps = {
            {"CreateMaskingView",
             jobAnswered(c.createView(service, h.view(), h.deviceGroup, h.targetGroup, h.initiatorGroup))},
            {"AddMembers 1", jobAnswered(c.addMembers(service, h.deviceGroup, {h.volumes[1]}))},
            {"AddMembers 2", jobAnswered(c.addMembers(service, h.deviceGroup, {h.volumes[2]}))},
            {"RemoveMembers 1", jobAnswered(c.removeMembers(service, h.deviceGroup, {h.volumes[1]}))},
        };
        for (const auto& s : steps)
            if (!s.second.empty())
                h.failures.push_back(s.first + ": " + s.second);
    }
    void unmask(Host& h) const
    {
        const Masking& c = *client;
        const std::string view = c.view(service, system, h.view());
        if (view.empty())
            h.failures.push_back("no view " + h.view());
        const std::vector<std::pair<std::string, std::string>> steps = {
            {"DeleteMaskingView", jobAnswered(c.deleteView(service, view))},
            {"DeleteGroup SG", jobAnswered(c.deleteGroup(service, h.deviceGroup))},
            {"DeleteGroup PG", jobAnswered(c.deleteGroup(service, h.targetGroup))},
            {"DeleteGroup IG", jobAnswered(c.deleteGroup(service, h.initiatorGroup))},
        };
        for (const auto& s : steps)
            if (!s.second.empty())
                h.failures.push_back(s.first + ": " + s.second);
    }

protected:
    // Each host's work on a thread of its own, all started together.
    void atOnce(std::vector<Host>& hosts, void (SimArrayMaskingConcurrency::*work)(Host&) const) const
    {
        std::atomic<unsigned> waiting(static_cast<unsigned>(hosts.size()));
        std::vector<std::thread> threads;
        for (Host& h : hosts)
            threads.emplace_back([&, work] {
                --waiting;
                while (waiting.load() != 0)
                    std::this_thread::yield();
                (this->*work)(h);
            });
        for (std::thread& t : threads)
            t.join();
        for (Host& h : hosts) {
            EXPECT_EQ(std::vector<std::string>{}, h.failures) << h.name;
            h.failures.clear();
        }
    }

    Keys devices(const std::vector<std::string>& names) const
    {
        Keys out;
        for (const std::string& n : names)
            out.push_back(key(n, "DeviceID"));
        return sorted(out);
    }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Masking> client;
    std::string service, hidService, system;
    std::vector<std::string> volumes, ports;
};

TEST_F(SimArrayMaskingConcurrency, EightHostsMaskingAtOnceLeaveEveryListAsTheirCallsSay)
{
    ASSERT_NO_FATAL_FAILURE(start(0, true));
    const Masking& c = *client;
    const Keys viewsBefore = c.keysOf(service, "Corv_LunMaskingView", "DeviceID");
    const Keys groupsBefore = c.keysOf(service, "QX_DeviceMaskingGroup", "InstanceID");
    const Keys idsBefore = c.keysOf(hidService, "QX_StorageHardwareID", "InstanceID");
    Keys portNames;
    for (const std::string& p : ports)
        portNames.push_back(key(p, "Name"));
    portNames = sorted(portNames);
    Keys idsMade;

    for (unsigned round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Host> hosts(CLIENTS);
        Keys views, deviceGroups;
        for (unsigned n = 0; n < CLIENTS; ++n) {
            Host& h = hosts[n];
            h.name = "H" + std::to_string(n) + "R" + std::to_string(round);
            char storage[32];
            std::snprintf(storage, sizeof storage, "10000000C9A0%02u%02u", n, round);
            h.storageId = storage;
            h.volumes = {volumes[3 * n], volumes[3 * n + 1], volumes[3 * n + 2]};
            views.push_back(h.view());
            idsMade.push_back(h.hardwareId());
        }
        atOnce(hosts, &SimArrayMaskingConcurrency::mask);
        for (const Host& h : hosts)
            deviceGroups.push_back(key(h.deviceGroup, "InstanceID"));

        // The array's lists that every host changed hold each host's once.
        EXPECT_EQ(joined(viewsBefore, views), c.keysOf(service, "Corv_LunMaskingView", "DeviceID"));
        EXPECT_EQ(joined(groupsBefore, deviceGroups), c.keysOf(service, "QX_DeviceMaskingGroup", "InstanceID"));
        EXPECT_EQ(joined(idsBefore, idsMade), c.keysOf(hidService, "QX_StorageHardwareID", "InstanceID"));
        // Each host's own: the volumes added and not removed, its groups
        // and identifier, its view.
        for (const Host& h : hosts) {
            SCOPED_TRACE(h.name);
            const std::string view = c.view(service, system, h.view());
            ASSERT_FALSE(view.empty());
            const Keys kept = devices({h.volumes[0], h.volumes[2]});
            EXPECT_EQ(kept, c.keysOf(view, "CIM_StorageVolume", "DeviceID"));
            EXPECT_EQ(kept, c.keysOf(h.deviceGroup, "CIM_StorageVolume", "DeviceID"));
            EXPECT_EQ(Keys{h.hardwareId()}, c.keysOf(view, "QX_StorageHardwareID", "InstanceID"));
            EXPECT_EQ(Keys{key(h.initiatorGroup, "InstanceID")},
                      c.keysOf(view, "QX_InitiatorMaskingGroup", "InstanceID"));
            EXPECT_EQ(portNames, c.keysOf(h.targetGroup, "Corv_FCSCSIProtocolEndpoint", "Name"));
            for (const std::string& g : {h.deviceGroup, h.initiatorGroup})
                EXPECT_EQ(Keys{h.view()}, c.keysOf(g, "Corv_LunMaskingView", "DeviceID")) << g;
            const Keys own{key(h.deviceGroup, "InstanceID")};
            EXPECT_EQ(own, c.keysOf(h.volumes[0], "QX_DeviceMaskingGroup", "InstanceID"));
            EXPECT_EQ(Keys{}, c.keysOf(h.volumes[1], "QX_DeviceMaskingGroup", "InstanceID"));
            EXPECT_EQ(own, c.keysOf(h.volumes[2], "QX_DeviceMaskingGroup", "InstanceID"));
        }

        atOnce(hosts, &SimArrayMaskingConcurrency::unmask);
        // The views and device groups are gone; the identifiers stay.
        EXPECT_EQ(viewsBefore, c.keysOf(service, "Corv_LunMaskingView", "DeviceID"));
        EXPECT_EQ(groupsBefore, c.keysOf(service, "QX_DeviceMaskingGroup", "InstanceID"));
        EXPECT_EQ(joined(idsBefore, idsMade), c.keysOf(hidService, "QX_StorageHardwareID", "InstanceID"));
        for (const Host& h : hosts)
            for (const std::string& v : h.volumes)
                EXPECT_EQ(Keys{}, c.keysOf(v, "QX_DeviceMaskingGroup", "InstanceID")) << h.name << " " << v;
    }
}

TEST_F(SimArrayMaskingConcurrency, ADeletionsWaitHoldsUpNeitherReadersNorOtherClientsChanges)
{
    // DeleteMaskingView's caller waits the whole unexport delay once the
    // deletion is made. A second host reads the array meanwhile, and its
    // groups and view, asked for meanwhile, are made before the deletion
    // answers. The instances stay in memory, so that no call waits for the
    // disk.
    const int delay = 4;
    ASSERT_NO_FATAL_FAILURE(start(delay, false, true));
    const Masking& c = *client;
    Host first, second;
    first.name = "WAIT1";
    first.storageId = "10000000C9B00001";
    first.volumes = {volumes[0], volumes[1], volumes[2]};
    second.name = "WAIT2";
    second.storageId = "10000000C9B00002";
    second.volumes = {volumes[3], volumes[4], volumes[5]};
    mask(first);
    ASSERT_EQ(std::vector<std::string>{}, first.failures);
    const std::string view = c.view(service, system, first.view());
    ASSERT_FALSE(view.empty()) << run->diagnostics();
    const std::vector<std::string> groupsBefore = c.related(service, "QX_DeviceMaskingGroup");

    typedef std::chrono::steady_clock Clock;
    std::atomic<bool> deleted(false);
    Reply deletion;
    const Clock::time_point began = Clock::now();
    std::thread deleting([&] {
        deletion = c.deleteView(service, view);
        deleted = true;
    });
    // Once the view has left the array's list, the deletion is in its wait.
    const bool waiting = cimomtest::waitUntil(
        [&] { return c.view(service, system, first.view()).empty() || deleted.load(); }, 30);
    const std::vector<std::string> groupsRead = c.related(service, "QX_DeviceMaskingGroup");
    const bool readInTheWait = !deleted.load();
    mask(second);
    const bool maskedInTheWait = !deleted.load();
    deleting.join();
    const double deletionTook = std::chrono::duration<double>(Clock::now() - began).count();

    ASSERT_TRUE(waiting) << run->diagnostics();
    EXPECT_TRUE(readInTheWait) << "the read waited for the deletion";
    EXPECT_EQ(groupsBefore, groupsRead);
    EXPECT_EQ(std::vector<std::string>{}, second.failures);
    EXPECT_EQ("", jobAnswered(deletion));
    EXPECT_GE(deletionTook, delay) << "the deletion did not wait";
    EXPECT_TRUE(maskedInTheWait) << "the second host's changes waited for the deletion's wait";
    EXPECT_EQ(second.view(), key(c.view(service, system, second.view()), "DeviceID"));
    EXPECT_EQ(Keys{}, c.keysOf(first.deviceGroup, "Corv_LunMaskingView", "DeviceID"));
}

// CreateStorageHardwareID waits its export delay (eight seconds here) once
// the identifier is made and stored: a volume another client asks for
// meanwhile is made and answered while the first call still waits. In
// process and out of process.
class SimArrayCallersWait : public ::testing::TestWithParam<bool> {
};

TEST_P(SimArrayCallersWait, AHardwareIdentifiersWaitHoldsNoOtherClientsCreationBack)
{
    Options o;
    o.outOfProcess = GetParam();
    o.conf = {{"farl_export_delay_sec", "8"}};
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    if (GetParam()) {
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60)) << run.diagnostics();
    }
    const Masking m(run);
    const std::string service = m.hardwareIdService();
    const std::size_t before = m.names("QX_StorageHardwareID").size();
    std::atomic<bool> answered(false);
    servertest::Reply identified;
    std::thread waiting([&] {
        identified = m.createHardwareId(service, "10000000c9e0000a", "waiting_host");
        answered = true;
    });
    // Made, and so listed, before the wait.
    const bool listed =
        cimomtest::waitUntil([&] { return m.names("QX_StorageHardwareID").size() == before + 1; }, 30);
    const servertest::Reply created = m.create("meanwhile");
    const bool inTheWait = !answered.load();
    waiting.join();
    EXPECT_TRUE(listed) << run.diagnostics();
    EXPECT_EQ("4096", returnValue(created)) << created.body.substr(0, 2000);
    EXPECT_TRUE(inTheWait) << "the creation waited for the other client's wait";
    EXPECT_EQ("0", returnValue(identified)) << identified.body.substr(0, 2000);
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayCallersWait, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
