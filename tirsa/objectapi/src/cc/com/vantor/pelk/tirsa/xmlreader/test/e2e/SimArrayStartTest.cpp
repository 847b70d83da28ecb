// The simulated array out of process while the server starts: the server
// answers loop-back requests before its providers have started, so a
// client started with it may ask while the host is still coming up. Such a
// request waits for the host and answers what the array holds, and the
// registered profiles in "interop" are the whole set. A host that ends
// before it registers is started again, as one that ends later, and the
// request answers what the array holds; without restarts it answers
// CIM_ERR_FAILED with the reason. A start right after a kill -9 of the
// server waits for the host the killed server left to end, and serves the
// array.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayE2E.h"

namespace {

using namespace simarraye2e;
using tirsae2e::className;
using tirsae2e::iparam;

const char* const INTEROP = "interop";
const char* const ARRAY_PROFILE = "CORVANTA-+-000290017351-+-Array";
const char* const BRIDGE_STARTS = "Starting provider TirsaProvider:SimArray";
const char* const REQUEST_WAITS = "a request waits for the start-up to end";
const char* const READY = "-I- QUMO is ready to answer requests on ";

// The first group of every match, sorted.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.push_back((*it)[1].str());
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> volumeIds(const Reply& r)
{
    static const std::regex id("<KEYBINDING NAME=\"DeviceID\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    return matches(r.body, id);
}

std::vector<std::string> profileIds(const Reply& r)
{
    static const std::regex id("<PROPERTY NAME=\"InstanceID\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
    return matches(r.body, id);
}

// The CIM error of an answer: its code and description; code 0 when it has
// none.
struct CimError {
    int code = 0;
    std::string description;
};

CimError errorOf(const Reply& r)
{
    static const std::regex tag("<ERROR\\b[^>]*>|<ERROR\\b[^>]*/>");
    static const std::regex code("CODE=\"([0-9]+)\"");
    static const std::regex description("DESCRIPTION=\"([^\"]*)\"");
    std::smatch m;
    CimError e;
    if (!std::regex_search(r.body, m, tag))
        return e;
    const std::string element = m[0].str();
    if (std::regex_search(element, m, code))
        e.code = std::stoi(m[1].str());
    if (std::regex_search(element, m, description))
        e.description = m[1].str();
    return e;
}

Reply volumeNames(const SimRun& run)
{
    return run.intrinsic("EnumerateInstanceNames", iparam("ClassName", className("CIM_StorageVolume")));
}

Reply profiles(const SimRun& run)
{
    return run.cimxml("EnumerateInstances", INTEROP,
                      tirsae2e::imethodCall(INTEROP, "EnumerateInstances",
                                            iparam("ClassName", className("CIM_RegisteredProfile"))));
}

// The DeviceIDs of the data file's volumes as the session serves them.
std::vector<std::string> shippedVolumeIds(const SimRun& run, std::string& failure)
{
    const std::string records =
        normalised({"records", "--plus", "-+-", "--hide-farlight", run.dir + "/providers/simarray/SimArray_instances.xml",
                    "Corv_StorageVolume"},
                   failure);
    std::vector<std::string> ids;
    std::istringstream lines(jq(records, "[.entries[].props.DeviceID] | sort | .[]"));
    for (std::string line; std::getline(lines, line);)
        ids.push_back(line);
    return ids;
}

bool logHolds(const SimRun& run, const std::string& line)
{
    return run.serverLog().find(line) != std::string::npos;
}

// Requests sent while the bridge starts its host wait for it, and answer
// what the first requests after the ready line answer: every volume, and
// every profile with the array's.
TEST(SimArrayStartTest, OutOfProcessRequestsWhileTheHostStartsAnswerTheWholeArray)
{
    Options o;
    o.outOfProcess = true;
    o.awaitStart = false;
    SimRun run(o);
    ASSERT_TRUE(run.failure.empty()) << run.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return logHolds(run, BRIDGE_STARTS); }, 300)) << run.diagnostics();
    ASSERT_TRUE(run.readPassword()) << run.diagnostics();
    Reply earlyVolumes;
    Reply earlyProfiles;
    std::thread volumes([&] { earlyVolumes = volumeNames(run); });
    std::thread interop([&] { earlyProfiles = profiles(run); });
    volumes.join();
    interop.join();
    ASSERT_TRUE(run.awaitStart()) << run.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return run.output().find(READY) != std::string::npos; }, 60))
        << run.diagnostics();

    // The first requests after the ready line.
    const Reply readyVolumes = volumeNames(run);
    const Reply readyProfiles = profiles(run);
    std::string failure;
    const std::vector<std::string> shipped = shippedVolumeIds(run, failure);
    ASSERT_EQ("", failure);
    ASSERT_FALSE(shipped.empty());
    for (const Reply* r : std::vector<const Reply*>{&earlyVolumes, &earlyProfiles, &readyVolumes, &readyProfiles}) {
        EXPECT_EQ(200, r->status);
        EXPECT_EQ(0, errorOf(*r).code) << errorOf(*r).description;
    }
    EXPECT_EQ(shipped, volumeIds(readyVolumes)) << readyVolumes.body.substr(0, 3000);
    EXPECT_EQ(shipped, volumeIds(earlyVolumes)) << earlyVolumes.body.substr(0, 3000);
    const std::vector<std::string> whole = profileIds(readyProfiles);
    EXPECT_NE(whole.end(), std::find(whole.begin(), whole.end(), ARRAY_PROFILE)) << readyProfiles.body.substr(0, 3000);
    EXPECT_EQ(whole, profileIds(earlyProfiles)) << earlyProfiles.body.substr(0, 3000);
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

// The lines of the administrator's log that tell of the host's deaths and
// restarts, each without its head.
std::vector<std::string> hostLifeLines(const SimRun& run)
{
    std::vector<std::string> found;
    const std::string mark = std::string("provider host ") + HOST_ID;
    for (const std::string& line : tirsae2e::lines(run.serverLog())) {
        const size_t at = line.find(mark);
        if (at != std::string::npos)
            found.push_back(line.substr(at));
    }
    return found;
}

// The server started on its own with the options out of process, the
// host's start-up traced into the pipe, which holds it before it
// registers; a request for the volumes sent while the start-up waits for
// the host, and the host killed then. What the request answered and the
// killed host's process; the server has started.
struct EarlyKill {
    Reply waited;
    pid_t host = 0;
};

void killBeforeRegistering(SimRun& run, EarlyKill& kill)
{
    ASSERT_TRUE(run.failure.empty()) << run.diagnostics();
    HostLogPipe& log = *run.hostLogPipe();
    const bool held = log.holdAt("", "OOPP starting:", 1, 300);
    std::vector<pid_t> host = run.hosts();
    ASSERT_TRUE(run.readPassword()) << run.diagnostics();
    std::thread client([&] { kill.waited = volumeNames(run); });
    const bool waiting = held && cimomtest::waitUntil([&] { return logHolds(run, REQUEST_WAITS); }, 120);
    if (waiting && host.size() == 1) {
        EXPECT_EQ(0, ::kill(host[0], SIGKILL));
    }
    log.release();
    client.join();
    ASSERT_TRUE(held) << run.diagnostics();
    ASSERT_TRUE(waiting) << run.diagnostics();
    ASSERT_EQ(1u, host.size());
    kill.host = host[0];
    ASSERT_TRUE(run.awaitStart()) << run.diagnostics();
}

Options tracedStart()
{
    Options o;
    o.outOfProcess = true;
    o.awaitStart = false;
    o.conf = {{"/com.vantor.pelk.bexl.log.Control.severity.id", "TRACE"}};
    o.pipedHostLog = true;
    return o;
}

// A host that ends before it registers is started again as one that ends
// later: the request that waited for the start-up answers the whole array,
// and the administrator's log says the host ended before it registered.
TEST(SimArrayStartTest, AHostThatEndsBeforeItRegistersIsStartedAgainAndTheRequestAnswersTheArray)
{
    SimRun run(tracedStart());
    EarlyKill kill;
    killBeforeRegistering(run, kill);
    if (HasFatalFailure())
        return;
    std::string failure;
    const std::vector<std::string> shipped = shippedVolumeIds(run, failure);
    ASSERT_EQ("", failure);
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(200, kill.waited.status);
    EXPECT_EQ(0, errorOf(kill.waited).code) << errorOf(kill.waited).description;
    EXPECT_EQ(shipped, volumeIds(kill.waited)) << kill.waited.body.substr(0, 3000);
    EXPECT_EQ(shipped, volumeIds(volumeNames(run)));
    const std::vector<pid_t> now = run.hosts();
    ASSERT_EQ(1u, now.size());
    EXPECT_NE(kill.host, now[0]);
    EXPECT_EQ((std::vector<std::string>{std::string("provider host ") + HOST_ID + " (process " +
                                            std::to_string(kill.host) +
                                            ") ended before it registered: Received signal SIGKILL:  Killed; "
                                            "restarting in 0 s",
                                        std::string("provider host ") + HOST_ID +
                                            " restarted: process " + std::to_string(now[0])}),
              hostLifeLines(run))
        << run.diagnostics();
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

// Without restarts a host that ends before it registers is not started
// again, as one that ends later is not: the request that waited for it is
// told why, and so is one sent once the server is up without the array.
TEST(SimArrayStartTest, RequestToAHostThatCannotStartAnswersWhy)
{
    Options o = tracedStart();
    o.conf.push_back({std::string(SESSION_KEYS) + "oopp.provider.auto_restart.enable", "false"});
    SimRun run(o);
    EarlyKill kill;
    killBeforeRegistering(run, kill);
    if (HasFatalFailure())
        return;
    const Reply& waited = kill.waited;
    EXPECT_EQ((std::vector<std::string>{std::string("provider host ") + HOST_ID + " (process " +
                                        std::to_string(kill.host) +
                                        ") ended before it registered: Received signal SIGKILL:  Killed; it is "
                                        "not restarted"}),
              hostLifeLines(run))
        << run.diagnostics();

    EXPECT_EQ(200, waited.status);
    const CimError first = errorOf(waited);
    EXPECT_EQ(1, first.code) << waited.body.substr(0, 3000);
    EXPECT_NE(std::string::npos, first.description.find("TirsaProvider:SimArray did not start: ")) << first.description;
    EXPECT_NE(std::string::npos, first.description.find("did not register back")) << first.description;
    EXPECT_EQ(std::string::npos, first.description.find("Unknown Error")) << first.description;
    EXPECT_TRUE(volumeIds(waited).empty());

    const Reply later = volumeNames(run);
    EXPECT_EQ(200, later.status);
    const CimError second = errorOf(later);
    EXPECT_EQ(1, second.code) << later.body.substr(0, 3000);
    EXPECT_FALSE(second.description.empty());
    EXPECT_EQ(std::string::npos, second.description.find("Unknown Error")) << second.description;
    // Without the array the profiles are the server's own, and whole.
    const std::vector<std::string> whole = profileIds(profiles(run));
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(whole.end(), std::find(whole.begin(), whole.end(), ARRAY_PROFILE));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

// A start right after a kill -9 of the server: the host the killed server
// left still stops (held here, its log unread, at the line that says its
// server has gone), holding the array's files. The new server's start waits
// for it, saying so, and once it has ended serves the array whole; the old
// host ends by itself. (Past its own bound the old host would end anyway:
// then the start found nothing to wait for.)
TEST(SimArrayStartTest, AStartRightAfterAKillWaitsForTheHostTheKilledServerLeftAndServesTheArray)
{
    Options o;
    o.outOfProcess = true;
    // Its stop logs enough to fill the pipe at once.
    o.conf = {{"/com.vantor.pelk.bexl.log.Control.severity.id", "TRACE"}};
    o.pipedHostLog = true;
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60)) << run.diagnostics();
    const pid_t old = run.hosts()[0];
    const Reply before = volumeNames(run);
    ASSERT_EQ(200, before.status);
    ASSERT_EQ(0, errorOf(before).code) << errorOf(before).description;
    const std::vector<std::string> volumes = volumeIds(before);
    ASSERT_FALSE(volumes.empty());

    HostLogPipe& log = *run.hostLogPipe();
    ASSERT_EQ(0, ::kill(run.server().pid(), SIGKILL));
    run.server().ended();
    const bool held = log.holdAt("", "the server's stop channel ended; stopping", 1, 120);
    // The next host logs to a file of its own: the pipe stays held.
    const std::string logs = run.dir + "/logs2";
    ::mkdir(logs.c_str(), 0700);
    EXPECT_TRUE(run.changeSetting("/com.vantor.pelk.bexl.log.Control.directory", logs));
    run.launch();
    const std::string waiting = std::string("provider host ") + HOST_ID + ": the host of an earlier start (process " +
                                std::to_string(old) + ") still runs; waiting up to 60 s for it to end";
    // A host that has ended shows no command line, its zombie too.
    const auto alive = [&run](pid_t p) {
        const std::vector<pid_t> running = run.hosts();
        return std::find(running.begin(), running.end(), p) != running.end();
    };
    const bool waited = held && cimomtest::waitUntil(
                                    [&] {
                                        const std::vector<std::string> told = hostLifeLines(run);
                                        return std::find(told.begin(), told.end(), waiting) != told.end() ||
                                               !told.empty() || !alive(old) || !run.server().running();
                                    },
                                    300);
    log.release();
    ASSERT_TRUE(held) << run.diagnostics();
    ASSERT_TRUE(waited) << run.diagnostics();
    ASSERT_TRUE(run.awaitStart()) << run.diagnostics();

    const Reply after = volumeNames(run);
    EXPECT_EQ(200, after.status);
    EXPECT_EQ(0, errorOf(after).code) << errorOf(after).description << "\n" << run.diagnostics();
    EXPECT_EQ(volumes, volumeIds(after));
    EXPECT_TRUE(cimomtest::waitUntil([&] { return !alive(old); }, 60)) << "the old host still runs";
    const std::vector<pid_t> now = run.hosts();
    ASSERT_EQ(1u, now.size());
    EXPECT_NE(old, now[0]);
    // The wait, said with what ended it; no host ended before it
    // registered. An old host that ended at its own bound before the start
    // looked leaves nothing to wait for.
    const std::vector<std::string> told = hostLifeLines(run);
    const bool cut = log.text().find("the stop did not end within") != std::string::npos;
    if (!cut || !told.empty()) {
        ASSERT_EQ(2u, told.size()) << run.diagnostics();
        EXPECT_EQ(waiting, told[0]);
        const std::string ended = std::string("provider host ") + HOST_ID + ": the host of an earlier start ended after ";
        EXPECT_EQ(ended, told[1].substr(0, ended.size())) << told[1];
    }
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
    EXPECT_TRUE(cimomtest::waitUntil([&] { return run.hosts().empty(); }, 30));
}

}  // namespace
