// The watchdog: timer arithmetic, identifiers, and expiries end to end in a
// child process (log line, handler, exit code, timing).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ShutdownScheduler.h"
#include "ShutdownSchedulerImpl.h"
#include "wxn_child_process.h"

namespace {

using namespace wxn_test;

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The cycle check (1 for the first) at which a timer of the given seconds
// expires.
int expiryCheck(uint32_t seconds)
{
    Bomb b("t", 9, seconds, 1);
    for (int check = 1; check < 1000; ++check) {
        if (b.tick(ShutdownSchedulerImpl::TICKS_PER_CYCLE))
            return check;
    }
    return -1;
}

TEST(WxnShutdownTimer, TimerExpiresAtTheCheckAfterItsSecondsRanOut)
{
    struct Case {
        uint32_t seconds;
        int check;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {7, 2}, {9, 2}, {10, 3}, {599, 120}, {600, 121}};
    for (const Case& c : cases)
        EXPECT_EQ(expiryCheck(c.seconds), c.check) << c.seconds << " seconds";
}

TEST(WxnShutdownTimer, TickCountsDownAndStopsAtZero)
{
    Bomb b("Name", 4, 12, 77);
    EXPECT_FALSE(b.tick(5));
    EXPECT_EQ(b.ticksLeft(), 7u);
    EXPECT_FALSE(b.tick(5));
    EXPECT_EQ(b.ticksLeft(), 2u);
    EXPECT_TRUE(b.tick(5));
    EXPECT_EQ(b.ticksLeft(), 0u);
    Bomb copy(b);
    EXPECT_EQ(copy.id(), 77u);
    EXPECT_EQ(copy.rc(), 4);
    EXPECT_STREQ(copy.name().data(), "Name");
}

TEST(WxnShutdownScheduler, ConsecutiveTimersGetConsecutiveIdentifiers)
{
    ShutdownScheduler* s = ShutdownScheduler::getInstance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ShutdownScheduler::getInstance(), s);
    unsigned long a = s->startTimer("A", 600, 9);
    unsigned long b = s->startTimer("B", 600, 9);
    unsigned long c = s->startTimer("X", "Y");
    s->cancelTimer(a);
    s->cancelTimer(b);
    s->cancelTimer(c);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
}

// Runs the helper in a child process; its timer is logged in dir.
class WxnWatchdog : public ::testing::Test {
protected:
    struct Result {
        int status = -1;      // exit code, or -1 when it did not exit
        double elapsed = -1;  // seconds from arming to the end
        std::string out;
        std::string err;
        std::string log;
    };

    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

    Result run(const std::vector<std::string>& args, const std::string& dvHome = "")
    {
        std::vector<std::string> all = {helperProgram("wxn_watchdog_helper"), dir.path()};
        all.insert(all.end(), args.begin(), args.end());
        unlink((dir.path() + "/cimomlog.txt").c_str());
        // A stack-trace tool from the test's environment is not wanted here.
        ChildResult c = runChild(all, dir.path(), {{"DV_HOME", dvHome}}, 120);
        Result r;
        r.status = c.status;
        r.out = c.out;
        r.err = c.err;
        r.log = readFile(dir.path() + "/cimomlog.txt");
        size_t at = r.out.find("armed at ");
        if (at != std::string::npos)
            r.elapsed = c.endedAt - atof(r.out.c_str() + at + 9);
        return r;
    }

    static std::string expiryLine(const std::string& name, int rc)
    {
        return "-E- ShutdownScheduler: " + name +
               " timed out, the process will shutdown with exit code " + std::to_string(rc) + "\n";
    }

    ScratchDir dir;
};

// The helper's timer is armed right after the scheduler's thread starts,
// so checks come about 5, 10, 15 ... seconds after arming.
TEST_F(WxnWatchdog, ExpiryLogsCallsHandlerAndEndsWithTheExitCode)
{
    struct Case {
        const char* seconds;
        const char* rc;
        double earliest;
        double latest;
    } cases[] = {
        {"0", "9", 4.0, 8.0},
        {"7", "3", 9.0, 13.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seconds) + " seconds, exit code " + c.rc);
        Result r = run({"timer", c.seconds, c.rc, "custom"});
        EXPECT_EQ(r.status, atoi(c.rc)) << r.out << r.err;
        EXPECT_GE(r.elapsed, c.earliest);
        EXPECT_LE(r.elapsed, c.latest);
        EXPECT_EQ(count(r.log, expiryLine("WatchedCall", atoi(c.rc))), 1u) << r.log;
        EXPECT_EQ(count(r.err, "handler called for [WatchedCall]\n"), 1u) << r.err;
        EXPECT_EQ(r.err.find("Server shutdown module"), std::string::npos) << r.err;
    }
}

TEST_F(WxnWatchdog, TenSecondTimerFiresAtTheThirdCheck)
{
    Result r = run({"timer", "10", "9", "custom"});
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_GE(r.elapsed, 14.0);
    EXPECT_LE(r.elapsed, 18.0);
    EXPECT_EQ(count(r.log, expiryLine("WatchedCall", 9)), 1u) << r.log;
}

TEST_F(WxnWatchdog, ExitCodeZeroSkipsTheHandlerButStillShutsDown)
{
    Result r = run({"timer", "0", "0", "custom"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_GE(r.elapsed, 4.0);
    EXPECT_LE(r.elapsed, 8.0);
    EXPECT_EQ(count(r.log, expiryLine("WatchedCall", 0)), 1u) << r.log;
    EXPECT_EQ(r.err.find("handler called"), std::string::npos) << r.err;
}

// Without the stack-trace tool running, the default handler's request ends
// in the platform's line naming the scheduler's own location.
TEST_F(WxnWatchdog, DefaultHandlerAsksForTheStackTraces)
{
    Result r = run({"timer", "0", "9", "default"});
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_EQ(count(r.log, expiryLine("WatchedCall", 9)), 1u) << r.log;
    EXPECT_NE(r.err.find("Stack traceback unavailable, at ShutdownScheduler.cpp:20\n"),
              std::string::npos)
        << r.err;
}

// With the platform's stack-trace tool installed (DV_HOME) and gdb able to
// attach, the report holds the stacks of the process's threads.
TEST_F(WxnWatchdog, DefaultHandlerWritesTheStackTracesOfAllThreads)
{
    std::string build = helperProgram("");
    std::string home = dir.path() + "/home";
    ASSERT_EQ(access("/usr/bin/gdb", X_OK), 0) << "gdb is missing (scripts/install-deps installs it)";
    ASSERT_EQ(access((build + "dv_logerror").c_str(), X_OK), 0) << "the stack-trace tool is built";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home + "/bin/system").c_str(), 0755), 0);
    ASSERT_EQ(symlink((build + "dv_logerror").c_str(), (home + "/bin/system/dv_logerror").c_str()),
              0);
    ASSERT_EQ(symlink((build + "stacktrace.gdb").c_str(), (home + "/bin/stacktrace.gdb").c_str()),
              0);
    ASSERT_EQ(symlink("/usr/bin/gdb", (home + "/bin/gdb").c_str()), 0);

    Result r = run({"timer", "0", "9", "default"}, home);
    if (r.err.find("ptrace: Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "this machine refuses ptrace, gdb cannot attach:\n" << r.err;
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_EQ(count(r.log, expiryLine("WatchedCall", 9)), 1u) << r.log;
    // The scheduler's own thread and the helper's main thread, asleep.
    EXPECT_NE(r.err.find("ShutdownSchedulerImpl::run"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("waitForWatchdog"), std::string::npos) << r.err;
    EXPECT_GE(count(r.err, "\nThread "), 2u) << r.err;
    EXPECT_EQ(r.err.find("Stack traceback unavailable"), std::string::npos) << r.err;
}

TEST_F(WxnWatchdog, TwoNameFormUsesTheSetTimeoutAndExitCodeNine)
{
    Result r = run({"legacy", "0"});
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_LE(r.elapsed, 8.0);
    EXPECT_EQ(count(r.log, expiryLine("GetInstance:CIM_Foo", 9)), 1u) << r.log;
    EXPECT_EQ(count(r.err, "handler called for [GetInstance:CIM_Foo]\n"), 1u) << r.err;
}

// The first timer is cancelled twice and an unknown identifier once: only
// the second timer is left to fire.
TEST_F(WxnWatchdog, CancelRemovesOnlyTheMatchingTimer)
{
    Result r = run({"cancel"});
    EXPECT_EQ(r.status, 6) << r.out << r.err;
    EXPECT_EQ(count(r.log, expiryLine("Second", 6)), 1u) << r.log;
    EXPECT_EQ(r.log.find("First"), std::string::npos) << r.log;
    EXPECT_EQ(count(r.err, "handler called for [Second]\n"), 1u) << r.err;
}

} // namespace
