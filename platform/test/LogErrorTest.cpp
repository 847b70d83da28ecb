// The stack-trace tool's protocol, driven directly: start-up errors that wait
// for the first command, the programs it runs and with which arguments, its
// answers and its exit statuses.
#include <gtest/gtest.h>

#include "si_test_signal_child.h"

using namespace sigtest;

namespace {

const char kEnd[] = "endstacktrace\n";

// Records how it was called, on the trace descriptor (its output).
const char kRecordingGdb[] = "#!/bin/sh\necho \"gdb=$0 args=$*\"\n";

std::string tool()
{
    return build_dir() + "/bin/dv_logerror";
}

class LogErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(build_dir().empty()) << "QUMO_BUILD_DIR not set";
        ASSERT_FALSE(home.path().empty());
        mkdir((home / "bin").c_str(), 0755);
        ASSERT_TRUE(write_file(home / "bin/stacktrace.gdb", "thread apply all bt\n"));
        trace_path = home / "trace.out";
        trace_fd = open(trace_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(trace_fd, 0);
    }
    void TearDown() override
    {
        if (trace_fd >= 0)
            close(trace_fd);
    }

    std::vector<std::string> env(std::map<std::string, std::string> extra = {})
    {
        if (extra.count("DV_HOME") == 0)
            extra["DV_HOME"] = home.path();
        return child_env(extra);
    }
    std::vector<std::string> args() { return {tool(), std::to_string(trace_fd)}; }

    TempDir home;
    std::string trace_path;
    int trace_fd = -1;
};

TEST_F(LogErrorTest, HelpIsRefusedWithStatusTwo)
{
    for (const char *opt : {"-h", "--help"}) {
        Child c({tool(), opt}, child_env());
        ASSERT_TRUE(c.started());
        int st = c.finish();
        EXPECT_TRUE(exited_with(st, 2)) << opt << ": " << describe(st);
        EXPECT_EQ(c.out(), "This program is not intended for interactive use.\n") << opt;
    }
}

// Each problem stays silent until the first command, is then reported as the
// only line, and ends the tool with status 2 and no end marker.
TEST_F(LogErrorTest, StartUpProblemsAreReportedAtTheFirstCommand)
{
    TempDir other;
    ASSERT_TRUE(write_file(home / "bin/gdb", kRecordingGdb, 0755));
    mkdir((other / "bin").c_str(), 0755);
    ASSERT_TRUE(write_file(other / "bin/gdb", kRecordingGdb, 0644));
    std::string big(4200, 'h');
    std::string fd = std::to_string(trace_fd);

    struct Case {
        const char *name;
        std::vector<std::string> argv;
        std::map<std::string, std::string> env;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no argument", {tool()}, {}, "expected stderr file descriptor as argument"},
        {"trailing characters", {tool(), "7x"}, {}, "arg=7x expected a file descriptor value"},
        {"empty argument", {tool(), ""}, {}, "arg= expected a file descriptor value"},
        {"argument checked first", {tool(), "x"}, {{"DV_HOME", ""}},
         "arg=x expected a file descriptor value"},
        {"DV_HOME empty", {tool(), fd}, {{"DV_HOME", ""}},
         "DV_HOME not set; must be called from DORVIK"},
        {"gdb missing", {tool(), fd}, {{"DV_HOME", other / "nothing"}},
         "unable to locate /gdb"},
        {"gdb not executable", {tool(), fd}, {{"DV_HOME", other.path()}},
         "unable to locate /gdb"},
        {"DV_HOME too large", {tool(), fd}, {{"DV_HOME", big}}, "DV_HOME too large " + big},
    };
    for (const Case &k : cases) {
        Child c(k.argv, env(k.env));
        ASSERT_TRUE(c.started()) << k.name;
        ASSERT_TRUE(c.send("hello\n")) << k.name;
        c.close_input();
        int st = c.finish();
        EXPECT_TRUE(exited_with(st, 2)) << k.name << ": " << describe(st);
        EXPECT_EQ(c.out(), "dv_logerror: " + k.message + "\n") << k.name;
    }

    // DV_HOME unset altogether (child_env leaves out every DV_ variable).
    Child c(args(), child_env());
    ASSERT_TRUE(c.send("stacktrace 1\n"));
    c.close_input();
    int st = c.finish();
    EXPECT_TRUE(exited_with(st, 2)) << describe(st);
    EXPECT_EQ(c.out(), "dv_logerror: DV_HOME not set; must be called from DORVIK\n");

    // The command file is looked for only after gdb was found.
    ASSERT_EQ(unlink((home / "bin/stacktrace.gdb").c_str()), 0);
    Child s(args(), env());
    ASSERT_TRUE(s.send("stacktrace 1\n"));
    s.close_input();
    st = s.finish();
    EXPECT_TRUE(exited_with(st, 2)) << describe(st);
    EXPECT_EQ(s.out(), "dv_logerror: unable to locate stacktrace.gdb\n");
}

TEST_F(LogErrorTest, EndOfInputEndsWithStatusOne)
{
    Child c(args(), env());
    c.close_input();
    int st = c.finish();
    EXPECT_TRUE(exited_with(st, 1)) << describe(st);
    EXPECT_EQ(c.out(), "");

    // Also with a start-up problem pending: nothing is said without a command.
    Child d({tool(), "7x"}, env());
    d.close_input();
    st = d.finish();
    EXPECT_TRUE(exited_with(st, 1)) << describe(st);
    EXPECT_EQ(d.out(), "");
}

TEST_F(LogErrorTest, UnknownCommandIsAnsweredWithTheLineAndTheMarker)
{
    ASSERT_TRUE(write_file(home / "bin/gdb", kRecordingGdb, 0755));
    Child c(args(), env());
    ASSERT_TRUE(c.send("hello\n"));
    ASSERT_TRUE(c.wait_out(kEnd));
    EXPECT_EQ(c.out(), std::string("dv_logerror: Unknown command received\n"
                                   "             hello\n\n") + kEnd);

    // A line longer than the input buffer is taken in two pieces, each
    // answered; the detail shows at most 200 characters.
    ASSERT_TRUE(c.send(std::string(5000, 'x') + "\n"));
    c.close_input();
    int st = c.finish();
    EXPECT_TRUE(exited_with(st, 1)) << describe(st);
    std::string second = c.out().substr(c.out().find(kEnd) + strlen(kEnd));
    EXPECT_EQ(count(second, kEnd), 2u) << second;
    EXPECT_NE(second.find("             " + std::string(200, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(second.find(std::string(201, 'x')), std::string::npos);
    EXPECT_EQ(read_file(trace_path), "");
}

TEST_F(LogErrorTest, StacktraceRunsGdbOnTheProcessIntoTheTraceDescriptor)
{
    ASSERT_TRUE(write_file(home / "bin/gdb", kRecordingGdb, 0755));
    Child c(args(), env());
    ASSERT_TRUE(c.send("stacktrace 123\n"));
    ASSERT_TRUE(c.wait_out(kEnd));
    EXPECT_EQ(c.out(), kEnd);
    EXPECT_EQ(read_file(trace_path), "gdb=" + (home / "bin/gdb") +
                                         " args=/proc/123/exe 123 -batch -n -x " +
                                         (home / "bin/stacktrace.gdb") + "\n");
    c.close_input();
    EXPECT_TRUE(exited_with(c.finish(), 1));
}

TEST_F(LogErrorTest, GdbIsLookedForInLocalFirstThenUnderDvDef)
{
    TempDir def;
    mkdir((home / "local").c_str(), 0755);
    mkdir((home / "local/bin").c_str(), 0755);
    mkdir((def / "bin").c_str(), 0755);
    ASSERT_TRUE(write_file(def / "bin/gdb", "#!/bin/sh\necho def\n", 0755));
    ASSERT_TRUE(write_file(def / "bin/stacktrace.gdb", "bt\n"));

    struct Case {
        const char *name;
        std::vector<std::string> gdbs; // written in this order, each echoing its place
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"home local wins", {"local/bin/gdb", "bin/gdb"}, "local/bin/gdb"},
        {"home bin", {"bin/gdb"}, "bin/gdb"},
        {"DV_DEF last", {}, "def"},
    };
    for (const Case &k : cases) {
        unlink((home / "local/bin/gdb").c_str());
        unlink((home / "bin/gdb").c_str());
        for (const std::string &g : k.gdbs)
            ASSERT_TRUE(write_file(home / g, "#!/bin/sh\necho " + g + "\n", 0755));
        ASSERT_EQ(ftruncate(trace_fd, 0), 0);
        ASSERT_EQ(lseek(trace_fd, 0, SEEK_SET), 0);

        Child c(args(), env({{"DV_DEF", def.path()}}));
        ASSERT_TRUE(c.send("stacktrace 1\n")) << k.name;
        c.close_input();
        int st = c.finish();
        EXPECT_TRUE(exited_with(st, 1)) << k.name << ": " << describe(st);
        EXPECT_EQ(c.out(), kEnd) << k.name;
        EXPECT_EQ(read_file(trace_path), k.expect + "\n") << k.name;
    }

    // DV_DEF's local tree is tried as "<DV_DEF>/local//bin".
    mkdir((def / "local").c_str(), 0755);
    ASSERT_EQ(symlink((def / "bin").c_str(), (def / "local/bin").c_str()), 0);
    ASSERT_TRUE(write_file(def / "bin/gdb", "#!/bin/sh\necho \"$0\"\n", 0755));
    ASSERT_EQ(ftruncate(trace_fd, 0), 0);
    ASSERT_EQ(lseek(trace_fd, 0, SEEK_SET), 0);
    Child c(args(), env({{"DV_DEF", def.path()}}));
    ASSERT_TRUE(c.send("stacktrace 1\n"));
    c.close_input();
    c.finish();
    EXPECT_EQ(read_file(trace_path), def.path() + "/local//bin/gdb\n");
}

TEST_F(LogErrorTest, JavastacktraceRunsJstackOfTheGivenJdk)
{
    ASSERT_TRUE(write_file(home / "bin/gdb", kRecordingGdb, 0755));
    TempDir jdk;
    mkdir((jdk / "bin").c_str(), 0755);
    ASSERT_TRUE(write_file(jdk / "bin/jstack", "#!/bin/sh\necho \"$0 $*\"\n", 0755));

    Child c(args(), env());
    ASSERT_TRUE(c.send("javastacktrace " + jdk.path() + " 77\n"));
    ASSERT_TRUE(c.wait_out(kEnd));
    EXPECT_EQ(c.out(), kEnd);
    EXPECT_EQ(read_file(trace_path), jdk / "bin/jstack" + " -m 77\n");

    // A directory without jstack: message, the system's reason, marker.
    ASSERT_TRUE(c.send("javastacktrace " + home.path() + " 77\n"));
    c.close_input();
    EXPECT_TRUE(exited_with(c.finish(), 1));
    EXPECT_EQ(c.out(), std::string(kEnd) +
                           "dv_logerror: jstack not present or not executable\n"
                           "             No such file or directory\n" +
                           kEnd);
}

TEST_F(LogErrorTest, GdbThatVanishedOrCannotStartIsReported)
{
    ASSERT_TRUE(write_file(home / "bin/gdb", kRecordingGdb, 0755));
    Child c(args(), env());
    // An answer shows that start-up, which looks for gdb, is over.
    ASSERT_TRUE(c.send("hello\n"));
    ASSERT_TRUE(c.wait_out(kEnd));

    // Made unusable after start-up.
    ASSERT_EQ(chmod((home / "bin/gdb").c_str(), 0644), 0);
    ASSERT_TRUE(c.send("stacktrace 5\n"));
    ASSERT_TRUE(c.wait_until([&] { return count(c.out(), kEnd) == 2; }));
    EXPECT_EQ(c.out().substr(c.out().find(kEnd) + strlen(kEnd)),
              std::string("dv_logerror: /gdb not present or not executable\n"
                          "             Permission denied\n") +
                  kEnd);

    // Executable but not startable: the child reports on the tool's standard
    // error with its own marker; the tool still answers with the marker.
    ASSERT_TRUE(write_file(home / "bin/gdb", "#!/nonexistent/interpreter\n", 0755));
    ASSERT_TRUE(c.send("stacktrace 5\n"));
    c.close_input();
    EXPECT_TRUE(exited_with(c.finish(), 1));
    EXPECT_EQ(count(c.out(), kEnd), 3u) << c.out();
    EXPECT_EQ(c.err(), std::string("dv_logerror: Unable to execute /gdb\n"
                                   "             No such file or directory\n") +
                           kEnd);
    EXPECT_EQ(read_file(trace_path), "");
}

} // namespace
