// Clients of the real qumo at once on the shipped configuration: eight
// creating fifty volumes each and reading every job until it completes,
// then two reading one job at the same moment. Every volume is made once,
// with a DeviceID and a VantorWWN of its own, and announced once to the
// listener subscribed in "interop".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using namespace simarraye2e;

const unsigned CLIENTS = 8;
const unsigned VOLUMES_PER_CLIENT = 50;

struct Volume {
    std::string device;
    std::string wwn;
    std::string elementName;
};

// The storage volumes among the associators of the system, by DeviceID.
std::map<std::string, Volume> volumesOf(const SimRun& run, const std::string& system)
{
    const servertest::Reply r = run.intrinsic(
        "Associators", tirsae2e::iparam("ObjectName", system) +
                           tirsae2e::iparam("ResultClass", tirsae2e::className("CIM_StorageVolume")));
    std::map<std::string, Volume> found;
    const std::string end = "</VALUE.OBJECTWITHPATH>";
    for (size_t from = 0, at; (at = r.body.find(end, from)) != std::string::npos; from = at + end.size()) {
        const std::string object = r.body.substr(from, at - from);
        const Volume v{property(object, "DeviceID"), property(object, "VantorWWN"), property(object, "ElementName")};
        found[v.device] = v;
    }
    return found;
}

// The DeviceIDs of the volumes whose views the creation indications
// carry, each as often as announced.
std::multiset<std::string> announced(const std::vector<std::string>& exports)
{
    std::multiset<std::string> devices;
    for (const std::string& body : exports) {
        const Export e = exportOf(body);
        if (e.indication.find("InstCreation") != std::string::npos && e.sourceClass == "Corv_VolumeView")
            devices.insert(property(e.source, "SVDeviceID"));
    }
    return devices;
}

class SimArrayConcurrency : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Options options;
        options.conf = {{"persist_to_disk", "no"}};
        run = new SimRun(options);
        if (!run->started)
            return;
        listener = new tirsae2e::Listener();
        subscribed = listener->ready ? Provisioning(*run).subscribe(*listener) : "the listener did not start";
    }
    static void TearDownTestSuite()
    {
        if (run != nullptr && run->started) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
        }
        delete listener;
        listener = nullptr;
        delete run;
        run = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_EQ("", subscribed) << run->diagnostics();
    }

    static SimRun* run;
    static tirsae2e::Listener* listener;
    static std::string subscribed;
};

SimRun* SimArrayConcurrency::run = nullptr;
tirsae2e::Listener* SimArrayConcurrency::listener = nullptr;
std::string SimArrayConcurrency::subscribed;

TEST_F(SimArrayConcurrency, EightClientsCreateFourHundredVolumesEachMadeAndAnnouncedOnce)
{
    const Provisioning client(*run);
    const std::string service = client.service();
    const std::string pool = client.pool();
    const std::string system = client.only("Corv_StorageSystem");
    ASSERT_FALSE(service.empty() || pool.empty() || system.empty()) << run->diagnostics();
    const std::map<std::string, Volume> before = volumesOf(*run, system);
    const size_t seen = listener->bodies().size();

    // What went wrong for each client; the jobs they made.
    std::vector<std::vector<std::string>> failures(CLIENTS), jobs(CLIENTS);
    std::atomic<unsigned> waiting(CLIENTS);
    std::vector<std::thread> clients;
    for (unsigned c = 0; c < CLIENTS; ++c)
        clients.emplace_back([&, c] {
            // All start together.
            --waiting;
            while (waiting.load() != 0)
                std::this_thread::yield();
            for (unsigned i = 0; i < VOLUMES_PER_CLIENT; ++i) {
                const std::string name = "load " + std::to_string(c) + "-" + std::to_string(i);
                const servertest::Reply made = client.create(service, pool, name);
                const std::string job = outReference(made, "Job");
                if (error(made) != "0" || returnValue(made) != "4096" || classOf(job) != "QX_ConcreteJob") {
                    failures[c].push_back(name + ": " + error(made) + " " + made.body.substr(0, 2000));
                    continue;
                }
                jobs[c].push_back(job);
                const std::vector<std::string> reads = client.readUntilComplete(job);
                if (reads != std::vector<std::string>{"100"}) {
                    std::string text;
                    for (const std::string& r : reads)
                        text += r + " ";
                    failures[c].push_back(name + ": reads " + text);
                }
            }
        });
    for (std::thread& t : clients)
        t.join();
    for (unsigned c = 0; c < CLIENTS; ++c)
        EXPECT_EQ(std::vector<std::string>{}, failures[c]) << "client " << c;

    // 400 new volumes, each with its own DeviceID and VantorWWN, one per
    // name asked for.
    const std::map<std::string, Volume> after = volumesOf(*run, system);
    std::set<std::string> names, wwns, devices;
    for (const auto& v : after) {
        if (before.count(v.first) != 0)
            continue;
        devices.insert(v.first);
        wwns.insert(v.second.wwn);
        names.insert(v.second.elementName);
    }
    std::set<std::string> asked;
    for (unsigned c = 0; c < CLIENTS; ++c)
        for (unsigned i = 0; i < VOLUMES_PER_CLIENT; ++i)
            asked.insert("load " + std::to_string(c) + "-" + std::to_string(i));
    EXPECT_EQ(CLIENTS * VOLUMES_PER_CLIENT, devices.size());
    EXPECT_EQ(CLIENTS * VOLUMES_PER_CLIENT, wwns.size());
    EXPECT_EQ(asked, names);
    EXPECT_EQ(before.size() + CLIENTS * VOLUMES_PER_CLIENT, after.size());
    for (const auto& v : before)
        EXPECT_EQ(1u, after.count(v.first)) << v.first;

    // Each of its job's volume; each announced once (a creation of its view,
    // and a modification of the pool).
    std::set<std::string> ofJobs;
    for (unsigned c = 0; c < CLIENTS; ++c)
        for (size_t j = 0; j < jobs[c].size(); j += 10) {
            const std::vector<std::string> found = client.associators(jobs[c][j], "CIM_StorageVolume");
            ASSERT_EQ(1u, found.size()) << jobs[c][j];
            ofJobs.insert(key(found[0], "DeviceID"));
        }
    for (const std::string& d : ofJobs)
        EXPECT_EQ(1u, devices.count(d)) << d;
    // Each volume's creation, its view's and its pool's change.
    const std::vector<std::string> all = listener->received(seen + 3 * CLIENTS * VOLUMES_PER_CLIENT, 120, 2);
    const std::vector<std::string> exports(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    EXPECT_EQ(3 * CLIENTS * VOLUMES_PER_CLIENT, exports.size());
    const std::multiset<std::string> creations = announced(exports);
    EXPECT_EQ(std::multiset<std::string>(devices.begin(), devices.end()), creations);
}

TEST_F(SimArrayConcurrency, TwoClientsReadingOneJobAtOnceMakeItsVolumeOnce)
{
    const Provisioning client(*run);
    const std::string system = client.only("Corv_StorageSystem");
    const std::map<std::string, Volume> before = volumesOf(*run, system);
    const size_t seen = listener->bodies().size();
    const servertest::Reply made = client.create("read twice");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;

    // Both read until each has seen it complete: it takes no time here, so
    // that each sees it ended at once, and the reads change nothing.
    std::vector<std::string> reads[2];
    std::atomic<unsigned> waiting(2);
    std::vector<std::thread> readers;
    for (unsigned r = 0; r < 2; ++r)
        readers.emplace_back([&, r] {
            --waiting;
            while (waiting.load() != 0)
                std::this_thread::yield();
            reads[r] = client.readUntilComplete(job);
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(std::vector<std::string>{"100"}, reads[0]);
    EXPECT_EQ(std::vector<std::string>{"100"}, reads[1]);

    const std::vector<std::string> ofJob = client.associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
    const std::map<std::string, Volume> after = volumesOf(*run, system);
    EXPECT_EQ(before.size() + 1, after.size());
    EXPECT_EQ(1u, after.count(key(ofJob[0], "DeviceID")));
    const std::vector<std::string> all = listener->received(seen + 3, 60, 2);
    const std::vector<std::string> exports(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    EXPECT_EQ(3u, exports.size());
    EXPECT_EQ(std::multiset<std::string>{key(ofJob[0], "DeviceID")}, announced(exports));
}

}  // namespace
