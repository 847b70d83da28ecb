// A body run in a fresh process: the test program started again for the
// case, a process of its own (not a fork of this threaded one), which
// ends with what the body returns and hands back its standard output;
// the calls of one case each run their own body, once.
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QumoChildReports.h"
#include "QumoFreshProcess.h"

namespace {

TEST(FreshProcess, EachCallRunsItsOwnBodyInAProcessOfItsOwn)
{
    // A thread of this process while the calls run: a fork would copy the
    // process that runs it; the fresh program is started anew.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop.load())
            std::this_thread::yield();
    });
    const struct {
        int code;
        const char* said;
    } cases[] = {{0, "first"}, {3, "second"}, {0, "third"}};
    for (const auto& c : cases) {
        const qumo_test::FreshEnd end = qumo_test::runInFreshProcess(
            [&] {
                // Threads start freely in the fresh process.
                std::vector<std::thread> workers;
                std::atomic<int> sum{0};
                for (int i = 1; i <= 4; ++i)
                    workers.emplace_back([&sum, i] { sum += i; });
                for (std::thread& w : workers)
                    w.join();
                printf("%s %d %d\n", c.said, sum.load(), static_cast<int>(getpid()));
                return c.code;
            },
            true);
        EXPECT_EQ(c.code, end.exitCode) << c.said;
        EXPECT_EQ(0, end.signal) << c.said;
        char said[16] = "";
        int sum = 0;
        int pid = 0;
        EXPECT_EQ(3, sscanf(end.out.c_str(), "%15s %d %d", said, &sum, &pid)) << end.out;
        EXPECT_EQ(std::string(c.said), said);
        EXPECT_EQ(10, sum);
        EXPECT_NE(static_cast<int>(getpid()), pid);
    }
    stop = true;
    busy.join();
}

// What the processes a fresh process starts report is read by the program
// that started it, and the fresh process leaves no directory behind.
TEST(FreshProcess, ItsProcessesReportWhereTheStartingProgramReads)
{
    qumo_test::ChildReports& reports = qumo_test::ChildReports::instance();
    const std::string mine = reports.directory();
    ASSERT_FALSE(mine.empty());
    const qumo_test::FreshEnd end = qumo_test::runInFreshProcess(
        [] {
            printf("%s\n", qumo_test::ChildReports::instance().directory().c_str());
            return 0;
        },
        true);
    EXPECT_EQ(0, end.exitCode);
    EXPECT_EQ(mine + "\n", end.out);
    const char* options = getenv("ASAN_OPTIONS");
    ASSERT_NE(nullptr, options);
    const std::string given = options;
    // One log_path, the starting program's: the last one holds.
    EXPECT_EQ(given.find("log_path="), given.rfind("log_path="));
    EXPECT_NE(std::string::npos, given.find("log_path=" + mine + "/report"));
}

}  // namespace
