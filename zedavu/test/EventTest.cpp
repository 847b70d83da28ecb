// Auto and manual events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "CI_Event.h"
#include "CI_Time.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Waits up to 30 s for cond to hold.
template <class F>
bool eventually(F cond)
{
    for (int i = 0; i < 30000; i++) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// Time for started threads to block in their wait.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

} // namespace

TEST(CIAutoEvent, StartsSetForExactlyOneWait)
{
    CI_AutoEvent ev(1);
    auto t0 = std::chrono::steady_clock::now();
    ev.wait();
    EXPECT_LT(secondsSince(t0), 1.0);
    EXPECT_FALSE(ev.timedWait(CI_RelTime(0.05))) << "second wait must block";
}

TEST(CIAutoEvent, SetWithoutWaiterStaysPendingForTheNextWait)
{
    CI_AutoEvent ev(0);
    ev.set();   // must return at once
    EXPECT_TRUE(ev.timedWait(CI_RelTime(0, 0)));
    EXPECT_FALSE(ev.timedWait(CI_RelTime(0, 0))) << "wait must clear the event";

    ev.set();
    ev.wait();
    EXPECT_FALSE(ev.timedWait(CI_AbsTime(1000000000, 0)));
}

TEST(CIAutoEvent, SetReleasesOneWaiterAndReturnsAfterItTookTheSignal)
{
    CI_AutoEvent ev(0);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; i++)
        waiters.emplace_back([&] {
            ev.wait();
            released++;
        });
    settle();
    ev.set();
    // The hand-off: the signal was taken before set returned.
    EXPECT_FALSE(ev.timedWait(CI_RelTime(0, 0))) << "set returned before a waiter took it";
    ASSERT_TRUE(eventually([&] { return released.load() == 1; }));
    settle();
    EXPECT_EQ(1, released.load()) << "one set released two waiters";

    ev.set();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(2, released.load());
}

TEST(CIAutoEvent, TimedOutWaitLeavesNoWaiterBehind)
{
    CI_AutoEvent ev(0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ev.timedWait(CI_RelTime(0.1)));
    EXPECT_GE(secondsSince(t0), 0.09);
    // A waiter left counted would make this set wait for ever.
    ev.set();
    EXPECT_TRUE(ev.timedWait(CI_RelTime(0, 0)));
}

TEST(CIAutoEvent, SetSurvivesWaitersTimingOutAroundIt)
{
    // Short timed waits race with set: a set whose only waiter has just
    // timed out returns with the signal pending for a later wait.
    CI_AutoEvent ev(0);
    const int n = 300;
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    std::thread waiter([&] {
        while (!stop) {
            if (ev.timedWait(CI_RelTime(0, 200000)))
                taken++;
        }
    });
    for (int i = 0; i < n; i++)
        ev.set();
    // The last set was taken, or is pending for the next wait (an earlier
    // one may have been the last taken).
    EXPECT_TRUE(eventually([&] { return taken.load() >= 1; }));
    stop = true;
    waiter.join();
    // A set without a waiter only leaves the event set, so several may
    // merge; none may be taken twice.
    EXPECT_LE(taken.load(), n);
}

TEST(CIAutoEvent, SettersAreReleasedWhenTheirWaiterStopsWaiting)
{
    // Several setters keep the flag set for one another; once the only
    // waiter has stopped, each setter must still return (the signal stays
    // pending) rather than wait for a take that never comes.
    for (int round = 0; round < 200; ++round) {
        CI_AutoEvent ev(0);
        std::atomic<bool> stop{false};
        std::atomic<int> finished{0};
        std::vector<std::thread> setters;
        for (int s = 0; s < 4; ++s)
            setters.emplace_back([&] {
                while (!stop)
                    ev.set();
                finished++;
            });
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(ev.timedWait(CI_RelTime(60, 0))) << "round " << round;
        stop = true;
        const bool released = eventually([&] { return finished.load() == 4; });
        if (!released) {
            ADD_FAILURE() << "round " << round << ": a setter is still waiting";
            // The stuck setter keeps the event alive; end the process rather than hang.
            std::_Exit(1);
        }
        for (std::thread& t : setters)
            t.join();
    }
}

TEST(CIAutoEvent, PingPongHandsEveryValueOver)
{
    CI_AutoEvent toConsumer(0), toProducer(0);
    int slot = 0;
    int sum = 0;
    const int n = 1000;
    std::thread consumer([&] {
        for (int i = 1; i <= n; i++) {
            toConsumer.wait();
            EXPECT_EQ(i, slot);
            sum += slot;
            toProducer.set();
        }
    });
    for (int i = 1; i <= n; i++) {
        slot = i;
        toConsumer.set();
        toProducer.wait();
    }
    consumer.join();
    EXPECT_EQ(n * (n + 1) / 2, sum);
}

TEST(CIManualEvent, SetReleasesEveryWaiterUntilUnset)
{
    CI_ManualEvent ev(0);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; i++)
        waiters.emplace_back([&] {
            ev.wait();
            released++;
        });
    settle();
    EXPECT_EQ(0, released.load());
    ev.set();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(3, released.load());

    ev.set();   // already set: nothing changes
    ev.wait();
    EXPECT_TRUE(ev.timedWait(CI_RelTime(0, 0)));
    EXPECT_TRUE(ev.timedWait(CI_AbsTime(1000000000, 0))) << "limit in the past on a set event";

    ev.unset();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ev.timedWait(CI_RelTime(0.05)));
    EXPECT_GE(secondsSince(t0), 0.04);
}

TEST(CIManualEvent, StartsSetAndTimedWaitIsWokenBySet)
{
    CI_ManualEvent ready(1);
    ready.wait();

    CI_ManualEvent ev(0);
    bool got = false;
    std::thread waiter([&] { got = ev.timedWait(CI_RelTime(30, 0)); });
    settle();
    auto t0 = std::chrono::steady_clock::now();
    ev.set();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_LT(secondsSince(t0), 10.0);
}
