// Stack-trace requests of a process built on the platform, through the real
// stack-trace tool: real gdb traces, the copy of the trace file, and what a
// request writes when the tool is missing, failing or gone.
#include <gtest/gtest.h>

#include "si_test_signal_child.h"

using namespace sigtest;

namespace {

const char kNoTrace[] = "Stack traceback unavailable, at probe_caller.cpp:4242\n";

std::string probe()
{
    return build_dir() + "/bin/platform_signal_probe";
}

std::string request(const Child &c, int n)
{
    return between(c.err(), "=== request " + std::to_string(n) + " ===\n",
                   "=== done " + std::to_string(n) + " ===\n");
}

// Starts the probe in serve mode and waits until it is ready.
bool start_serving(Child &c)
{
    return c.started() && c.wait_out("ready ");
}

bool run_request(Child &c, int n)
{
    return c.send("trace " + std::to_string(n) + "\n") &&
           c.wait_out("done " + std::to_string(n) + "\n", 120);
}

TEST(StackTraceTest, WithoutDvHomeEveryRequestSaysNoTraceback)
{
    Child c({probe(), "serve"}, child_env());
    ASSERT_TRUE(start_serving(c)) << c.err();
    ASSERT_TRUE(run_request(c, 1));
    ASSERT_TRUE(run_request(c, 2));
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));
    for (int n : {1, 2}) {
        std::string r = request(c, n);
        EXPECT_EQ(r.compare(0, 22, "Invoking dv_logerror e"), 0) << r;
        EXPECT_NE(r.find(kNoTrace), std::string::npos) << r;
        EXPECT_EQ(count(r, "\n"), 2u) << r;
    }
}

TEST(StackTraceTest, GdbTracesEveryThreadOfTheLiveProcess)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make("", true));
    if (access("/usr/bin/gdb", X_OK) != 0)
        GTEST_SKIP() << "gdb is not installed at /usr/bin/gdb";

    Child c({probe(), "serve"}, child_env({{"DV_HOME", tree.home()}}));
    ASSERT_TRUE(start_serving(c)) << c.err();
    ASSERT_TRUE(run_request(c, 1)) << c.err();
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));

    std::string r = request(c, 1);
    if (r.find("ptrace: Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "this machine refuses ptrace, gdb cannot attach:\n" << r;
    // The requesting thread, the parked thread and the signal-waiting thread.
    EXPECT_NE(r.find("dv_POSIXstacktrace"), std::string::npos) << r;
    EXPECT_NE(r.find("probe_parked_thread"), std::string::npos) << r;
    EXPECT_NE(r.find("AwaitSIG"), std::string::npos) << r;
    EXPECT_GE(count(r, "\nThread "), 3u) << r;
    EXPECT_EQ(r.find("Invoking dv_logerror"), std::string::npos) << r;
    EXPECT_EQ(r.find("endstacktrace"), std::string::npos) << r;
}

TEST(StackTraceTest, GdbTracesTheFaultingThreadFromTheHandler)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make("", true));
    if (access("/usr/bin/gdb", X_OK) != 0)
        GTEST_SKIP() << "gdb is not installed at /usr/bin/gdb";

    Child c({probe(), "segv"}, child_env({{"DV_HOME", tree.home()}}));
    int st = c.finish(120);
    EXPECT_TRUE(killed_by(st, SIGSEGV)) << describe(st) << "\n" << c.err();
    std::string r = c.err().substr(c.err().find("No machine context\n"));
    if (r.find("ptrace: Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "this machine refuses ptrace, gdb cannot attach:\n" << r;
    EXPECT_NE(r.find("fatalHandler"), std::string::npos) << r;
    EXPECT_NE(r.find("segv"), std::string::npos) << r;
    EXPECT_NE(r.find("AwaitSIG"), std::string::npos) << r;
}

// A fake gdb that writes one numbered line per run and shows the variables
// it was given.
const char kCountingGdb[] =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "n=$(cat \"$dir/runs\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$dir/runs\"\n"
    "echo \"fake trace run $n of $2\"\n"
    "env | grep '^DV_SHOW_FS' || true\n";

TEST(StackTraceTest, EachRequestCopiesOnlyItsOwnTrace)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make(kCountingGdb));
    Child c({probe(), "serve"}, child_env({{"DV_HOME", tree.home()},
                                          {"DV_SHOW_FS_MATCH", "1"},
                                          {"DV_SHOW_FS_CANDIDATES", "1"}}));
    ASSERT_TRUE(start_serving(c)) << c.err();
    std::string pid = std::to_string(c.pid());
    for (int n : {1, 2, 3})
        ASSERT_TRUE(run_request(c, n)) << c.err();
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));

    for (int n : {1, 2, 3}) {
        // The tool's environment lacks the file-search traces.
        EXPECT_EQ(request(c, n), "fake trace run " + std::to_string(n) + " of " + pid + "\n")
            << "request " << n;
    }
}

TEST(StackTraceTest, ConcurrentRequestsTakeTurns)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make(kCountingGdb));
    Child c({probe(), "serve"}, child_env({{"DV_HOME", tree.home()}}));
    ASSERT_TRUE(start_serving(c)) << c.err();
    std::string pid = std::to_string(c.pid());
    for (int n : {1, 2, 3}) {
        ASSERT_TRUE(c.send("pair " + std::to_string(n) + "\n"));
        ASSERT_TRUE(c.wait_out("done " + std::to_string(n) + "\n")) << c.err();
        int first = 2 * n - 1;
        EXPECT_EQ(request(c, n), "fake trace run " + std::to_string(first) + " of " + pid +
                                     "\nfake trace run " + std::to_string(first + 1) + " of " +
                                     pid + "\n")
            << "pair " << n;
    }
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));
}

TEST(StackTraceTest, ToolErrorsAreCopiedBeforeTheEmptyTrace)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make(kCountingGdb));
    Child c({probe(), "serve"}, child_env({{"DV_HOME", tree.home()}}));
    ASSERT_TRUE(start_serving(c)) << c.err();
    std::string pid = std::to_string(c.pid());
    // Once answered, the tool is past its start-up, which looks for gdb.
    ASSERT_TRUE(run_request(c, 1)) << c.err();
    EXPECT_EQ(request(c, 1), "fake trace run 1 of " + pid + "\n");

    ASSERT_EQ(chmod((tree.dir / "bin/gdb").c_str(), 0644), 0);
    ASSERT_TRUE(run_request(c, 2)) << c.err();
    EXPECT_EQ(request(c, 2), "dv_logerror: /gdb not present or not executable\n"
                             "             Permission denied\n");

    // A gdb that cannot start is answered twice (by the tool's child and by
    // the tool); later requests must still get their own answers.
    ASSERT_TRUE(write_file(tree.dir / "bin/gdb", "#!/nonexistent/interpreter\n", 0755));
    for (int n : {3, 4}) {
        ASSERT_TRUE(run_request(c, n)) << c.err();
        EXPECT_EQ(request(c, n), "dv_logerror: Unable to execute /gdb\n"
                                 "             No such file or directory\n")
            << "request " << n;
    }
    ASSERT_TRUE(write_file(tree.dir / "bin/gdb", kCountingGdb, 0755));
    ASSERT_TRUE(run_request(c, 5)) << c.err();
    EXPECT_EQ(request(c, 5), "fake trace run 2 of " + pid + "\n");
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));
}

TEST(StackTraceTest, ToolThatHasGoneEndsTheRequest)
{
    // No gdb: the tool reports that at the first command and exits.
    ToolTree tree;
    ASSERT_TRUE(tree.make());
    Child c({probe(), "serve"}, child_env({{"DV_HOME", tree.home()}}));
    ASSERT_TRUE(start_serving(c)) << c.err();

    ASSERT_TRUE(run_request(c, 1)) << c.err();
    EXPECT_EQ(request(c, 1), "dv_logerror: unable to locate /gdb\n\n");

    // The kernel releases the ends of a dead process's pipes one by one, so
    // the next command may still be written (and meets end of input) or be
    // refused already.
    for (int n : {2, 3}) {
        ASSERT_TRUE(run_request(c, n)) << c.err();
        std::string r = request(c, n);
        EXPECT_TRUE(r == "\n" ||
                    r == std::string("stream.fout sending command errno=32\n") + kNoTrace)
            << "request " << n << ": " << r;
    }
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));
}

TEST(StackTraceTest, ToolUnderDvDefIsUsedWhenDvHomeLacksIt)
{
    ToolTree tree;
    ASSERT_TRUE(tree.make(kCountingGdb));
    TempDir home;
    Child c({probe(), "serve"},
            child_env({{"DV_HOME", home.path()}, {"DV_DEF", tree.home()}}));
    ASSERT_TRUE(start_serving(c)) << c.err();
    ASSERT_TRUE(run_request(c, 1)) << c.err();
    c.send("quit\n");
    EXPECT_TRUE(exited_with(c.finish(), 0));
    EXPECT_EQ(request(c, 1), "fake trace run 1 of " + std::to_string(c.pid()) + "\n");
}

} // namespace
