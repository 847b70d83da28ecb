// The real program qumo sent SIGTERM at each step of its start-up, the
// moment given by the line the step writes (on the console or in the server
// log), and inside the providers' start and post-start, which a provider of
// its own (the library qumotestgate) holds: however early the stop comes,
// the server ends with its shutdown's status and no sanitizer report, so
// nothing is called after the shutdown freed it. Each moment is met several
// times, as the signal lands anywhere in the step after its line.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::exists;
using servertest::Server;
using servertest::serverLog;

// Rounds over every moment: the signal lands at a different point of the
// step after each line each time.
const int ROUNDS = 8;

// A file another process writes, read as it grows.
class Growing {
public:
    explicit Growing(const std::string& path) : _path(path) {}
    bool holds(const std::string& sought)
    {
        if (FILE* f = fopen(_path.c_str(), "rb")) {
            if (fseek(f, static_cast<long>(_read), SEEK_SET) == 0) {
                char buf[8192];
                size_t n;
                while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
                    _text.append(buf, n);
                    _read += n;
                }
            }
            fclose(f);
        }
        return _text.find(sought) != std::string::npos;
    }

private:
    std::string _path;
    size_t _read = 0;
    std::string _text;
};

struct Moment {
    const char* name;
    bool console;      // the line is on the console, not in the server log
    const char* line;  // empty: the moment is a hold of the gate provider
    const char* hold;  // the gate's hold file, with its "in-" file beside
};

const Moment MOMENTS[] = {
    {"settings load", true, "-I- Loading configuration files from ", nullptr},
    {"base directory", true, "-I- Base directory set to ", nullptr},
    {"context handler", true, "-I- Successfully loaded QumoContextManager plugin", nullptr},
    {"web content", false, "CIMOM: The web content directories are: ", nullptr},
    {"server construction", false, "CIMOM: Initialize Called.", nullptr},
    {"early listeners", false, "execute: Starting listener on ", nullptr},
    {"security plug-in", true, "-I- Successfully loaded Security plugin", nullptr},
    {"adapters loaded", false, "CIMOM: The CIMOM has fully initialized.", nullptr},
    {"server built", false, "CIMOM: Initialize Leaving.", nullptr},
    {"start-up step", false, "CIMOM: Startup Called.", nullptr},
    {"provider start", false, "Starting provider GateProvider", nullptr},
    {"start-up step left", false, "CIMOM: Startup Leaving.", nullptr},
    {"post-start-up step", false, "CIMOM: PostStartup Called.", nullptr},
    {"provider post-start", false, "PluginMgr: Post Starting Provider GateProvider", nullptr},
    {"providers post-started", false, "CIMOM: Providers PostStarted.", nullptr},
    {"post-start-up left", false, "CIMOM: PostStartup Leaving.", nullptr},
    {"ready", true, "-I- QUMO is ready to answer requests", nullptr},
    {"held provider start", false, "", "start"},
    {"held provider post-start", false, "", "post-start"},
};

// One server, sent SIGTERM at the moment.
void stopAt(const Moment& m, const std::string& dir, const std::string& gate)
{
    const int port = servertest::freePort();
    ASSERT_GT(port, 0);
    const std::string conf = servertest::writeGateServerConfig(dir, port);
    unlink((dir + "/logs/cimomlog.txt").c_str());
    const std::string hold = m.hold != nullptr ? gate + "/hold-" + m.hold : std::string();
    const std::string reached = m.hold != nullptr ? gate + "/in-" + m.hold : std::string();
    if (m.hold != nullptr) {
        unlink(reached.c_str());
        servertest::writeFile(hold, "");
    }

    Server server(conf, dir, {{"QUMO_TEST_GATE_DIR", gate}});
    Growing source(m.console ? dir + "/qumo_out.txt" : dir + "/logs/cimomlog.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool came = false;
    while (!came && server.running() && std::chrono::steady_clock::now() < deadline) {
        came = m.hold != nullptr ? exists(reached) : source.holds(m.line);
        if (!came)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(came) << "the moment did not come\n" << server.output() << serverLog(dir);
    server.signalTerm();
    if (m.hold != nullptr) {
        // The shutdown has begun while the provider holds the step.
        Growing log(dir + "/logs/cimomlog.txt");
        EXPECT_TRUE(cimomtest::waitUntil(
            [&] { return !server.running() || log.holds("Shutdown called - CIMOM is terminating"); },
            120));
        unlink(hold.c_str());
    }
    EXPECT_EQ(qumo_test::TERMINATED_STATUS, server.ended()) << server.output() << serverLog(dir);
    if (m.hold != nullptr) {
        // The start-up ended at its next step: it never got to the end.
        const std::string log = serverLog(dir);
        EXPECT_TRUE(contains(log, "Shutdown complete")) << log;
        EXPECT_FALSE(contains(log, "PostStartup Leaving.")) << log;
        EXPECT_FALSE(contains(server.output(), "-I- QUMO is ready")) << server.output();
    }
}

TEST(QumoStartupStopEndToEnd, ASigtermAtEachStepOfStartUpEndsWithTheShutdownsStatusAndNoReport)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const std::string gate = dir + "/gate";
    ASSERT_EQ(0, mkdir(gate.c_str(), 0700));
    for (int round = 1; round <= ROUNDS; ++round) {
        for (const Moment& m : MOMENTS) {
            SCOPED_TRACE(std::string("SIGTERM at ") + m.name + ", round " + std::to_string(round));
            stopAt(m, dir, gate);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace
