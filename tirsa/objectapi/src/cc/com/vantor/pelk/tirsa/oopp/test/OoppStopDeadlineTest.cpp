// The bound of a host's stop, each case in a process of its own: a stop
// that outlives the bound ends the process with the status, once the
// expiry has said so or has had its time; one that ends first, or a bound
// never armed, ends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "QumoFreshProcess.h"
#include "com/vantor/pelk/tirsa/oopp/provider/StopDeadline.h"

namespace {

using com::vantor::pelk::tirsa::oopp::provider::StopDeadline;

const std::int64_t BOUND_MS = 100;
const int CUT = 7;

// The work of a stop that does not end by itself: it outlasts any bound
// of these cases many times over.
void stuck()
{
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

TEST(OoppStopDeadline, AStopPastItsBoundEndsTheProcessOnlyWhenArmed)
{
    struct Case {
        const char* what;
        std::function<int()> body;
        int status;
        std::string said;
    };
    const auto say = [] {
        std::printf("said\n");
        std::fflush(stdout);
    };
    const std::vector<Case> cases{
        {"armed, the stop stuck",
         [&] {
             StopDeadline deadline(BOUND_MS, CUT, say);
             deadline.arm();
             stuck();
             return 0;
         },
         CUT, "said\n"},
        {"armed, an expiry that never returns",
         [&] {
             std::mutex never;
             std::condition_variable wake;
             StopDeadline deadline(BOUND_MS, CUT, [&] {
                 std::unique_lock<std::mutex> hold(never);
                 wake.wait(hold, [] { return false; });
             });
             deadline.arm();
             stuck();
             return 0;
         },
         CUT, ""},
        {"disarmed before the bound",
         [&] {
             StopDeadline deadline(20 * BOUND_MS, CUT, say);
             deadline.arm();
             deadline.disarm();
             std::printf("went on\n");
             return 0;
         },
         0, "went on\n"},
        {"never armed",
         [&] {
             StopDeadline deadline(BOUND_MS, CUT, say);
             std::printf("went on\n");
             return 0;
         },
         0, "went on\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto began = std::chrono::steady_clock::now();
        const qumo_test::FreshEnd end = qumo_test::runInFreshProcess(c.body, true);
        if (qumo_test::inFreshProgram())
            continue;
        EXPECT_EQ(c.status, end.exitCode);
        EXPECT_EQ(c.said, end.out);
        // The stuck stop was cut short: far less than it would have taken.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    }
}

}  // namespace
