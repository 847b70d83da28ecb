// Volume jobs across a killed host, through the real qumo on the shipped
// configuration (instances kept on disk, a creation taking a second) with
// the simulated array out of process: the host killed after the creation
// returned and before its job ended, then killed while the job's end makes
// its volumes. A job is completed only by the host that accepted it: the
// watchdog's new host finds the job unfinished in the session's cache and
// ends it failed, its volumes never made, never announced. Killed during a
// loop of creations, the host loses no volume whose job had completed.
#include <gtest/gtest.h>

#include <signal.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayMethods.h"

namespace {

using namespace simarraye2e;

const char* const VOLUME = "CIM_StorageVolume";

// The creation indications among the bodies, by the name of the view each
// announces (SVElementName and the view's DeviceID).
std::multiset<std::string> creations(const std::vector<std::string>& bodies)
{
    std::multiset<std::string> views;
    for (const std::string& body : bodies) {
        const Export e = exportOf(body);
        if (e.indication == "TIRSA_InstCreation" && e.sourceClass == "Corv_VolumeView")
            views.insert(e.sourceClass + " " + property(e.source, "SVElementName") + " " +
                         property(e.source, "SVDeviceID"));
    }
    return views;
}

// The records of the host log that the host process pid wrote (their head
// names the program and its process).
std::string ofHost(const std::string& log, pid_t pid)
{
    const std::string head = " QUMO_oopp " + std::to_string(pid) + " ";
    std::string of;
    for (const std::string& line : tirsae2e::lines(log))
        if (line.find(head) != std::string::npos)
            of += line + "\n";
    return of;
}


class SimArrayJobCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        Options o;
        o.outOfProcess = true;
        // The host logs each volume it makes, which tells when to kill it.
        o.conf = {{"/com.vantor.pelk.bexl.log.Control.severity.id", "DEBUG"}, {"corv_vol_create_delay_sec", "1"}};
        o.pipedHostLog = true;
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
        ASSERT_TRUE(listener.ready);
        methods.reset(new Methods(*run));
        ASSERT_EQ("", methods->subscribe(listener)) << run->diagnostics();
        system = methods->only("Corv_StorageSystem");
        ASSERT_FALSE(system.empty() || methods->service().empty() || methods->pool().empty()) << run->diagnostics();
        volumesBefore = methods->associators(system, VOLUME).size();
    }
    // The views announced since seen: a marker volume made after the rest
    // is announced after them, so that once its announcements have come,
    // none that comes later was due.
    std::multiset<std::string> viewsAnnouncedSince(size_t seen)
    {
        const Reply marker = methods->create("marker");
        const std::string job = outReference(marker, "Job");
        EXPECT_EQ("100 {17,2} 7", methods->statusReads(job).back());
        const std::vector<std::string> ofMarker = methods->associators(job, VOLUME);
        EXPECT_EQ(1u, ofMarker.size());
        const std::vector<std::string> all = listener.received(seen + 3, 30, 0);
        std::multiset<std::string> views =
            creations(std::vector<std::string>(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end()));
        if (!ofMarker.empty())
            views.erase("Corv_VolumeView marker " + key(ofMarker[0], "DeviceID"));
        return views;
    }
    void TearDown() override
    {
        if (run) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
            EXPECT_TRUE(cimomtest::waitUntil([&] { return run->hosts().empty(); }, 30));
        }
    }

    // The host killed; the watchdog's new one, or 0.
    pid_t killHost()
    {
        const std::vector<pid_t> before = run->hosts();
        if (before.size() != 1 || ::kill(before[0], SIGKILL) != 0)
            return 0;
        return restarted(before[0]);
    }
    pid_t restarted(pid_t old) { return run->hostAfter(old); }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Methods> methods;
    tirsae2e::Listener listener;
    std::string system;
    size_t volumesBefore = 0;
};

const char* const RESTARTED = "the array restarted before the job ended";

TEST_F(SimArrayJobCrash, AJobCreatedBeforeTheHostDiedEndsFailedOnTheNewHostAndMakesNothing)
{
    const Reply made = methods->create("crash volume");
    ASSERT_EQ("0", error(made)) << made.body;
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;
    const size_t seen = listener.count();

    ASSERT_NE(0, killHost()) << run->diagnostics();

    // Failed at once, saying why, however often it is read; nothing made.
    EXPECT_EQ((std::vector<std::string>{"100 {17,6} 10"}), methods->statusReads(job)) << run->diagnostics();
    EXPECT_EQ((std::vector<std::string>{"100 {17,6} 10"}), methods->statusReads(job));
    EXPECT_EQ(RESTARTED, property(methods->get(job).body, "ErrorDescription"));
    EXPECT_EQ(std::vector<std::string>{}, methods->associators(job, VOLUME));
    EXPECT_EQ(volumesBefore, methods->associators(system, VOLUME).size());
    EXPECT_EQ(std::multiset<std::string>{}, viewsAnnouncedSince(seen));
}

// More volumes than the end has made when its host is held.
const unsigned kDevices = 20;

TEST_F(SimArrayJobCrash, AHostKilledDuringAJobsEndLeavesTheJobFailedWithNothingMade)
{
    const Reply made = methods->createWith(
        "batch", tirsae2e::param("VantorNumberOfDevices", "uint32", std::to_string(kDevices)));
    ASSERT_EQ("0", error(made)) << made.body;
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;
    const size_t seen = listener.count();
    const pid_t host = run->hosts().at(0);
    const std::string volumeMade = "makeAVolume ";
    ASSERT_EQ(0u, count(run->hostLog(), volumeMade));

    // Killed once the end has made its second volume: the host's log is
    // held there, so the end waits on its next lines and cannot end first.
    HostLogPipe& log = *run->hostLogPipe();
    const bool making = log.holdAt("", volumeMade, 2, 120);
    if (making) {
        EXPECT_EQ(0, ::kill(host, SIGKILL));
    }
    log.release();
    ASSERT_TRUE(making) << run->diagnostics();
    // The killed host's last lines read: it has gone once a new one runs.
    ASSERT_NE(0, restarted(host)) << run->diagnostics();
    ASSERT_TRUE(log.drain(60));
    EXPECT_LT(count(ofHost(run->hostLog(), host), volumeMade), kDevices) << "the end ended before the kill";

    // The new host ends it failed: none of its volumes is made, none was
    // announced (the killed end's announcements waited for its write).
    EXPECT_EQ((std::vector<std::string>{"100 {17,6} 10"}), methods->statusReads(job)) << run->diagnostics();
    EXPECT_EQ(RESTARTED, property(methods->get(job).body, "ErrorDescription"));
    EXPECT_EQ(std::vector<std::string>{}, methods->associators(job, VOLUME));
    EXPECT_EQ(volumesBefore, methods->associators(system, VOLUME).size());
    EXPECT_EQ(std::multiset<std::string>{}, viewsAnnouncedSince(seen));
}

// Creations one after the other, each answered once its job has ended;
// the host killed after a few, wherever it then is (in a
// creation, a read, a write of the cache). The new host has the volume of
// every answered creation, once.
TEST_F(SimArrayJobCrash, EveryAnsweredCreationSurvivesAHostKilledDuringALoopOfCreations)
{
    const unsigned killAfter = 4;
    std::mutex lock;
    std::condition_variable more;
    std::vector<std::pair<std::string, std::string>> answered;  // element name, job
    bool ended = false;
    const pid_t host = run->hosts().at(0);
    std::thread loop([&] {
        for (unsigned i = 0;; ++i) {
            const std::string name = "loop volume " + std::to_string(i);
            const Reply made = methods->create(name);
            const std::string job = outReference(made, "Job");
            const std::vector<std::string> reads =
                error(made) == "0" && !job.empty() ? methods->statusReads(job, 3) : std::vector<std::string>();
            std::lock_guard<std::mutex> hold(lock);
            if (reads.empty() || reads.back() != "100 {17,2} 7" || answered.size() >= 2 * killAfter) {
                ended = true;
                more.notify_all();
                return;
            }
            answered.emplace_back(name, job);
            more.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        more.wait(hold, [&] { return ended || answered.size() >= killAfter; });
    }
    EXPECT_EQ(0, ::kill(host, SIGKILL));
    loop.join();
    ASSERT_GE(answered.size(), killAfter) << run->diagnostics();
    ASSERT_NE(0, restarted(host)) << run->diagnostics();

    for (const auto& creation : answered) {
        SCOPED_TRACE(creation.first);
        const std::vector<std::string> ofJob = methods->associators(creation.second, VOLUME);
        ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
        EXPECT_EQ(creation.first, property(methods->get(ofJob[0]).body, "ElementName"));
    }
    // The creation under way at the kill may have made its volume too.
    const size_t volumes = methods->associators(system, VOLUME).size();
    EXPECT_GE(volumes, volumesBefore + answered.size());
    EXPECT_LE(volumes, volumesBefore + answered.size() + 1);
}

}  // namespace
