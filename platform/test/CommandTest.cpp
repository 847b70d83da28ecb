// Child processes: pipe modes, options, status decoding, stopping.
#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_syslog.h"
#include "misc/si_command_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

const char *const kUser = dv_si_current_user_extern;

std::string ReadAll(FILE *f)
{
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

std::string ReadLine(FILE *f)
{
    char buf[256];
    return fgets(buf, sizeof buf, f) != nullptr ? buf : "";
}

// Polls until the child has ended; its final status, or -1 on a time-out.
dv_err_t WaitStatus(si_pipe_t *h, int seconds = 20)
{
    auto end = Clock::now() + std::chrono::seconds(seconds);
    dv_err_t st = -1;
    while (Clock::now() < end) {
        dv_err_t err = dv_si_command_status(h, &st);
        if (err == 0)
            return st;
        EXPECT_EQ(err, EBUSY);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

double SecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A temporary directory removed with its files at the end of the test.
class CommandFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qumo_command_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)system(cmd.c_str());
    }
    std::string dir_;
};

TEST(CommandStart, RefusesBadOptionsAndArguments)
{
    const char *argv[] = {"/bin/true", nullptr};
    for (const char *opts : {"rw", "bs", "rr", "ee", "pe", "ep", "x", "rZ", "r "}) {
        si_pipe_t h;
        memset(&h, 0xAB, sizeof h);
        EXPECT_EQ(dv_si_command_openv(argv, opts, kUser, &h), EINVAL) << opts;
        EXPECT_EQ(h.magic, SI_PIPE_MAGIC_CLOSED) << opts;
        EXPECT_EQ(h.f, nullptr) << opts;
        EXPECT_EQ(h.pid, 0) << opts;
    }
    si_pipe_t h;
    const char *empty[] = {nullptr};
    EXPECT_EQ(dv_si_command_openv(nullptr, "r", kUser, &h), EINVAL);
    EXPECT_EQ(dv_si_command_openv(empty, "r", kUser, &h), EINVAL);
    EXPECT_EQ(dv_si_command_openv(argv, nullptr, kUser, &h), EINVAL);
    EXPECT_EQ(dv_si_command_openv(argv, "r", nullptr, &h), EINVAL);
    EXPECT_EQ(dv_si_command_openv(argv, "r", kUser, nullptr), EINVAL);
    EXPECT_EQ(dv_si_command_open(nullptr, "r", kUser, &h), EINVAL);
    EXPECT_EQ(dv_si_command_open("a 'b", "r", kUser, &h), EINVAL);
}

TEST(CommandStart, OnlyTheCurrentUser)
{
    // Same text, different pointer: the marker is compared by identity.
    std::string other = dv_si_current_user_extern;
    const char *argv[] = {"/bin/true", nullptr};
    si_pipe_t h;
    EXPECT_EQ(dv_si_command_openv(argv, "r", other.c_str(), &h), ENOSYS);
    EXPECT_EQ(dv_si_command_openv(argv, "r", "root", &h), ENOSYS);
    EXPECT_NE(h.magic, SI_PIPE_MAGIC_OPEN);
}

TEST(CommandModes, ReadGetsStdoutAndStderr)
{
    const char *argv[] = {"/bin/sh", "-c", "echo out; echo err >&2; exit 3", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "r", kUser, &h), 0);
    EXPECT_EQ(h.magic, SI_PIPE_MAGIC_OPEN);
    ASSERT_NE(h.f, nullptr);
    EXPECT_EQ(h.fout, nullptr);
    EXPECT_GT(h.pid, 1);
    EXPECT_EQ(ReadAll(h.f), "out\nerr\n");
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 3);
    EXPECT_EQ(h.magic, SI_PIPE_MAGIC_CLOSED);
    EXPECT_EQ(h.f, nullptr);
    EXPECT_EQ(dv_si_command_close(&h, &st), EINVAL);
    EXPECT_EQ(dv_si_command_close(nullptr, &st), EINVAL);
}

TEST_F(CommandFiles, WriteFeedsStdin)
{
    std::string path = dir_ + "/out.txt";
    const char *argv[] = {"/bin/sh", "-c", "cat > \"$0\"", path.c_str(), nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "w", kUser, &h), 0);
    ASSERT_NE(h.f, nullptr);
    EXPECT_EQ(h.fout, nullptr);
    fputs("hello\nworld\n", h.f);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 0);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "hello\nworld\n");
}

TEST(CommandModes, BothPipes)
{
    const char *argv[] = {"/bin/sh", "-c", "read line; echo \"got $line\"; echo err >&2",
                          nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "b", kUser, &h), 0);
    ASSERT_NE(h.f, nullptr);
    ASSERT_NE(h.fout, nullptr);
    fputs("abc\n", h.fout);
    fflush(h.fout);
    EXPECT_EQ(ReadAll(h.f), "got abc\nerr\n");
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 0);
}

TEST(CommandModes, ClosingGivesEndOfInput)
{
    // cat ends only when its input ends: close must close before it waits.
    const char *argv[] = {"/bin/cat", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "b", kUser, &h), 0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 0);
}

TEST(CommandModes, ProcessGroups)
{
    // Every mode but "s" puts the child in a group of its own.
    for (const char *opts : {"r", "s"}) {
        const char *argv[] = {"/bin/sh", "-c", "echo ready >&2; exec sleep 30", nullptr};
        si_pipe_t h;
        ASSERT_EQ(dv_si_command_openv(argv, opts, kUser, &h), 0) << opts;
        bool own = opts[0] != 's';
        if (own) {
            ASSERT_NE(h.f, nullptr);
            EXPECT_EQ(ReadLine(h.f), "ready\n");
            EXPECT_EQ(getpgid(h.pid), h.pid);
        } else {
            EXPECT_EQ(h.f, nullptr);
            EXPECT_EQ(h.fout, nullptr);
            EXPECT_EQ(getpgid(h.pid), getpgrp());
        }
        // "s": the child leads no group, so the stop falls back to the child.
        EXPECT_EQ(dv_si_command_stop_forceful(&h), 0) << opts;
        dv_err_t st = -1;
        EXPECT_EQ(dv_si_command_close(&h, &st), 0);
        EXPECT_EQ(st, SGNL_ESIGKILL) << opts;
    }
}

TEST(CommandExec, MissingProgramEndsWithExecError)
{
    struct Case {
        const char *prog;
        const char *opts;
    } cases[] = {
        {"/nonexistent/qumo_prog", "r"},
        {"qumo_no_such_program_zz", "rp"},
        {"sh", "r"},  // no search without "p": relative to the working directory
    };
    for (const Case &c : cases) {
        const char *argv[] = {c.prog, nullptr};
        si_pipe_t h;
        ASSERT_EQ(dv_si_command_openv(argv, c.opts, kUser, &h), 0) << c.prog;
        dv_err_t st = -1;
        EXPECT_EQ(dv_si_command_close(&h, &st), 0);
        EXPECT_EQ(st, ENOENT) << c.prog;
    }
}

TEST(CommandExec, ExecFailureLoggedInChild)
{
    // Notices are not copied to standard error by default; the child's
    // standard error is the pipe.
    int saved = dv_si_errmask;
    ASSERT_EQ(dv_si_parseerrlevel("NOTICE"), 0);
    const char *argv[] = {"/nonexistent/qumo_prog", nullptr};
    si_pipe_t h;
    dv_err_t err = dv_si_command_openv(argv, "r", kUser, &h);
    dv_si_errmask = saved;
    ASSERT_EQ(err, 0);
    EXPECT_EQ(ReadAll(h.f), std::string("/nonexistent/qumo_prog: exec failed: ") +
                                strerror(ENOENT) + "!\n\n");
    EXPECT_EQ(dv_si_command_close(&h, nullptr), 0);
}

TEST(CommandExec, PathSearch)
{
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_open("sh -c 'exit 4'", "sp", kUser, &h), 0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 4);
}

TEST(CommandExec, EnvironmentIsExactlyTheGivenOne)
{
    const char *env[] = {"A=1", "B=two words", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_open("/usr/bin/env", "re", kUser, &h, env), 0);
    EXPECT_EQ(ReadAll(h.f), "A=1\nB=two words\n");
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 0);

    const char *argv[] = {"/bin/sh", "-c", "echo \"[$A][$HOME]\"", nullptr};
    ASSERT_EQ(dv_si_command_openv(argv, "er", kUser, &h, env), 0);
    EXPECT_EQ(ReadAll(h.f), "[1][]\n");
    EXPECT_EQ(dv_si_command_close(&h, nullptr), 0);
}

// "X" runs another file than argv[0] names, "d" starts the child in a
// directory; their arguments follow in the order e, X, d whatever the order
// of the letters.
TEST_F(CommandFiles, ProgramAndDirectoryOptions)
{
    char *real = realpath(dir_.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string where = real;
    free(real);
    const char *argv[] = {"seen-name", "-c", "echo \"$0 [$A] $(pwd)\"", nullptr};
    const char *env[] = {"A=1", nullptr};
    struct Case {
        const char *opts;
        bool env;
        const char *out;
    } cases[] = {
        {"rXd", false, "seen-name [] "},
        {"dXr", false, "seen-name [] "},
        {"redX", true, "seen-name [1] "},
    };
    for (const Case &c : cases) {
        si_pipe_t h;
        dv_err_t err = c.env ? dv_si_command_openv(argv, c.opts, kUser, &h, env, "/bin/sh", dir_.c_str())
                             : dv_si_command_openv(argv, c.opts, kUser, &h, "/bin/sh", dir_.c_str());
        ASSERT_EQ(err, 0) << c.opts;
        EXPECT_EQ(ReadAll(h.f), c.out + where + "\n") << c.opts;
        dv_err_t st = -1;
        EXPECT_EQ(dv_si_command_close(&h, &st), 0);
        EXPECT_EQ(st, 0) << c.opts;
    }

    // Only the program: the child stays in the caller's directory.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "rX", kUser, &h, "/bin/sh"), 0);
    EXPECT_EQ(ReadAll(h.f), std::string("seen-name [] ") + cwd + "\n");
    EXPECT_EQ(dv_si_command_close(&h, nullptr), 0);
}

TEST_F(CommandFiles, ProgramAndDirectoryFailures)
{
    // A directory that cannot be entered ends the child as a failed exec.
    const std::string missing = dir_ + "/missing";
    const char *argv[] = {"seen-name", "-c", "exit 0", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "sXd", kUser, &h, "/bin/sh", missing.c_str()), 0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, ENOENT);

    // The program is the "X" one, not argv[0]: a missing one fails so.
    const char *named[] = {"/bin/true", nullptr};
    ASSERT_EQ(dv_si_command_openv(named, "sX", kUser, &h, missing.c_str()), 0);
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, ENOENT);

    for (const char *opts : {"rXX", "rdd"}) {
        EXPECT_EQ(dv_si_command_openv(named, opts, kUser, &h, "/bin/true", "/bin/true"), EINVAL) << opts;
        EXPECT_EQ(h.magic, SI_PIPE_MAGIC_CLOSED) << opts;
    }
    const char *none = nullptr;
    EXPECT_EQ(dv_si_command_openv(named, "rX", kUser, &h, none), EINVAL);
    EXPECT_EQ(dv_si_command_openv(named, "rd", kUser, &h, none), EINVAL);
    EXPECT_EQ(dv_si_command_openv(named, "rXd", kUser, &h, "/bin/true", none), EINVAL);
    EXPECT_EQ(h.magic, SI_PIPE_MAGIC_CLOSED);
    EXPECT_EQ(h.pid, 0);
}

TEST(CommandStatus, SignalsDecoded)
{
    struct Case {
        const char *script;
        dv_err_t st;
    } cases[] = {
        {"ulimit -c 0; kill -SEGV $$", SGNL_ESIGSEGV},
        {"kill -TERM $$", SGNL_ESIGTERM},
        {"kill -KILL $$", SGNL_ESIGKILL},
        {"kill -HUP $$", SGNL_ESIGHUP},
        {"kill -USR2 $$", SGNL_ESIGUSR2},
        {"kill -VTALRM $$", SGNL_EOTHER_SIG},
        {"exit 0", 0},
        {"exit 255", 255},
    };
    for (const Case &c : cases) {
        const char *argv[] = {"/bin/sh", "-c", c.script, nullptr};
        si_pipe_t h;
        ASSERT_EQ(dv_si_command_openv(argv, "s", kUser, &h), 0) << c.script;
        EXPECT_EQ(WaitStatus(&h), c.st) << c.script;
        dv_err_t st = -1;
        EXPECT_EQ(dv_si_command_close(&h, &st), 0);
        EXPECT_EQ(st, c.st) << c.script;
    }
}

TEST(CommandStatus, SignalTable)
{
    struct Case {
        int sig;
        dv_err_t err;
    } cases[] = {
        {0, SGNL_ESIG0},          {SIGHUP, SGNL_ESIGHUP},   {SIGINT, SGNL_ESIGINT},
        {SIGQUIT, SGNL_ESIGQUIT}, {SIGILL, SGNL_ESIGILL},   {SIGTRAP, SGNL_ESIGTRAP},
        {SIGABRT, SGNL_ESIGABRT}, {SIGBUS, SGNL_ESIGBUS},   {SIGFPE, SGNL_ESIGFPE},
        {SIGKILL, SGNL_ESIGKILL}, {SIGUSR1, SGNL_ESIGUSR1}, {SIGSEGV, SGNL_ESIGSEGV},
        {SIGUSR2, SGNL_ESIGUSR2}, {SIGPIPE, SGNL_ESIGPIPE}, {SIGALRM, SGNL_ESIGALRM},
        {SIGTERM, SGNL_ESIGTERM}, {SIGXCPU, SGNL_ESIGXCPU}, {SIGXFSZ, SGNL_ESIGXFSZ},
        {SIGSYS, SGNL_ESIGSYS},   {SIGCHLD, SGNL_EOTHER_SIG}, {SIGSTKFLT, SGNL_EOTHER_SIG},
        {SIGRTMIN, SGNL_EOTHER_SIG}, {64, SGNL_EOTHER_SIG},
    };
    for (const Case &c : cases)
        EXPECT_EQ(si_command_signal_error(c.sig), c.err) << "signal " << c.sig;
    // Linux numbering, as the SGNL table lists it.
    EXPECT_EQ(si_command_signal_error(7), SGNL_ESIGBUS);
    EXPECT_EQ(si_command_signal_error(10), SGNL_ESIGUSR1);
    EXPECT_EQ(si_command_signal_error(31), SGNL_ESIGSYS);
}

TEST(CommandStatus, BusyWhileRunningThenExitCode)
{
    const char *argv[] = {"/bin/sh", "-c", "read x; exit 7", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "w", kUser, &h), 0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_status(&h, &st), EBUSY);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(dv_si_command_status(&h, nullptr), EINVAL);
    EXPECT_EQ(dv_si_command_status(nullptr, &st), EINVAL);
    fputs("go\n", h.f);
    fflush(h.f);
    EXPECT_EQ(WaitStatus(&h), 7);
    // Known once: later questions and the close give the same answer.
    EXPECT_EQ(dv_si_command_status(&h, &st), 0);
    EXPECT_EQ(st, 7);
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 7);
    EXPECT_EQ(dv_si_command_status(&h, &st), EINVAL);
}

// A child that ignores SIGTERM (and says so once it does).
dv_err_t StartStubborn(si_pipe_t *h)
{
    const char *argv[] = {"/bin/sh", "-c",
                          "trap '' TERM; echo ready; while :; do sleep 1; done", nullptr};
    dv_err_t err = dv_si_command_openv(argv, "r", kUser, h);
    if (err == 0) {
        EXPECT_EQ(ReadLine(h->f), "ready\n");
    }
    return err;
}

TEST(CommandKill, GraceThenSigkill)
{
    si_pipe_t h;
    ASSERT_EQ(StartStubborn(&h), 0);
    auto t0 = Clock::now();
    EXPECT_EQ(dv_si_command_kill(&h, 3), 0);
    double took = SecondsSince(t0);
    EXPECT_GE(took, 2.5);
    EXPECT_LT(took, 8.0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, SGNL_ESIGKILL);
}

TEST(CommandKill, SoftOnlyLeavesSurvivor)
{
    si_pipe_t h;
    ASSERT_EQ(StartStubborn(&h), 0);
    auto t0 = Clock::now();
    EXPECT_EQ(dv_si_command_kill(&h, -2), MISC_ENOTKILLED);
    EXPECT_GE(SecondsSince(t0), 1.5);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_status(&h, &st), EBUSY);
    EXPECT_EQ(dv_si_command_stop_forceful(&h), 0);
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, SGNL_ESIGKILL);
}

TEST(CommandKill, ObedientChildEndsEarly)
{
    // The whole group gets SIGTERM, so the sleep the shell became ends too.
    const char *argv[] = {"/bin/sh", "-c", "echo ready; exec sleep 30", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "r", kUser, &h), 0);
    ASSERT_EQ(ReadLine(h.f), "ready\n");
    auto t0 = Clock::now();
    EXPECT_EQ(dv_si_command_kill(&h, 10), 0);
    EXPECT_LT(SecondsSince(t0), 5.0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    // Collected after SIGTERM: no SIGKILL followed.
    EXPECT_EQ(st, SGNL_ESIGTERM);
}

TEST(CommandKill, GracefulStop)
{
    si_pipe_t h;
    ASSERT_EQ(StartStubborn(&h), 0);
    EXPECT_EQ(dv_si_command_stop_graceful(&h), 0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_status(&h, &st), EBUSY);
    EXPECT_EQ(dv_si_command_kill(&h, 0), 0);
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, SGNL_ESIGKILL);
}

TEST(CommandKill, EndedChildIsLeftAlone)
{
    // Ended but not yet collected: kill collects it and sends nothing.
    const char *argv[] = {"/bin/sh", "-c", "exit 5", nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "r", kUser, &h), 0);
    EXPECT_EQ(ReadAll(h.f), "");
    siginfo_t info;
    memset(&info, 0, sizeof info);
    ASSERT_EQ(waitid(P_PID, h.pid, &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(dv_si_command_kill(&h, 0), 0);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_status(&h, &st), 0);
    EXPECT_EQ(st, 5);

    // Already collected: every stop is a no-op.
    EXPECT_EQ(dv_si_command_kill(&h, 3), 0);
    EXPECT_EQ(dv_si_command_kill(&h, -3), 0);
    EXPECT_EQ(dv_si_command_stop_graceful(&h), 0);
    EXPECT_EQ(dv_si_command_stop_forceful(&h), 0);
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 5);

    EXPECT_EQ(dv_si_command_kill(&h, 1), EINVAL);
    EXPECT_EQ(dv_si_command_kill(nullptr, 1), EINVAL);
    EXPECT_EQ(dv_si_command_stop_graceful(&h), EINVAL);
    EXPECT_EQ(dv_si_command_stop_forceful(nullptr), EINVAL);
}

std::set<std::string> ChildDescriptors(const char *opts)
{
    const char *argv[] = {"/bin/sh", "-c", "ls /proc/$$/fd", nullptr};
    si_pipe_t h;
    EXPECT_EQ(dv_si_command_openv(argv, opts, kUser, &h), 0);
    std::istringstream in(ReadAll(h.f));
    dv_si_command_close(&h, nullptr);
    std::set<std::string> fds;
    std::string fd;
    while (in >> fd)
        fds.insert(fd);
    return fds;
}

TEST(CommandDescriptors, ClosedUnlessKept)
{
    int leak = open("/dev/null", O_RDONLY);  // inheritable on purpose
    ASSERT_GE(leak, 3);
    std::set<std::string> std3 = {"0", "1", "2"};
    EXPECT_EQ(ChildDescriptors("r"), std3);
    std::set<std::string> kept = ChildDescriptors("rn");
    EXPECT_EQ(kept.count(std::to_string(leak)), 1u);
    close(leak);
}

size_t OpenDescriptorCount()
{
    size_t n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr)
            ++n;
        closedir(d);
    }
    return n;
}

TEST(CommandDescriptors, NothingLeftOpenInParent)
{
    // "" has no mode letter: no pipe at all, but still a group of its own.
    for (const char *opts : {"", "n", "r", "w", "b", "s", "bC", "rn"}) {
        size_t before = OpenDescriptorCount();
        const char *argv[] = {"/bin/true", nullptr};
        si_pipe_t h;
        ASSERT_EQ(dv_si_command_openv(argv, opts, kUser, &h), 0) << opts;
        if (strchr("rwb", opts[0]) == nullptr || opts[0] == '\0') {
            EXPECT_EQ(h.f, nullptr) << opts;
        }
        dv_err_t st = -1;
        EXPECT_EQ(dv_si_command_close(&h, &st), 0);
        EXPECT_EQ(st, 0) << opts;
        EXPECT_EQ(OpenDescriptorCount(), before) << opts;
    }
}

TEST(CommandDescriptors, ParentEndsCloseOnExec)
{
    struct Case {
        const char *opts;
        bool cloexec;
    } cases[] = {{"b", true}, {"bc", true}, {"bC", false}, {"Cb", false}, {"Cwc", true}};
    for (const Case &c : cases) {
        const char *argv[] = {"/bin/cat", nullptr};
        si_pipe_t h;
        ASSERT_EQ(dv_si_command_openv(argv, c.opts, kUser, &h), 0) << c.opts;
        for (FILE *f : {h.f, h.fout}) {
            if (f == nullptr)
                continue;
            int flags = fcntl(fileno(f), F_GETFD);
            EXPECT_EQ((flags & FD_CLOEXEC) != 0, c.cloexec) << c.opts;
        }
        EXPECT_EQ(dv_si_command_close(&h, nullptr), 0);
    }
}

// The value of a mask line such as "SigBlk:" of the child's /proc status.
unsigned long long ChildStatusMask(const char *field)
{
    std::string script = std::string("grep '^") + field + "' /proc/self/status";
    const char *argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    si_pipe_t h;
    EXPECT_EQ(dv_si_command_openv(argv, "r", kUser, &h), 0);
    std::string line = ReadAll(h.f);
    dv_si_command_close(&h, nullptr);
    size_t tab = line.find_first_of(" \t");
    EXPECT_NE(tab, std::string::npos) << line;
    return strtoull(line.c_str() + tab, nullptr, 16);
}

TEST(CommandSignals, ChildStartsWithDefaults)
{
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &old), 0);
    struct sigaction ign, oldpipe;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ign, &oldpipe), 0);

    EXPECT_EQ(ChildStatusMask("SigBlk"), 0ull);
    EXPECT_EQ(ChildStatusMask("SigIgn") & (1ull << (SIGPIPE - 1)), 0ull);

    sigaction(SIGPIPE, &oldpipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace
