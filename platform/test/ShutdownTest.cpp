// Server shutdown, running commands, replacing the process, shell quoting.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QumoFreshProcess.h"
#include "dv_si_command.h"
#include "dv_si_shutdown.h"
#include "si_test_signal_child.h"

namespace {

std::string BuildDir()
{
    const char *d = getenv("QUMO_BUILD_DIR");
    return d != nullptr ? d : ".";
}

std::string ReadAll(FILE *f)
{
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

std::string FileText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ShutdownProcess : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qumo_shutdown_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        record_ = dir_ + "/record.txt";
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)system(cmd.c_str());
    }

    struct Result {
        dv_err_t status = -1;
        std::string output;  // standard output and error of the process
    };

    // Runs the helper with args, in this process's environment plus the
    // extra entries; its shutdown closures write to record_.
    Result RunHelper(const std::vector<std::string> &args, const std::vector<std::string> &extra)
    {
        std::vector<std::string> env_text;
        for (char **e = environ; *e != nullptr; ++e) {
            if (strncmp(*e, "QUMO_TEST_SHUTDOWN_", 19) != 0)
                env_text.push_back(*e);
        }
        env_text.push_back("QUMO_TEST_SHUTDOWN_FILE=" + record_);
        env_text.insert(env_text.end(), extra.begin(), extra.end());
        std::vector<const char *> env;
        for (const std::string &s : env_text)
            env.push_back(s.c_str());
        env.push_back(nullptr);

        std::string prog = BuildDir() + "/bin/platform_shutdown_helper";
        std::vector<const char *> argv = {prog.c_str()};
        for (const std::string &a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        Result r;
        si_pipe_t h;
        dv_err_t err = dv_si_command_openv(argv.data(), "re", dv_si_current_user_extern, &h,
                                           env.data());
        EXPECT_EQ(err, 0);
        if (err != 0)
            return r;
        r.output = ReadAll(h.f);
        EXPECT_EQ(dv_si_command_close(&h, &r.status), 0);
        return r;
    }

    // The helper calls dv_si_server_shutdown(code).
    Result RunShutdown(int code, const std::vector<std::string> &extra)
    {
        return RunHelper({std::to_string(code)}, extra);
    }

    std::string dir_;
    std::string record_;
};

// The helper registers "first", then "second": the registry runs them newest
// first, each on a thread of its own.
const char kBothClosuresRan[] =
    "second on Registry shutdown thread 0/2\n"
    "first on Registry shutdown thread 1/2\n";

TEST_F(ShutdownProcess, ModuleRunsRegistryAndEndsProcessWithCode)
{
    for (int code : {3, 0, 4, 7, 77}) {
        remove(record_.c_str());
        Result r = RunShutdown(code, {});
        EXPECT_EQ(r.status, code) << r.output;
        EXPECT_EQ(FileText(record_), kBothClosuresRan) << "code " << code;
        EXPECT_EQ(r.output.find("Server shutdown module"), std::string::npos) << r.output;
    }
}

// The end's bound covers the shutdown tasks and the exit: a closure that
// outlasts it is left running, the closures after it are not run, and the
// process ends at the bound with its code, running no exit handler beside
// the one left; within the bound the end is the usual one.
TEST_F(ShutdownProcess, TheBoundOfTheEndLeavesWhatOutlastsIt)
{
    const struct Case {
        const char *name;
        const char *hang;  // the closure that never returns, or none
        const char *record;
        std::vector<const char *> said;
    } cases[] = {
        {"within the bound", nullptr,
         "second on Registry shutdown thread 0/2\nfirst on Registry shutdown thread 1/2\nat exit\n", {}},
        {"a closure past it", "second", "second on Registry shutdown thread 0/2\n",
         {"Left as the process ends: Registry shutdown thread 0/2 exceeded its time limit",
          "Left as the process ends: Registry shutdown thread 1/2 was not run: the stop's time-out "
          "had passed",
          "Work was left running; ending without exit handlers"}},
    };
    for (const Case &c : cases) {
        remove(record_.c_str());
        std::vector<std::string> env = {"QUMO_TEST_SHUTDOWN_BOUND=1", "QUMO_TEST_SHUTDOWN_AT_EXIT=1"};
        if (c.hang != nullptr)
            env.push_back(std::string("QUMO_TEST_SHUTDOWN_HANG=") + c.hang);
        const auto start = std::chrono::steady_clock::now();
        Result r = RunShutdown(4, env);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 4) << c.name << "\n" << r.output;
        EXPECT_EQ(FileText(record_), c.record) << c.name;
        for (const char *line : c.said)
            EXPECT_NE(r.output.find(line), std::string::npos) << c.name << ": " << line << "\n" << r.output;
        EXPECT_LT(took, std::chrono::seconds(10)) << c.name;
    }
}

// Once the process has begun to exit, a SIGTERM starts no shutdown beside
// the exit: the exit's code stands, and the registry runs once, from exit.
TEST_F(ShutdownProcess, TermDuringAnExitStartsNoShutdown)
{
    Result r = RunHelper({"--exit", "6"}, {});
    EXPECT_EQ(r.status, 6) << r.output;
    EXPECT_EQ(FileText(record_), kBothClosuresRan);
    EXPECT_NE(r.output.find("SIGTERM received at "), std::string::npos) << r.output;
}

TEST_F(ShutdownProcess, ModuleEntryReadsLeadingDigitsOfItsArgument)
{
    struct Case {
        const char *arg;
        int status;
    } cases[] = {
        {"7", 7}, {"abc", 0}, {"", 0}, {"12xyz", 12}, {"+5", 5}, {"-1", 255},
    };
    for (const Case &c : cases) {
        remove(record_.c_str());
        Result r = RunHelper({"--entry", c.arg}, {});
        EXPECT_EQ(r.status, c.status) << "argument '" << c.arg << "'\n" << r.output;
        EXPECT_EQ(FileText(record_), kBothClosuresRan) << "argument '" << c.arg << "'";
    }
}

// Without the module's help the process still ends with the code; the
// process-wide registry then runs when it is destroyed at exit.
TEST_F(ShutdownProcess, ModuleThatReturnsStillEndsWithCode)
{
    // A "shutdown.po" whose si_main returns, found first on the search path.
    std::string copy = "cp '" + BuildDir() + "/lib/dvtestprog.po' '" + dir_ + "/shutdown.po'";
    ASSERT_EQ(system(copy.c_str()), 0);
    Result r = RunShutdown(3, {"LD_LIBRARY_PATH=" + dir_});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.output.find("Server shutdown module did not terminate process"),
              std::string::npos) << r.output;
    EXPECT_EQ(FileText(record_), kBothClosuresRan);
}

TEST_F(ShutdownProcess, ExitThatHangsStillEndsWithCode)
{
    const auto start = std::chrono::steady_clock::now();
    Result r = RunShutdown(4, {"QUMO_TEST_SHUTDOWN_BLOCK_EXIT=1"});
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_EQ(FileText(record_), kBothClosuresRan);
    EXPECT_NE(r.output.find("Process exit did not finish within 10 seconds; ending now"),
              std::string::npos) << r.output;
    EXPECT_GE(seconds, 9);
    EXPECT_LT(seconds, 60);
}

TEST_F(ShutdownProcess, MissingModuleStillEndsWithCode)
{
    // A "shutdown.po" without si_main found first on the search path.
    std::string copy = "cp '" + BuildDir() + "/lib/dvtestnomain.po' '" + dir_ + "/shutdown.po'";
    ASSERT_EQ(system(copy.c_str()), 0);
    Result r = RunShutdown(5, {"LD_LIBRARY_PATH=" + dir_});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.output.find("Server shutdown module not found"), std::string::npos) << r.output;
    EXPECT_EQ(FileText(record_), kBothClosuresRan);
}

// Words exit() destroys, which the case below reads while it runs.
const std::vector<std::string> kWords = {"longer than a string's own small buffer", "and another",
                                         "one more of them"};

// A test program sent SIGTERM while a case runs ends as the server does:
// the case runs to its end and no other begins, nothing is destroyed under
// it, and the program ends with the shutdown's status.
TEST(TestProgramEnd, SigtermDuringACaseEndsTheProgramAfterItWithTheShutdownsStatus)
{
    const qumo_test::FreshCall fresh = qumo_test::nextFreshCall();
    if (fresh.here) {
        const char *go = getenv("QUMO_TEST_GO_FILE");
        printf("case running\n");
        fflush(stdout);
        volatile size_t letters = 0;
        while (go != nullptr && access(go, F_OK) != 0) {
            for (const std::string &w : kWords)
                letters = letters + w.size();
        }
        printf("case done\n");
        fflush(stdout);
        return;
    }
    sigtest::TempDir dir;
    std::vector<std::string> env = fresh.command.env;
    env.push_back("QUMO_TEST_GO_FILE=" + (dir / "go"));
    sigtest::Child c(fresh.command.args, env);
    ASSERT_TRUE(c.wait_out("case running\n")) << c.err();
    ASSERT_TRUE(c.signal(SIGTERM));
    ASSERT_TRUE(c.wait_err("SIGTERM received at ")) << c.out() << c.err();
    ASSERT_TRUE(sigtest::write_file(dir / "go", ""));
    const int st = c.finish();
    EXPECT_TRUE(sigtest::exited_with(st, 4)) << sigtest::describe(st) << "\n" << c.out() << c.err();
    EXPECT_NE(c.out().find("case done\n"), std::string::npos) << c.out();
}

TEST(CommandSystem, DrainsOutputAndReturnsStatus)
{
    // About 100 KB: more than a pipe holds, so without draining the command
    // would block, and the close would end it with SIGPIPE.
    const char *cmd =
        "sh -c 'i=0; while [ $i -lt 2000 ]; do "
        "echo 0123456789012345678901234567890123456789012345678; i=$((i+1)); done; exit 3'";
    int status = -1;
    EXPECT_EQ(dv_si_command_system(cmd, &status, 0), 0);
    EXPECT_EQ(status, 3);
}

TEST(CommandSystem, ModesAndEnvironment)
{
    const char *env[] = {"CODE=9", nullptr};
    struct Case {
        const char *cmd;
        si_uint32_t options;
        int status;
    } cases[] = {
        {"sh -c 'exit 6'", 1, 6},                 // "rp"
        {"sh -c 'exit 2'", 3, 2},                 // "sp"
        {"sh -c 'read x; exit 8'", 2, 8},         // "wp": input ends at close
        {"/bin/sh -c 'exit $CODE'", 5, 9},        // "re"
        {"/bin/sh -c 'echo x; exit $CODE'", 4, 9},  // "be", drained
        {"qumo_no_such_program_zz", 0, ENOENT},
    };
    for (const Case &c : cases) {
        int status = -1;
        dv_err_t err = (c.options & DV_SI_CMDSYS_ENV) != 0
            ? dv_si_command_system(c.cmd, &status, c.options, env)
            : dv_si_command_system(c.cmd, &status, c.options);
        EXPECT_EQ(err, 0) << c.cmd;
        EXPECT_EQ(status, c.status) << c.cmd;
    }
}

TEST(CommandSystem, Errors)
{
    int status = -1;
    EXPECT_EQ(dv_si_command_system(nullptr, &status, 0), EINVAL);
    EXPECT_EQ(dv_si_command_system("true", nullptr, 0), EINVAL);
    EXPECT_EQ(dv_si_command_system("sh -c 'exit 1", &status, 0), EINVAL);
    EXPECT_EQ(status, -1);
}

TEST(CommandExecv, FailuresReturnErrno)
{
    EXPECT_EQ(dv_si_command_execv(nullptr), EINVAL);
    const char *none[] = {nullptr};
    EXPECT_EQ(dv_si_command_execv(none), EINVAL);
    const char *missing[] = {"/nonexistent/qumo_prog", nullptr};
    EXPECT_EQ(dv_si_command_execv(missing), ENOENT);
}

TEST(CommandExecv, ReplacesTheProcess)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char *argv[] = {"/bin/sh", "-c", "exit 7", nullptr};
        dv_si_command_execv(argv);
        _exit(100);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 7);
}

struct QuoteCase {
    const char *arg;
    const char *quoted;
};

const QuoteCase kQuoteCases[] = {
    {"abc", "'abc'"},
    {"it's", "'it'\\''s'"},
    {"'x", "\\''x'"},
    {"x'", "'x'\\'"},
    {"", "''"},
    {"'", "\\'"},
    {"''", "\\'\\'"},
    {"a''b", "'a'\\'\\''b'"},
    {"'a'", "\\''a'\\'"},
    {"a b\t$HOME \"q\" \\n", "'a b\t$HOME \"q\" \\n'"},
};

TEST(ShellQuote, BsdRule)
{
    for (const QuoteCase &c : kQuoteCases) {
        char buf[64];
        size_t len = shquote(c.arg, buf, sizeof buf);
        EXPECT_EQ(len, strlen(c.quoted)) << c.arg;
        EXPECT_STREQ(buf, c.quoted) << c.arg;
        EXPECT_EQ(shquote(c.arg, nullptr, 0), len) << c.arg;

        char *heap = nullptr;
        ASSERT_EQ(dv_si_shquote(&heap, c.arg), 0);
        EXPECT_STREQ(heap, c.quoted) << c.arg;
        free(heap);
    }
}

TEST(ShellQuote, CutToBuffer)
{
    char buf[8];
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(shquote("abc", buf, 3), 5u);
    EXPECT_EQ(std::string(buf, 3), std::string("'a\0", 3));
    EXPECT_EQ(buf[3], 'z');

    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(shquote("abc", buf, 0), 5u);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(shquote("abc", buf, 1), 5u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(shquote("abc", buf, 6), 5u);
    EXPECT_STREQ(buf, "'abc'");
    // The cut falls inside an escaped quote.
    EXPECT_EQ(shquote("x'", buf, 4), 5u);
    EXPECT_STREQ(buf, "'x'");
}

TEST(ShellQuote, Vectors)
{
    const char *args[] = {"a b", "it's"};
    char buf[64];
    EXPECT_EQ(shquotev(2, args, buf, sizeof buf), strlen("'a b' 'it'\\''s'"));
    EXPECT_STREQ(buf, "'a b' 'it'\\''s'");
    char *heap = nullptr;
    ASSERT_EQ(dv_si_shquotev(&heap, 2, args), 0);
    EXPECT_STREQ(heap, "'a b' 'it'\\''s'");
    free(heap);

    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(shquotev(0, args, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(dv_si_shquotev(&heap, 0, nullptr), 0);
    EXPECT_STREQ(heap, "");
    free(heap);

    // Cut across the joining blank.
    EXPECT_EQ(shquotev(2, args, buf, 7), 15u);
    EXPECT_STREQ(buf, "'a b' ");

    EXPECT_EQ(dv_si_shquote(nullptr, "x"), EFAULT);
    EXPECT_EQ(dv_si_shquotev(nullptr, 1, args), EFAULT);
}

TEST(ShellQuote, ReadsBackInAShell)
{
    std::vector<const char *> args;
    for (const QuoteCase &c : kQuoteCases)
        args.push_back(c.arg);
    args.push_back("\n'\"\\ $(echo no) `x` *");
    char *quoted = nullptr;
    ASSERT_EQ(dv_si_shquotev(&quoted, static_cast<int>(args.size()), args.data()), 0);
    std::string script = std::string("printf '%s|' ") + quoted;
    free(quoted);

    const char *argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    si_pipe_t h;
    ASSERT_EQ(dv_si_command_openv(argv, "r", dv_si_current_user_extern, &h), 0);
    std::string out = ReadAll(h.f);
    dv_err_t st = -1;
    EXPECT_EQ(dv_si_command_close(&h, &st), 0);
    EXPECT_EQ(st, 0);
    std::string expected;
    for (const char *a : args)
        expected += std::string(a) + "|";
    EXPECT_EQ(out, expected);
}

}  // namespace
