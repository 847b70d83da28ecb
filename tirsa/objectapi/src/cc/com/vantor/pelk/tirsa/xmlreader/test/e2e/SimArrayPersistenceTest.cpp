// What a restart of the real qumo keeps of the simulated array with
// persistence on (the shipped configuration): a volume created by its job,
// the job read to completion, then the server stopped by SIGTERM and
// started again on the same run directory. The volume answers as before,
// the job reads complete without making a second volume, the associators of
// the job and of the pool still give the volume, and a volume created after
// the restart takes a new name.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using namespace simarraye2e;

// The INSTANCE element of a GetInstance answer.
std::string instanceOf(const servertest::Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<INSTANCE [\\s\\S]*</INSTANCE>")) ? m[0].str() : std::string();
}

std::vector<std::string> devicesOf(const std::vector<std::string>& names)
{
    std::vector<std::string> devices;
    for (const std::string& n : names)
        devices.push_back(key(n, "DeviceID"));
    return devices;
}

unsigned occurrences(const std::vector<std::string>& all, const std::string& one)
{
    unsigned n = 0;
    for (const std::string& a : all)
        n += a == one ? 1 : 0;
    return n;
}

TEST(SimArrayPersistence, AVolumeAndItsJobOutliveARestart)
{
    Options options;
    options.conf = {{"persist_to_disk", "yes"}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string poolPath = client.pool();
    const std::string system = client.only("Corv_StorageSystem");
    ASSERT_FALSE(poolPath.empty() || system.empty()) << run.diagnostics();

    const servertest::Reply made = client.create("kept volume");
    ASSERT_EQ("0", error(made)) << made.body;
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;
    ASSERT_EQ((std::vector<std::string>{"50", "50", "100"}), client.readUntilComplete(job)) << run.diagnostics();
    const std::vector<std::string> ofJob = client.associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run.diagnostics();
    const std::string volume = ofJob[0];
    const servertest::Reply before = client.get(volume);
    const std::string volumeBefore = instanceOf(before);
    ASSERT_EQ("kept volume", property(volumeBefore, "ElementName")) << before.body;
    const std::string device = property(volumeBefore, "DeviceID");
    const std::string wwn = property(volumeBefore, "VantorWWN");
    EXPECT_EQ(key(volume, "DeviceID"), device);
    const std::vector<std::string> systemVolumes = devicesOf(client.associators(system, "CIM_StorageVolume"));
    EXPECT_EQ(1u, occurrences(systemVolumes, device));
    EXPECT_EQ(1u, occurrences(devicesOf(client.associators(poolPath, "CIM_StorageVolume")), device))
        << run.diagnostics();

    const auto viewReferences = [&](const std::string& name) {
        return instanceNames(run.intrinsic("ReferenceNames", tirsae2e::iparam("ObjectName", name) +
                                                                 tirsae2e::iparam("ResultClass",
                                                                                  tirsae2e::className(
                                                                                      "CIM_AllocatedFromStoragePoolView")))
                                 .body);
    };
    const std::vector<std::string> poolViews = viewReferences(poolPath);

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();

    // The volume as it was: the same instance, DeviceID and VantorWWN.
    const servertest::Reply after = client.get(volume);
    ASSERT_EQ("0", error(after)) << after.body;
    EXPECT_EQ(volumeBefore, instanceOf(after));
    EXPECT_EQ(device, property(instanceOf(after), "DeviceID"));
    EXPECT_EQ(wwn, property(instanceOf(after), "VantorWWN"));

    // The job reads complete, and its work is not done again.
    const servertest::Reply jobAfter = client.get(job);
    ASSERT_EQ("0", error(jobAfter)) << jobAfter.body;
    EXPECT_EQ("100", property(jobAfter.body, "PercentComplete"));
    EXPECT_EQ("{17,2}", property(jobAfter.body, "OperationalStatus"));
    EXPECT_EQ(devicesOf({volume}), devicesOf(client.associators(job, "CIM_StorageVolume"))) << run.diagnostics();
    EXPECT_EQ(1u, occurrences(devicesOf(client.associators(poolPath, "CIM_StorageVolume")), device))
        << run.diagnostics();
    EXPECT_EQ(systemVolumes, devicesOf(client.associators(system, "CIM_StorageVolume")));
    EXPECT_EQ(poolViews, viewReferences(poolPath));

    // A volume made after the restart takes a name no persisted one has.
    const servertest::Reply next = client.create("new volume");
    ASSERT_EQ("4096", returnValue(next)) << next.body;
    const std::string nextJob = outReference(next, "Job");
    EXPECT_NE(key(job, "InstanceID"), key(nextJob, "InstanceID"));
    ASSERT_EQ((std::vector<std::string>{"50", "50", "100"}), client.readUntilComplete(nextJob)) << run.diagnostics();
    const std::vector<std::string> ofNext = client.associators(nextJob, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofNext.size()) << run.diagnostics();
    const std::string fresh = instanceOf(client.get(ofNext[0]));
    EXPECT_EQ("new volume", property(fresh, "ElementName"));
    EXPECT_EQ(0u, occurrences(systemVolumes, property(fresh, "DeviceID"))) << property(fresh, "DeviceID");
    EXPECT_NE(wwn, property(fresh, "VantorWWN"));
    std::vector<std::string> expected = systemVolumes;
    expected.push_back(property(fresh, "DeviceID"));
    std::vector<std::string> now = devicesOf(client.associators(system, "CIM_StorageVolume"));
    std::sort(expected.begin(), expected.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(expected, now);
    EXPECT_EQ(4, run.stop());
}

}  // namespace
