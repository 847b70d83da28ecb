// The idle trimmer: one trim after each quiet period that follows the end
// of the last piece of work, none while work is under way again, and a
// prompt end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "CI_IdleTrimmer.h"

namespace {

using std::chrono::milliseconds;

bool arrives(std::promise<void>& p)
{
    return p.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST(IdleTrimmer, TrimsOnceForEachQuietPeriodAfterTheLastWork)
{
    std::promise<void> trimmed[2];
    std::atomic<int> trims{0};
    CI_IdleTrimmer trimmer(milliseconds(50), [] { return false; }, [&] { trimmed[trims++].set_value(); });
    EXPECT_EQ(0u, trimmer.trims()) << "nothing before the first idle moment";
    trimmer.idle();
    ASSERT_TRUE(arrives(trimmed[0]));
    trimmer.idle();
    ASSERT_TRUE(arrives(trimmed[1]));
    trimmer.stop();
    EXPECT_EQ(2, trims.load());
}

TEST(IdleTrimmer, WorkUnderWayAgainAfterTheQuietPeriodMeansNoTrim)
{
    std::promise<void> asked;
    std::atomic<int> trims{0};
    CI_IdleTrimmer trimmer(
        milliseconds(20),
        [&] {
            asked.set_value();
            return true;
        },
        [&] { ++trims; });
    trimmer.idle();
    ASSERT_TRUE(arrives(asked));
    trimmer.stop();
    EXPECT_EQ(0, trims.load());
    EXPECT_EQ(0u, trimmer.trims());
}

TEST(IdleTrimmer, StopEndsAWaitThatHasLongToRun)
{
    std::atomic<int> asks{0};
    const auto since = std::chrono::steady_clock::now();
    {
        CI_IdleTrimmer trimmer(std::chrono::hours(1), [&] { return ++asks > 0; }, [] {});
        trimmer.idle();
    }
    EXPECT_EQ(0, asks.load()) << "the quiet period never ran out";
    EXPECT_LT(std::chrono::steady_clock::now() - since, std::chrono::minutes(1));
}

}  // namespace
