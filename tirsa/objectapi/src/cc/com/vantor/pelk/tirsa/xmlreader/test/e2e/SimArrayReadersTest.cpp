// Two clients of the real qumo make and delete volumes in one pool, each
// reading every job to its end, while a third enumerates CIM_StoragePool
// and reads the pool again and again. Every pool of every answer of the
// third is one state of that pool, never one a change had half made: what
// a volume takes from RemainingManagedSpace it adds to
// VantorSubscribedCapacity, and VantorRemainingRawCapacity reads as
// RemainingManagedSpace, so their sum and that pair hold in every answer.
// Every call of the two succeeds, and the sanitizer of each process stays
// silent (the harness fails the test on any report). In process and out
// of process.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using namespace simarraye2e;

// The pool with a name longer than a short text holds in place.
const char POOL[] = "DG1_FBA10K_SRP_1";
const unsigned ROUNDS = 20;

// A pool as the figures show it, or what is wrong with it.
struct Figures {
    std::string remaining, raw, subscribed;
};

Figures figuresOf(const std::string& instance)
{
    return {property(instance, "RemainingManagedSpace"), property(instance, "VantorRemainingRawCapacity"),
            property(instance, "VantorSubscribedCapacity")};
}

// The sum the pool keeps whatever its volumes hold; empty when the pool's
// figures are not one state of it.
std::string kept(const Figures& f)
{
    if (!isNumber(f.remaining) || !isNumber(f.subscribed) || f.raw != f.remaining)
        return std::string();
    return std::to_string(std::stoull(f.remaining) + std::stoull(f.subscribed));
}

class SimArrayReaders : public ::testing::TestWithParam<bool> {
};

TEST_P(SimArrayReaders, AReaderBesideTwoWritersSeesEveryPoolWhole)
{
    Options options;
    options.outOfProcess = GetParam();
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    ASSERT_TRUE(!options.outOfProcess || cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60))
        << run.diagnostics();
    const Provisioning client(run);
    const std::string service = client.service();
    const std::string pool = client.only("Corv_VirtualProvisioningPool", POOL);
    ASSERT_FALSE(service.empty() || pool.empty()) << run.diagnostics();
    const std::string whole = kept(figuresOf(client.get(pool).body));
    ASSERT_FALSE(whole.empty()) << client.get(pool).body.substr(0, 2000);

    std::atomic<bool> writing(true);
    std::vector<std::string> wrong[3];
    const auto write = [&](unsigned which) {
        for (unsigned i = 0; i < ROUNDS; ++i) {
            const std::string name = "reader test " + std::to_string(which) + " " + std::to_string(i);
            const servertest::Reply made = client.create(service, pool, name);
            const std::string job = outReference(made, "Job");
            if (error(made) != "0" || returnValue(made) != "4096" || job.empty()) {
                wrong[which].push_back(name + ": " + error(made));
                continue;
            }
            if (client.readUntilComplete(job).back() != "100") {
                wrong[which].push_back(name + ": its creation did not end");
                continue;
            }
            const std::vector<std::string> volumes =
                client.associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
            if (volumes.size() != 1) {
                wrong[which].push_back(name + ": made " + std::to_string(volumes.size()) + " volumes");
                continue;
            }
            const std::string& volume = volumes.front();
            const servertest::Reply returned =
                client.invoke(service, "ReturnToStoragePool", reference("TheElement", volume));
            const std::string deletion = outReference(returned, "Job");
            if (error(returned) != "0" || deletion.empty() || client.readUntilComplete(deletion).back() != "100")
                wrong[which].push_back(name + ": its deletion " + error(returned));
        }
    };
    std::thread first(write, 0), second(write, 1);
    std::thread reader([&] {
        static const Shape instance{"<VALUE.NAMEDINSTANCE>", false, "", false, "</VALUE.NAMEDINSTANCE>", false};
        unsigned reads = 0;
        // At least a few reads after the writers are done.
        for (unsigned after = 0; after < 3; after += writing.load() ? 0 : 1, ++reads) {
            const servertest::Reply listed = run.enumerate("CIM_StoragePool");
            bool seen = false;
            for (const std::string& p : elementsOf(listed.body, instance)) {
                if (p.find(POOL) == std::string::npos)
                    continue;
                seen = true;
                if (kept(figuresOf(p)) != whole)
                    wrong[2].push_back("listed " + p.substr(0, 3000));
            }
            if (!seen)
                wrong[2].push_back("the pool is not listed: " + error(listed));
            const servertest::Reply got = client.get(pool);
            if (kept(figuresOf(got.body)) != whole)
                wrong[2].push_back("read " + got.body.substr(0, 3000));
        }
        EXPECT_LT(3u, reads);
    });
    first.join();
    second.join();
    writing = false;
    reader.join();
    EXPECT_EQ(std::vector<std::string>{}, wrong[0]) << "the first writer";
    EXPECT_EQ(std::vector<std::string>{}, wrong[1]) << "the second writer";
    EXPECT_EQ(std::vector<std::string>{}, wrong[2]) << "the reader";
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayReaders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
