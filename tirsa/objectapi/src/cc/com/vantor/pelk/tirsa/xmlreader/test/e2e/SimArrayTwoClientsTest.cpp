// Two clients of the real qumo at once over CIM-XML, each creating twenty
// volumes in one pool and reading every job to its end, the array's
// instance cache on a disk of the test's own with little room left: the
// first client's changes fit, the second's (each volume named at great
// length) never do, so that every one of its calls fails on the full store
// while the first client's go on beside them. Every call of the first
// answers success, every one of the second answers the store's failure;
// the array then holds exactly the first client's volumes, the pool charged
// for them alone, and reads the same after a restart. In process and out of
// process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../SmallDisk.h"
#include "SimArrayWholeArray.h"

namespace {

using namespace simarraye2e;
using xmlsimtest::SmallDisk;

const unsigned CREATIONS = 20;
// Room for the first client's changes and a whole cache file beside its
// own (a few hundred kilobytes); the second's name alone is longer.
const std::size_t ROOM = 1 << 20;
const std::size_t LONG_NAME = 3 << 19;

// The ElementName of each volume of the system, by DeviceID.
std::map<std::string, std::string> volumesOf(const Provisioning& client, const std::string& system)
{
    std::map<std::string, std::string> names;
    for (const std::string& v : client.associators(system, "CIM_StorageVolume"))
        names[key(v, "DeviceID")] = property(client.get(v).body, "ElementName");
    return names;
}

class SimArrayTwoClients : public ::testing::TestWithParam<bool> {
};

TEST_P(SimArrayTwoClients, OneClientsFailuresOnAFullStoreLeaveTheOthersChangesAndOnlyThem)
{
    wxn_test::ScratchDir scratch;
    SmallDisk disk(scratch.path());
    if (!disk.mounted)
        GTEST_SKIP() << "the cache needs a disk of its own that can be filled: " << disk.why;
    Options options;
    options.outOfProcess = GetParam();
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const auto hostUp = [&] {
        return !options.outOfProcess || cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60);
    };
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    const Provisioning client(run);
    const std::string service = client.service();
    const std::string pool = client.pool();
    const std::string system = client.only("Corv_StorageSystem");
    ASSERT_FALSE(service.empty() || pool.empty() || system.empty()) << run.diagnostics();
    const std::map<std::string, std::string> before = volumesOf(client, system);
    const uint64_t spaceBefore = std::stoull(property(client.get(pool).body, "RemainingManagedSpace"));

    const std::string journal = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal";
    ASSERT_TRUE(disk.fill(journal)) << std::strerror(errno);
    ASSERT_TRUE(disk.spare(ROOM)) << std::strerror(errno);
    const std::string failed =
        "1 A general error occurred that is not covered by a more specific error code. (Error writing "
        "\"xmlReaderSession.TirsaProvider.InstCache.db.journal\": No space left on device)";

    std::vector<std::string> wrong[2];
    std::atomic<unsigned> waiting(2);
    const auto together = [&] {
        --waiting;
        while (waiting.load() != 0)
            std::this_thread::yield();
    };
    std::thread stored([&] {
        together();
        for (unsigned i = 0; i < CREATIONS; ++i) {
            const std::string name = "stored " + std::to_string(i);
            const servertest::Reply made = client.create(service, pool, name);
            const std::string job = outReference(made, "Job");
            if (error(made) != "0" || returnValue(made) != "4096" || job.empty()) {
                wrong[0].push_back(name + ": " + error(made));
                continue;
            }
            const std::vector<std::string> reads = client.readUntilComplete(job);
            // A creation takes no time here: its job has ended when it answers.
            if (reads != std::vector<std::string>{"100"} ||
                property(client.get(job).body, "JobState") != "7")
                wrong[0].push_back(name + ": reads " + ::testing::PrintToString(reads) + " " +
                                   property(client.get(job).body, "ErrorDescription"));
        }
    });
    std::thread refused([&] {
        together();
        for (unsigned i = 0; i < CREATIONS; ++i) {
            const std::string name = "refused " + std::to_string(i) + " " + std::string(LONG_NAME, 'x');
            const servertest::Reply made = client.create(service, pool, name);
            if (error(made) != failed)
                wrong[1].push_back(std::to_string(i) + ": " + error(made) + " " + made.body.substr(0, 300));
        }
    });
    stored.join();
    refused.join();
    EXPECT_EQ(std::vector<std::string>{}, wrong[0]) << "the first client";
    EXPECT_EQ(std::vector<std::string>{}, wrong[1]) << "the second client";

    // The first client's volumes alone, the pool charged for them alone.
    std::map<std::string, std::string> made = volumesOf(client, system);
    std::multiset<std::string> names;
    for (const auto& v : made)
        if (before.count(v.first) == 0)
            names.insert(v.second);
    std::multiset<std::string> asked;
    for (unsigned i = 0; i < CREATIONS; ++i)
        asked.insert("stored " + std::to_string(i));
    EXPECT_EQ(asked, names);
    EXPECT_EQ(before.size() + CREATIONS, made.size());
    const std::string charged = std::to_string(spaceBefore - CREATIONS * 1073741824ULL);
    EXPECT_EQ(charged, property(client.get(pool).body, "RemainingManagedSpace"));

    std::string failure;
    const auto whole = wholeArray(run, failure);
    ASSERT_EQ("", failure);
    ASSERT_TRUE(disk.free()) << std::strerror(errno);
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    EXPECT_EQ("", differences(whole, wholeArray(run, failure))) << "after the restart";
    ASSERT_EQ("", failure);
    EXPECT_EQ(made, volumesOf(client, system));
    EXPECT_EQ(charged, property(client.get(pool).body, "RemainingManagedSpace"));
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayTwoClients, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
