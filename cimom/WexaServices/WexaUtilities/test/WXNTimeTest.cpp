#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>

#include "WXNSleep.h"
#include "WXNStopwatch.h"
#include "WXNSystemCounter.h"
#include "WXNTime.h"

namespace {

void pauseMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string expectedTimeOfDay(time_t t)
{
    struct tm local = {};
    localtime_r(&t, &local);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace

TEST(WxnTime, PrintsLocalTimeOfDayOnly)
{
    for (int64_t s : {int64_t(0), int64_t(3661), int64_t(1234567890), int64_t(86399)}) {
        WXNTime t(s);
        EXPECT_EQ(t.seconds(), s);
        std::ostringstream out;
        out << t;
        EXPECT_EQ(out.str(), expectedTimeOfDay(static_cast<time_t>(s))) << "seconds " << s;
    }
    int64_t before = static_cast<int64_t>(time(nullptr));
    WXNTime now;
    EXPECT_GE(now.seconds(), before);
    EXPECT_LE(now.seconds(), static_cast<int64_t>(time(nullptr)));
}

TEST(WxnStopwatch, ComponentTimeSubtractionBorrows)
{
    struct Case {
        WXNStopwatch::ComponentTime a, b;
        int64_t seconds;
        uint32_t milliseconds;
    } cases[] = {
        {{12, 100}, {10, 900}, 1, 200},
        {{5, 500}, {5, 500}, 0, 0},
        {{3, 0}, {1, 999}, 1, 1},
        {{7, 999}, {2, 0}, 5, 999},
    };
    for (const Case& c : cases) {
        WXNStopwatch::ComponentTime d = c.a - c.b;
        EXPECT_EQ(d.seconds, c.seconds) << c.a.seconds << "." << c.a.milliseconds;
        EXPECT_EQ(d.milliseconds, c.milliseconds) << c.a.seconds << "." << c.a.milliseconds;
    }
}

TEST(WxnStopwatch, NeverStartedReadsZero)
{
    WXNStopwatch w;
    EXPECT_EQ(w.Read(), 0u);
    EXPECT_EQ(w.Stop(), 0u);
    EXPECT_EQ(w.Read(), 0u);
    EXPECT_EQ(w.Reset(), 0u);
    EXPECT_EQ(w.Start(), 0u);
}

TEST(WxnStopwatch, TimeSpentStoppedIsNotCounted)
{
    WXNStopwatch w;
    auto wallStart = std::chrono::steady_clock::now();
    EXPECT_EQ(w.Start(), 0u);
    pauseMs(300);
    uint32_t first = w.Stop();
    EXPECT_GE(first, 299u);
    pauseMs(50);
    EXPECT_EQ(w.Stop(), first) << "a second Stop keeps the first stop time";
    pauseMs(350);
    EXPECT_EQ(w.Read(), first);
    uint32_t resumed = w.Start();
    EXPECT_GE(resumed, first);
    EXPECT_LT(resumed, first + 100);
    pauseMs(100);
    uint32_t total = w.Read();
    long long wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_GE(total, 398u);
    // At least 400 ms of the wall time were spent stopped.
    EXPECT_LE(static_cast<long long>(total), wall - 400 + 2);
    EXPECT_GE(w.Start(), total) << "Start while running only reads";
}

TEST(WxnStopwatch, ResetWhileRunningRestartsFromZero)
{
    WXNStopwatch w;
    w.Start();
    pauseMs(150);
    uint32_t elapsed = w.Reset();
    EXPECT_GE(elapsed, 149u);
    uint32_t after = w.Read();
    EXPECT_LT(after, elapsed);
    pauseMs(50);
    EXPECT_GE(w.Read(), 49u) << "still running after Reset";

    // Reset while stopped clears everything; the next Start begins afresh.
    uint32_t stopped = w.Stop();
    EXPECT_EQ(w.Reset(), stopped);
    EXPECT_EQ(w.Read(), 0u);
    EXPECT_EQ(w.Start(), 0u);
}

TEST(WxnSleep, SleepsAtLeastTheGivenTime)
{
    for (int32_t ms : {0, 250, 1200}) {
        auto start = std::chrono::steady_clock::now();
        WXNSleep(ms);
        auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(slept, ms) << "WXNSleep(" << ms << ")";
        EXPECT_LT(slept, ms + 1000) << "WXNSleep(" << ms << ")";
    }
}

TEST(WxnSystemCounter, EveryReadFails)
{
    WXNSystemCounter counter("System", "", "System Up Time");
    uint64_t value = 42;
    EXPECT_FALSE(counter.getCounterValue(value));
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(counter.getSystemUpTime(), 0u);
    EXPECT_FALSE(WXNSystemCounter::getCounterValue(value, "Processor", "_Total", "% Time"));
    EXPECT_EQ(value, 42u);
    EXPECT_FALSE(WXNSystemCounter::getSystemUpTime(value));
    EXPECT_EQ(value, 42u);
}
