// The simulated array out of process while the server starts: the server
// answers loop-back requests before its providers have started, so a
// client started with it may ask while the host is still coming up. Such a
// request waits for the host and answers what the array holds, and the
// registered profiles in "interop" are the whole set; a request to a host
// that ends before it registers answers CIM_ERR_FAILED with the reason.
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

// A host that ends before it registers: the request that waited for it is
// told why, and so is one sent once the server is up without the array.
TEST(SimArrayStartTest, RequestToAHostThatCannotStartAnswersWhy)
{
    Options o;
    o.outOfProcess = true;
    o.awaitStart = false;
    // The host traces its start-up, which the pipe holds before it
    // registers.
    o.conf = {{"/com.vantor.pelk.bexl.log.Control.severity.id", "TRACE"}};
    o.pipedHostLog = true;
    SimRun run(o);
    ASSERT_TRUE(run.failure.empty()) << run.diagnostics();
    HostLogPipe& log = *run.hostLogPipe();
    const bool held = log.holdAt("", "OOPP starting:", 1, 300);
    std::vector<pid_t> host = run.hosts();
    ASSERT_TRUE(run.readPassword()) << run.diagnostics();
    Reply waited;
    std::thread client([&] { waited = volumeNames(run); });
    const bool waiting = held && cimomtest::waitUntil([&] { return logHolds(run, REQUEST_WAITS); }, 120);
    if (waiting && host.size() == 1) {
        EXPECT_EQ(0, ::kill(host[0], SIGKILL));
    }
    log.release();
    client.join();
    ASSERT_TRUE(held) << run.diagnostics();
    ASSERT_TRUE(waiting) << run.diagnostics();
    ASSERT_EQ(1u, host.size());
    ASSERT_TRUE(run.awaitStart()) << run.diagnostics();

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

}  // namespace
