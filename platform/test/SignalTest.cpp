// Signal handling: the report writers in this process, and in child
// processes built on the platform the control signals (SIGTERM, SIGUSR1,
// SIGUSR2), the fatal-signal reports and the two switches.
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>
#include <wchar.h>

#include "dv_si_signal.h"
#include "si_test_signal_child.h"

using namespace sigtest;

namespace {

// Runs f with descriptor 2 on a temporary file and returns what was written.
template <typename F>
std::string captured_stderr(F f)
{
    TempDir dir;
    std::string path = dir / "stderr";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int saved = dup(2);
    if (fd < 0 || saved < 0)
        return "<capture failed>";
    dup2(fd, 2);
    close(fd);
    f();
    dup2(saved, 2);
    close(saved);
    return read_file(path);
}

std::string probe()
{
    return build_dir() + "/bin/platform_signal_probe";
}

TEST(SignalTest, LineWriterCutsLongLinesWithDots)
{
    struct Case {
        const char *name;
        size_t buflen;
        bool null_buffer;
        std::string text;
        std::string expect;
    };
    std::string s127(127, 'a'), s128(128, 'b'), s300(300, 'c');
    const std::vector<Case> cases = {
        {"short", 4136, false, "hello", "hello\n"},
        {"fits 128 exactly", 128, false, s127, s127 + "\n"},
        {"one too long", 128, false, s128, std::string(124, 'b') + "...\n"},
        {"long in 200", 200, false, s300, std::string(196, 'c') + "...\n"},
        {"small buffer is replaced", 16, false, s300, std::string(124, 'c') + "...\n"},
        {"null buffer", 4136, true, s300, std::string(124, 'c') + "...\n"},
    };
    for (const Case &k : cases) {
        std::vector<char> buf(k.buflen);
        std::string out = captured_stderr([&] {
            write_stderr(k.null_buffer ? nullptr : buf.data(), k.buflen, "%s", k.text.c_str());
        });
        EXPECT_EQ(out, k.expect) << k.name;
    }

    // A format that cannot be converted shows as "?" and the format text.
    char buf[128];
    std::string out = captured_stderr([&] {
        write_stderr(buf, sizeof buf, "wide %ls", L"\xdc80");
    });
    EXPECT_EQ(out, "?wide %ls\n");
}

TEST(SignalTest, ProcessReportListsIdentityAndOnlyInstallationVariables)
{
    setenv("DV_SIGNALTEST_VISIBLE", "shown", 1);
    setenv("QUMO_SIGNALTEST_SECRET", "hidden", 1);
    char buf[4136];
    std::string forced = captured_stderr([&] { dv_si_standard_info(buf, sizeof buf, 1, 0); });
    std::string again = captured_stderr([&] { dv_si_standard_info(buf, sizeof buf, 0, 0); });
    std::string handler = captured_stderr([&] { dv_si_standard_info(buf, sizeof buf, 1, 1); });
    unsetenv("DV_SIGNALTEST_VISIBLE");
    unsetenv("QUMO_SIGNALTEST_SECRET");

    EXPECT_EQ(forced.compare(0, 6, "Linux "), 0) << forced;
    char cwd[4097];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char ids[128];
    snprintf(ids, sizeof ids, "uid=%d euid=%d gid=%d egid=%d\n", (int)getuid(), (int)geteuid(),
             (int)getgid(), (int)getegid());
    const std::vector<std::string> in_order = {
        "\n    time=", "\n    DV_HOME=", "\n    CWD=" + std::string(cwd) + "\n",
        std::string("\n    Initial ") + ids, std::string("\n    Current ") + ids,
        "\nEnvironment:\n", "\n    DV_SIGNALTEST_VISIBLE=shown\n",
        "\n\nCurrent limit on CORE file size: ",
    };
    size_t at = 0;
    for (const std::string &line : in_order) {
        size_t found = forced.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n"
                                            << forced;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(forced.find("QUMO_SIGNALTEST_SECRET"), std::string::npos);
    EXPECT_EQ(forced.find("\n    PATH="), std::string::npos);

    // Within 3 seconds an unforced report writes nothing.
    EXPECT_EQ(again, "");

    // A handler shows the directory saved at start-up, never the current one.
    EXPECT_EQ(handler.find("\n    CWD="), std::string::npos);
    EXPECT_NE(handler.find("\n    CWD(static)=/"), std::string::npos) << handler;
}

TEST(SignalTest, ControlSignalsAreBlockedAndBrokenPipesFailInstead)
{
    if (getenv("DV_DISABLE_SIGNAL_HANDLING") != nullptr ||
        getenv("DV_DISABLE_EXTERNAL_SIGNAL_HANDLING") != nullptr)
        GTEST_SKIP() << "signal handling is switched off in this environment";
    sigset_t mask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    for (int sig : {SIGTERM, SIGUSR1, SIGUSR2})
        EXPECT_EQ(sigismember(&mask, sig), 1) << "signal " << sig;

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
}

TEST(SignalTest, SigtermShutsDownThroughTheShutdownModuleWithCodeFour)
{
    TempDir dir;
    std::string mark = dir / "shutdown.txt";
    Child c({probe(), "serve"}, child_env({{"QUMO_TEST_SHUTDOWN_FILE", mark}}));
    ASSERT_TRUE(c.wait_out("ready ")) << c.err();
    const time_t before = time(nullptr);
    ASSERT_TRUE(c.signal(SIGTERM));
    int st = c.finish();
    const time_t after = time(nullptr);
    EXPECT_TRUE(exited_with(st, 4)) << describe(st) << "\n" << c.err();
    // The time the signal came, as a date and a time of day.
    bool dated = false;
    for (time_t t = before; t <= after && !dated; ++t) {
        struct tm local;
        char when[64];
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        ASSERT_GT(strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %Z", &local), 0u);
        dated = c.err().find(std::string("\nSIGTERM received at ") + when + ", shutting down...\n") !=
                std::string::npos;
    }
    EXPECT_TRUE(dated) << c.err();
    // The module ran the process-wide shutdown registry; the platform's
    // fallbacks for a missing or returning module were not needed.
    EXPECT_EQ(read_file(mark), "closure on Registry shutdown thread 0/1\n");
    EXPECT_EQ(c.err().find("Server shutdown module"), std::string::npos) << c.err();
}

// A SIGTERM while the main thread takes a step of its work: the shutdown
// waits for the step, the next one never begins, and the process ends with
// the shutdown's status.
TEST(SignalTest, SigtermWaitsForTheStepInProgressAndEndsBeforeTheNext)
{
    TempDir dir;
    std::string mark = dir / "shutdown.txt";
    Child c({probe(), "steps"}, child_env({{"QUMO_TEST_SHUTDOWN_FILE", mark}}));
    ASSERT_TRUE(c.wait_out("step 1\n")) << c.err();
    ASSERT_TRUE(c.signal(SIGTERM));
    ASSERT_TRUE(c.wait_err("SIGTERM received at ")) << c.err();
    EXPECT_FALSE(exists(mark)) << "the shutdown ran beside the step";
    ASSERT_TRUE(c.send("go\n"));
    int st = c.finish();
    EXPECT_TRUE(exited_with(st, 4)) << describe(st) << "\n" << c.err();
    EXPECT_EQ("ready " + std::to_string(c.pid()) + "\nstep 1\nstep 1 done\n", c.out());
    EXPECT_EQ("closure on Registry shutdown thread 0/1 between steps\n", read_file(mark));
}

// A step aside (one the shutdown ends by itself) runs beside the shutdown;
// the exit waits for it, and no step follows.
TEST(SignalTest, SigtermShutsDownBesideAStepAsideAndExitsOnceItEnds)
{
    TempDir dir;
    std::string mark = dir / "shutdown.txt";
    Child c({probe(), "steps", "aside"}, child_env({{"QUMO_TEST_SHUTDOWN_FILE", mark}}));
    ASSERT_TRUE(c.wait_out("step 1\n")) << c.err();
    ASSERT_TRUE(c.signal(SIGTERM));
    ASSERT_TRUE(c.wait_until([&] { return read_file(mark).find('\n') != std::string::npos; }))
        << c.err();
    EXPECT_EQ("closure on Registry shutdown thread 0/1 during step 1\n", read_file(mark));
    ASSERT_TRUE(c.send("go\n"));
    int st = c.finish();
    EXPECT_TRUE(exited_with(st, 4)) << describe(st) << "\n" << c.err();
    EXPECT_EQ("ready " + std::to_string(c.pid()) + "\nstep 1\nstep 1 done\n", c.out());
}

TEST(SignalTest, ExternalSwitchLeavesSigtermAloneButFaultsReported)
{
    TempDir dir;
    std::string mark = dir / "shutdown.txt";
    auto env = child_env({{"DV_DISABLE_EXTERNAL_SIGNAL_HANDLING", "Y"},
                          {"QUMO_TEST_SHUTDOWN_FILE", mark}});
    Child c({probe(), "serve"}, env);
    ASSERT_TRUE(c.wait_out("ready ")) << c.err();
    ASSERT_TRUE(c.signal(SIGTERM));
    int st = c.finish();
    EXPECT_TRUE(killed_by(st, SIGTERM)) << describe(st);
    EXPECT_FALSE(exists(mark));

    Child f({probe(), "segv"}, env);
    st = f.finish();
    EXPECT_TRUE(killed_by(st, SIGSEGV)) << describe(st);
    EXPECT_NE(f.err().find("Process received signal 11 (SIGSEGV)"), std::string::npos) << f.err();
}

TEST(SignalTest, MainSwitchInstallsNothingAndStartsNoWaiter)
{
    auto env = child_env({{"DV_DISABLE_SIGNAL_HANDLING", "1"}});
    struct Case {
        const char *mode;
        int signal_sent; // 0: the probe faults by itself
        int dies_by;
    };
    const Case cases[] = {
        {"segv", 0, SIGSEGV},
        {"pipe", 0, SIGPIPE},
        {"serve", SIGUSR2, SIGUSR2},
        {"serve", SIGTERM, SIGTERM},
    };
    for (const Case &k : cases) {
        Child c({probe(), k.mode}, env);
        if (k.signal_sent != 0) {
            ASSERT_TRUE(c.wait_out("ready ")) << k.mode;
            ASSERT_TRUE(c.signal(k.signal_sent));
        }
        int st = c.finish();
        EXPECT_TRUE(killed_by(st, k.dies_by)) << k.mode << " " << k.signal_sent << ": "
                                              << describe(st) << "\n" << c.err();
        EXPECT_EQ(c.err().find("Process received signal"), std::string::npos) << k.mode;
        EXPECT_EQ(c.err().find("Environment:"), std::string::npos) << k.mode;
    }
}

TEST(SignalTest, BrokenPipeFailsWithEpipeInAProgram)
{
    Child c({probe(), "pipe"}, child_env());
    int st = c.finish();
    EXPECT_TRUE(exited_with(st, 0)) << describe(st);
    EXPECT_EQ(c.out(), "EPIPE\n");
}

// The report, then the signal's lines, then the trace; then the default
// action ends the process by the same signal.
TEST(SignalTest, FaultsAreReportedThenEndTheProcess)
{
    struct Case {
        const char *mode;
        int sig;
        std::string lines;
    };
    const Case cases[] = {
        {"fpe", SIGFPE,
         "Process received signal 8 (SIGFPE)\n"
         "                 code   1 (integer divide by zero)\n"
         "Signal data: errno=0, fault addr=0x"},
        {"segv", SIGSEGV,
         "Process received signal 11 (SIGSEGV)\n"
         "                 code   2 ()\n"
         "Signal data: errno=0, fault addr=0x"},
    };
    for (const Case &k : cases) {
        Child c({probe(), k.mode}, child_env({{"DV_SIGNALTEST_VISIBLE", "shown"}}));
        int st = c.finish();
        EXPECT_TRUE(killed_by(st, k.sig)) << k.mode << ": " << describe(st) << "\n" << c.err();
        const std::string &err = c.err();
        size_t report = err.find("Environment:\n    DV_SIGNALTEST_VISIBLE=shown\n");
        size_t lines = err.find(k.lines);
        size_t context = err.find("\nNo machine context\n");
        size_t trace = err.find("Stack traceback unavailable, at ");
        EXPECT_NE(err.find("\n    CWD(static)=/"), std::string::npos) << k.mode << "\n" << err;
        ASSERT_NE(report, std::string::npos) << k.mode << "\n" << err;
        ASSERT_NE(lines, std::string::npos) << k.mode << "\n" << err;
        ASSERT_NE(context, std::string::npos) << k.mode << "\n" << err;
        ASSERT_NE(trace, std::string::npos) << k.mode << "\n" << err;
        EXPECT_LT(report, lines) << k.mode;
        EXPECT_LT(lines, context) << k.mode;
        EXPECT_LT(context, trace) << k.mode;
        EXPECT_EQ(count(err, "Process received signal"), 1u) << k.mode;
        if (std::string(k.mode) == "segv") {
            std::string addr = between(c.out(), "addr ", "\n");
            EXPECT_NE(err.find("fault addr=" + addr + "\n"), std::string::npos)
                << addr << "\n" << err;
        }
    }
}

TEST(SignalTest, ResourceLimitSignalIsReportedOnceThenTakesItsDefault)
{
    Child c({probe(), "xcpu"}, child_env());
    int st = c.finish();
    EXPECT_TRUE(killed_by(st, SIGXCPU)) << describe(st) << "\n" << c.err();
    EXPECT_EQ(c.out(), "survived\n");
    EXPECT_EQ(count(c.err(), "Process received signal 24 (SIGXCPU)\n"), 1u) << c.err();
    EXPECT_NE(c.err().find("\n                 code   -6 (UNKNOWN)\n"), std::string::npos)
        << c.err();
}

TEST(SignalTest, Sigusr2WritesTraceWithReportOnlyOnceInThreeSeconds)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make("#!/bin/sh\necho \"fake trace of $2\"\n"));
    Child c({probe(), "serve"}, child_env({{"DV_HOME", tree.home()}}));
    ASSERT_TRUE(c.wait_out("ready ")) << c.err();
    std::string trace = "fake trace of " + std::to_string(c.pid()) + "\n";

    ASSERT_TRUE(c.signal(SIGUSR2));
    ASSERT_TRUE(c.wait_err(trace)) << c.err();
    ASSERT_TRUE(c.signal(SIGUSR2));
    ASSERT_TRUE(c.wait_until([&] { return count(c.err(), trace) == 2; })) << c.err();
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));

    EXPECT_EQ(count(c.err(), "Environment:\n"), 1u) << c.err();
    EXPECT_LT(c.err().find("Environment:\n"), c.err().find(trace)) << c.err();
    EXPECT_NE(c.err().find("\n    CWD=/"), std::string::npos) << c.err();
}

TEST(SignalTest, Sigusr1RollsTheOutputLogEachTime)
{
    TempDir logs;
    Child c({probe(), "serve"},
            child_env({{"DV_LOGFILES", logs.path()}, {"QUMO_PROBE_OUTPUT", "srv"}}));
    ASSERT_TRUE(c.wait_out("ready ")) << c.out() << c.err();
    ASSERT_TRUE(exists(logs / "srv.log"));
    ASSERT_FALSE(exists(logs / "srv.log.bak"));

    ASSERT_TRUE(c.signal(SIGUSR1));
    ASSERT_TRUE(c.wait_until([&] { return exists(logs / "srv.log.bak"); }, 30));
    ASSERT_TRUE(c.signal(SIGUSR1));
    EXPECT_TRUE(c.wait_until([&] { return exists(logs / "srv.log.001"); }, 30));
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));
}

} // namespace
