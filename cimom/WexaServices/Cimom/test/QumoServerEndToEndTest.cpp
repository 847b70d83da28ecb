// The real program qumo on a temporary configuration directory and a free
// loop-back port: it starts in order, serves a static file, ends on
// SIGTERM with the shutdown's log lines, refuses a second instance on the
// same log directory, and ends with the listener's exit code when its port
// is taken.
#include <chrono>
#include <iostream>

#include "QumoServerEnd.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::freePort;
using servertest::Server;
using servertest::serverLog;
using servertest::setting;
using servertest::writeServerConfig;

std::string curl(const std::string& url)
{
    return servertest::curl(url).body;
}

// Where each text first appears in the log; npos when missing.
std::vector<size_t> positions(const std::string& log, const std::vector<std::string>& texts)
{
    std::vector<size_t> at;
    for (const std::string& t : texts)
        at.push_back(log.find(t));
    return at;
}

TEST(QumoServerEndToEnd, StartsServesAndStopsOnSigterm)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    int port = freePort();
    ASSERT_GT(port, 0);
    std::string conf = writeServerConfig(dir, port);

    auto spawned = std::chrono::steady_clock::now();
    Server server(conf, dir);
    std::string log = dir + "/logs/cimomlog.txt";
    bool started = cimomtest::waitUntil(
        [&] {
            return !server.running() ||
                   wxn_test::readFile(log).find("PostStartup Leaving.") != std::string::npos;
        },
        120);
    ASSERT_TRUE(started && server.running()) << server.output() << wxn_test::readFile(log);

    EXPECT_EQ("hello from qumo\n", curl("http://127.0.0.1:" + std::to_string(port) + "/hello.txt"))
        << wxn_test::readFile(log);
    // Reported, not asserted: from the program's start to the first answer.
    long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - spawned)
                                    .count());
    RecordProperty("StartToFirstAnswerMs", static_cast<int>(ms));
    std::cout << "start to first answer: " << ms << " ms" << std::endl;

    EXPECT_EQ(4, server.terminate()) << "SIGTERM ends the server through its shutdown\n"
                                     << server.output();
    std::string text = wxn_test::readFile(log);
    std::vector<size_t> at = positions(
        text, {"Initialize Called.", "The CIMOM has fully initialized.", "Initialize Leaving.",
               "Startup Called.", "Startup Leaving.", "PostStartup Called.", "PostStartup Leaving.",
               "Shutdown called - CIMOM is terminating", "Shutdown destroying CIMOM",
               "Shutdown complete"});
    for (size_t i = 0; i < at.size(); ++i) {
        ASSERT_NE(std::string::npos, at[i]) << "line " << i << " missing\n" << text;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << "line " << i << " out of order\n" << text;
        }
    }
    EXPECT_EQ(std::string::npos, text.find("Shutdown waiting for requests to clear.")) << text;
}

TEST(QumoServerEndToEnd, TakenPortEndsWithListenerExitCode)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, listen(fd, 1));
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len));
    // The failure is known once a listener's start time runs out.
    servertest::Options options;
    options.moreQumoSettings = setting("ListenerStartTimeout", "uint32", "1");
    std::string conf = writeServerConfig(dir, ntohs(a.sin_port), options);

    wxn_test::ChildResult r =
        wxn_test::runChild({wxn_test::helperProgram("qumo"), "-c", conf}, dir, {}, 120);
    close(fd);
    EXPECT_EQ(7, r.status) << r.out << r.err;
    qumo_test::expectNoSanitizerReports("qumo", r.err);
    EXPECT_NE(std::string::npos, r.out.find("Shutting down QUMO...")) << r.out;
}

TEST(QumoServerEndToEnd, SecondInstanceIsRefusedByTheLockFile)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    int port = freePort();
    ASSERT_GT(port, 0);
    std::string conf = writeServerConfig(dir, port);
    Server first(conf, dir);
    ASSERT_TRUE(servertest::startedUp(first, dir)) << first.output() << serverLog(dir);

    // The lock file names the holder: "PID = " and the id, padded to 30.
    const std::string lockFile = dir + "/logs/QUMO.lock";
    std::string holder = "PID = " + std::to_string(first.pid());
    holder.resize(30, ' ');
    EXPECT_EQ(holder + "\n", wxn_test::readFile(lockFile));

    // The second instance ends at the lock, before it binds the port.
    wxn_test::ChildResult second = wxn_test::runChild({wxn_test::helperProgram("qumo"), "-c", conf},
                                                      dir, {{"PELK_QUMO_DIR_CONFIG", ""}}, 120);
    EXPECT_EQ(1, second.status) << second.out << second.err;
    qumo_test::expectNoSanitizerReports("the second qumo", second.err);
    EXPECT_TRUE(servertest::contains(second.out, "-E- Failed to lock file \"" + lockFile +
                                                     "\"\n-E- Another QUMO server (process " +
                                                     std::to_string(first.pid()) +
                                                     ") holds the lock: one server runs on a "
                                                     "run directory at a time.\nQUMO terminating "
                                                     "...\n"))
        << second.out;
    EXPECT_FALSE(servertest::contains(second.out, "Shutting down QUMO")) << second.out;

    // The first one goes on serving and keeps its lock.
    EXPECT_TRUE(first.running());
    EXPECT_EQ("hello from qumo\n", curl("http://127.0.0.1:" + std::to_string(port) + "/hello.txt"));
    EXPECT_EQ(holder + "\n", wxn_test::readFile(lockFile));
    EXPECT_EQ(4, first.terminate()) << first.output();
}

}  // namespace
