// A masking view's deletion across a killed host, through the real qumo on
// the shipped configuration (instances kept on disk) with the simulated
// array out of process: the host killed while the deletion's caller waits
// the unexport delay, which comes once the deletion is stored. That call
// answers an error; the watchdog's new host reads the array back from its
// cache, where the deletion is whole: the view is in no list of the array
// or of its groups, the port and initiator groups whose last user it was
// went with it, the device group keeps its volume.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;

typedef std::vector<std::string> Keys;

// The unexport delay: long enough that the kill lands in the wait, short
// enough that the second deletion waits it out quickly.
const int UNEXPORT_DELAY = 8;

class SimArrayMaskingCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        Options o;
        o.outOfProcess = true;
        o.conf = {{"corv_export_delay_sec", "0"}, {"corv_unexport_delay_sec", std::to_string(UNEXPORT_DELAY)}};
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
        client.reset(new Masking(*run));
        service = client->controllerService();
        hidService = client->hardwareIdService();
        system = key(service, "SystemName");
        ASSERT_FALSE(service.empty() || hidService.empty()) << run->diagnostics();
        for (const std::string& v : client->names("Corv_StorageVolume"))
            if (key(v, "SystemName") == system && volume.empty())
                volume = v;
        for (const std::string& p : client->names("Corv_FCSCSIProtocolEndpoint"))
            if (key(p, "SystemName").compare(0, system.size(), system) == 0 && ports.size() < 2)
                ports.push_back(p);
        ASSERT_FALSE(volume.empty()) << run->diagnostics();
        ASSERT_EQ(2u, ports.size()) << run->diagnostics();
    }
    void TearDown() override
    {
        if (run) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
            EXPECT_TRUE(cimomtest::waitUntil([&] { return run->hosts().empty(); }, 30));
        }
    }

    // The size and time of the last change of the host's cache file.
    std::string cacheStamp() const
    {
        std::string stamp;
        const std::string folder = run->dir + "/work/simarray";
        for (const std::string& f : wxntest::listDir(folder)) {
            struct stat st;
            if (::stat((folder + "/" + f).c_str(), &st) == 0)
                stamp += f + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                         std::to_string(st.st_mtim.tv_nsec) + "\n";
        }
        return stamp;
    }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Masking> client;
    std::string service, hidService, system, volume;
    std::vector<std::string> ports;
};

TEST_F(SimArrayMaskingCrash, AHostKilledInADeletionsWaitFindsTheDeletionStoredWhole)
{
    const Masking& c = *client;
    const std::string storageId = "10000000C9C00001";
    const Reply id = c.createHardwareId(hidService, storageId, "CRASH");
    ASSERT_EQ("0", error(id)) << id.body;
    ASSERT_EQ("0", returnValue(id)) << id.body;
    Masking::ViewGroups groups;
    ASSERT_EQ("", c.createViewGroups(service, "CRASH", {volume}, ports, {Masking::hardwareId(storageId)}, groups));
    const std::string& devices = groups.devices;
    const std::string& targets = groups.targets;
    const std::string& initiators = groups.initiators;
    const Keys viewsBefore = c.keysOf(service, "Corv_LunMaskingView", "DeviceID");
    ASSERT_EQ("", jobAnswered(c.createView(service, "CRASH_MV", devices, targets, initiators)));
    const std::string view = c.view(service, system, "CRASH_MV");
    ASSERT_FALSE(view.empty()) << run->diagnostics();
    const Keys volumeKeys{key(volume, "DeviceID")};
    ASSERT_EQ(volumeKeys, c.keysOf(view, "CIM_StorageVolume", "DeviceID"));
    ASSERT_EQ(Keys{"CRASH_MV"}, c.keysOf(devices, "Corv_LunMaskingView", "DeviceID"));

    // The view gone from the array's list, then the cache file left as it
    // is: the deletion is stored and its caller waits; the host is killed.
    const pid_t host = run->hosts().at(0);
    Reply killed;
    std::atomic<bool> answered(false);
    std::thread deleting([&] {
        killed = c.deleteView(service, view, 120);
        answered = true;
    });
    const bool gone = cimomtest::waitUntil(
        [&] { return c.view(service, system, "CRASH_MV").empty(); }, 60);
    typedef std::chrono::steady_clock Clock;
    std::string stamp = cacheStamp();
    Clock::time_point changed = Clock::now();
    const bool quiet = gone && cimomtest::waitUntil(
                                   [&] {
                                       const std::string now = cacheStamp();
                                       if (now != stamp) {
                                           stamp = now;
                                           changed = Clock::now();
                                       }
                                       return Clock::now() - changed > std::chrono::milliseconds(500);
                                   },
                                   UNEXPORT_DELAY);
    const bool inWait = quiet && !answered.load();
    if (gone) {
        EXPECT_EQ(0, ::kill(host, SIGKILL));
    }
    deleting.join();
    ASSERT_TRUE(gone) << run->diagnostics();
    EXPECT_TRUE(inWait) << "the deletion was not waiting when the host was killed";
    EXPECT_NE("0", error(killed)) << killed.body.substr(0, 3000);
    EXPECT_EQ("<none>", returnValue(killed)) << killed.body.substr(0, 3000);
    ASSERT_NE(0, run->hostAfter(host)) << run->diagnostics();


    // The deletion whole on the new host.
    EXPECT_EQ(viewsBefore, c.keysOf(service, "Corv_LunMaskingView", "DeviceID"));
    EXPECT_EQ("6", error(c.get(view)).substr(0, 1)) << error(c.get(view));
    for (const std::string& g : {devices, initiators})
        EXPECT_EQ(Keys{}, c.keysOf(g, "Corv_LunMaskingView", "DeviceID")) << g;
    EXPECT_EQ(Keys{}, c.keysOf(view, "CIM_StorageVolume", "DeviceID"));
    EXPECT_EQ(Keys{}, c.keysOf(view, "QX_StorageHardwareID", "InstanceID"));
    EXPECT_EQ(Keys{}, c.keysOf(view, "QX_InitiatorMaskingGroup", "InstanceID"));
    EXPECT_EQ(volumeKeys, c.keysOf(devices, "CIM_StorageVolume", "DeviceID"));
    EXPECT_EQ(Keys{key(devices, "InstanceID")}, c.keysOf(volume, "QX_DeviceMaskingGroup", "InstanceID"));
    EXPECT_EQ(Keys{}, c.keysOf(initiators, "QX_StorageHardwareID", "InstanceID"));
    EXPECT_EQ(Keys{}, c.keysOf(targets, "Corv_FCSCSIProtocolEndpoint", "Name"));
}

}  // namespace
