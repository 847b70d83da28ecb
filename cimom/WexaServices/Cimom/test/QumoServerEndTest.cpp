// The end of a test-started server as the harness sees it: a stand-in
// server (a shell that says it is ready, then waits for SIGTERM) leaves
// reports of each sanitizer in its error output, ends with a status other
// than the shutdown's, or ignores SIGTERM; each fails the test that
// started it, the report shown.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "QumoServerEnd.h"
#include "QumoServerTestSupport.h"

namespace {

// A stand-in that writes report to its error output on SIGTERM and ends
// with status; "ready" on its console once it waits.
std::unique_ptr<servertest::Server> standIn(const wxntest::TempDir& dir, const std::string& report,
                                            int status)
{
    const std::string planted = dir.write("planted.txt", report);
    const std::string script = "trap 'kill $c; cat " + planted + " >&2; exit " + std::to_string(status) +
                               "' TERM; sleep 1000 & c=$!; echo ready; wait $c";
    std::unique_ptr<servertest::Server> server(new servertest::Server(script, dir.path(), {}, "/bin/sh"));
    EXPECT_TRUE(cimomtest::waitUntil([&] { return server->output().find("ready") != std::string::npos; }))
        << server->output();
    return server;
}

struct PlantedCase {
    const char* sanitizer;
    std::string report;
    const char* shown;  // a line the failure must show
};

TEST(QumoServerEnd, AReportOfAnySanitizerFailsTheTestThatStartedTheServer)
{
    wxntest::TempDir dir;
    const PlantedCase cases[] = {
        {"ThreadSanitizer",
         "==================\nWARNING: ThreadSanitizer: data race (pid=7)\n  Write of size 8 at 0x7b04 by "
         "thread T3:\n    #0 Planted::write() planted.cpp:12\n\nSUMMARY: ThreadSanitizer: data race "
         "planted.cpp:12 in Planted::write()\n==================\nThreadSanitizer: reported 1 warnings\n",
         "WARNING: ThreadSanitizer: data race (pid=7)"},
        {"AddressSanitizer",
         "=================================================================\n==7==ERROR: AddressSanitizer: "
         "heap-use-after-free on address 0x6020\n    #0 Planted::read() planted.cpp:20\nSUMMARY: "
         "AddressSanitizer: heap-use-after-free planted.cpp:20 in Planted::read()\n",
         "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020"},
        {"the leak checker",
         "\n=================================================================\n==7==ERROR: LeakSanitizer: "
         "detected memory leaks\n\nDirect leak of 16 byte(s) in 1 object(s) allocated from:\n    #0 malloc\n\n"
         "SUMMARY: AddressSanitizer: 16 byte(s) leaked in 1 allocation(s).\n",
         "Direct leak of 16 byte(s) in 1 object(s) allocated from:"},
        {"UndefinedBehaviorSanitizer",
         "planted.cpp:31:7: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented "
         "in type 'int'\nSUMMARY: UndefinedBehaviorSanitizer: undefined-behavior planted.cpp:31:7\n",
         "planted.cpp:31:7: runtime error: signed integer overflow"},
        // The leak checker's tracer dying at the exit: the process then
        // ends with status 1, after its whole shutdown.
        {"the leak checker's own failure",
         "Tracer caught signal 11: addr=0x2a08 pc=0x7f6791c48b0a sp=0x7f6786fe0d40\n==7==LeakSanitizer has "
         "encountered a fatal error.\n==7==HINT: For debugging, try setting environment variable "
         "LSAN_OPTIONS=verbosity=1:log_threads=1\n==7==HINT: LeakSanitizer does not work under ptrace "
         "(strace, gdb, etc)\n",
         "==7==LeakSanitizer has encountered a fatal error."},
    };
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.sanitizer);
        std::unique_ptr<servertest::Server> server = standIn(dir, c.report, 4);
        EXPECT_NONFATAL_FAILURE(server.reset(), c.shown);
    }
    // Without a report and with the shutdown's status nothing fails.
    std::unique_ptr<servertest::Server> clean =
        standIn(dir, "QUMO terminating ...\n", qumo_test::TERMINATED_STATUS);
    clean.reset();
}

TEST(QumoServerEnd, AServerThatDoesNotEndAsItsShutdownEndsFailsTheTest)
{
    wxntest::TempDir dir;
    std::unique_ptr<servertest::Server> server = standIn(dir, "", 0);
    EXPECT_NONFATAL_FAILURE(server.reset(), "ended by SIGTERM with status 0, not with its shutdown's status 4");

    // One that ignores SIGTERM is killed once the bound has run out.
    servertest::Server deaf("trap '' TERM; echo ready; exec sleep 1000", dir.path(), {}, "/bin/sh");
    ASSERT_TRUE(cimomtest::waitUntil([&] { return deaf.output().find("ready") != std::string::npos; }));
    qumo_test::ProcessEnd end;
    EXPECT_NONFATAL_FAILURE(end = qumo_test::terminateProcess(deaf.pid(), "the deaf server", 1),
                            "the deaf server (pid ");
    EXPECT_TRUE(end.killed);
    EXPECT_EQ(SIGKILL, end.signal);
    EXPECT_FALSE(deaf.running());
}

// A process that takes pid, waiting for a signal; -1 with errno when the
// pid cannot be chosen (it needs the right to choose ids).
pid_t sleeperWithPid(pid_t pid)
{
    struct clone_args args;
    std::memset(&args, 0, sizeof args);
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<uintptr_t>(&pid);
    args.set_tid_size = 1;
    const long got = syscall(SYS_clone3, &args, sizeof args);
    if (got == 0) {
        // As any process started from a shell: SIGTERM ends it.
        signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        pause();
        _exit(0);
    }
    return static_cast<pid_t>(got);
}

// Once the harness has seen a server end, its pid may soon be another
// process's (or thread's, which a signal reaches as its process): stopping
// the server again sends nothing.
TEST(QumoServerEnd, AServerSeenToEndIsNotSignalledThroughItsOldPid)
{
    wxntest::TempDir dir;
    // On a busy machine another process may take the id first: a few tries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::unique_ptr<servertest::Server> server(new servertest::Server("exit 3", dir.path(), {}, "/bin/sh"));
        ASSERT_TRUE(cimomtest::waitUntil([&] { return !server->running(); }));
        const pid_t old = server->pid();
        const pid_t other = sleeperWithPid(old);
        if (other < 0 && errno == EEXIST)
            continue;
        if (other < 0 && (errno == EPERM || errno == ENOSYS)) {
            // Without the right to choose ids, the harness's own account of
            // what it sent.
            EXPECT_EQ(3, server->terminate());
            EXPECT_FALSE(server->signalTerm());
            return;
        }
        ASSERT_EQ(old, other) << std::strerror(errno);
        EXPECT_EQ(3, server->terminate());
        server->signalTerm();
        server.reset();
        usleep(200000);
        int st = 0;
        EXPECT_EQ(0, waitpid(other, &st, WNOHANG)) << "the process now holding the pid was signalled";
        kill(other, SIGKILL);
        waitpid(other, &st, 0);
        return;
    }
    FAIL() << "every pid was taken again before the test could take it";
}

// A real process built with the sanitizer commits a fault: its report,
// written to the report file the test program chose for the processes it
// starts, fails the test that started it.
TEST(QumoServerEnd, TheReportOfAStartedProgramFailsItsTest)
{
#if defined(QUMO_TEST_UNDER_TSAN)
    const char* const shown = "WARNING: ThreadSanitizer: data race";
#elif defined(QUMO_TEST_UNDER_ASAN)
    const char* const shown = "ERROR: AddressSanitizer: heap-use-after-free";
#else
    const char* const shown = nullptr;
    GTEST_SKIP() << "built without ThreadSanitizer or AddressSanitizer";
#endif
    wxntest::TempDir dir;
    std::unique_ptr<servertest::Server> server(
        new servertest::Server("", dir.path(), {}, wxn_test::helperProgram("qumo_faulty_helper")));
    ASSERT_TRUE(cimomtest::waitUntil([&] { return !server->running() || server->output().find("ready") != std::string::npos; }))
        << server->output();
    EXPECT_NONFATAL_FAILURE(server.reset(), shown);

    // One whose error output nobody reads, as a provider host's: the check
    // after the case finds its report.
    const wxn_test::ChildResult r =
        wxn_test::runChild({wxn_test::helperProgram("qumo_faulty_helper"), "--now"}, dir.path());
    EXPECT_EQ("", qumo_test::sanitizerReports(r.err));
    EXPECT_NONFATAL_FAILURE(qumo_test::expectNoChildReports("by the case"), shown);
}

// What the harness says of a server a test still uses: a stand-in that
// listens on a port, then no longer listens, then is killed; each time
// the loss and the report say how it stands, and the report ends with the
// last lines of its console and of the log given.
TEST(QumoServerEnd, TheReportSaysHowTheServerStands)
{
    wxntest::TempDir dir;
    const int port = servertest::freePort();
    std::string log;
    for (int n = 1; n <= 150; ++n)
        log += "line " + std::to_string(n) + "\n";
    const std::string logFile = dir.write("server.log", log);
    const std::string code =
        "import signal, socket\n"
        "s = socket.socket()\n"
        "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
        "s.bind(('127.0.0.1', " + std::to_string(port) + "))\n"
        "s.listen()\n"
        "def cut(*_):\n"
        "    s.close()\n"
        "    print('cut', flush=True)\n"
        "signal.signal(signal.SIGUSR1, cut)\n"
        "print('ready', flush=True)\n"
        "while True:\n"
        "    signal.pause()\n";
    servertest::Server server(code, dir.path(), {}, "/usr/bin/python3");
    ASSERT_TRUE(cimomtest::waitUntil([&] { return server.output().find("ready") != std::string::npos; }))
        << server.output();
    const std::string pid = std::to_string(server.pid());
    const auto report = [&] { return servertest::serverReport(server, {port}, {logFile}, "    more\n", 3); };
    const std::string console = "--- the last lines of " + dir.path() + "/qumo_out.txt\n";
    const std::string tail = "--- the last lines of " + logFile + "\nline 148\nline 149\nline 150\n";

    EXPECT_EQ("", servertest::serverLoss(server, {port}));
    EXPECT_EQ("--- the server: running (pid " + pid + ")\n    port " + std::to_string(port) +
                  ": listening\n    more\n" + console + "ready\n" + tail,
              report());

    kill(server.pid(), SIGUSR1);
    ASSERT_TRUE(cimomtest::waitUntil([&] { return server.output().find("cut") != std::string::npos; }));
    EXPECT_EQ("the server (pid " + pid + ") no longer listens on port " + std::to_string(port),
              servertest::serverLoss(server, {port}));
    EXPECT_EQ("--- the server: running (pid " + pid + ")\n    port " + std::to_string(port) +
                  ": not listening\n    more\n" + console + "ready\ncut\n" + tail,
              report());

    kill(server.pid(), SIGKILL);
    ASSERT_TRUE(cimomtest::waitUntil([&] { return !server.running(); }));
    EXPECT_EQ("the server ended by signal 9 (Killed)", servertest::serverLoss(server, {port}));
    EXPECT_EQ("--- the server: ended by signal 9 (Killed)\n    port " + std::to_string(port) +
                  ": not listening\n    more\n" + console + "ready\ncut\n" + tail,
              report());
}

TEST(QumoServerEnd, OnlyReportLinesCount)
{
    EXPECT_EQ("", qumo_test::sanitizerReports("QUMO terminating ...\nruntime errors: none\n"));
    EXPECT_EQ("x.cpp:1:2: runtime error: load of null pointer\nafter\n",
              qumo_test::sanitizerReports("before\nx.cpp:1:2: runtime error: load of null pointer\nafter\n"));
}

}  // namespace
