// The counting semaphore.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "WXNSemaphore.h"

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(WxnSemaphore, ZeroTimeoutOnEmptyThenRelease)
{
    WXNSemaphore sem(0);
    auto start = Clock::now();
    EXPECT_FALSE(sem.wait(0));
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    sem.release(1);
    start = Clock::now();
    EXPECT_TRUE(sem.wait(-1));
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    EXPECT_FALSE(sem.wait(0)) << "the one unit was taken twice";
}

TEST(WxnSemaphore, CountsUnitsAndTimesOut)
{
    WXNSemaphore sem(2);
    EXPECT_TRUE(sem.wait(0));
    EXPECT_TRUE(sem.wait(10));
    auto start = Clock::now();
    EXPECT_FALSE(sem.wait(60));
    EXPECT_GE(Clock::now() - start, milliseconds(55));
    // A time-out above a second uses both parts of the deadline.
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(100));
        sem.release(1);
    });
    EXPECT_TRUE(sem.wait(1500));
    releaser.join();
}

TEST(WxnSemaphore, ReleaseAddsOneWhateverTheArgument)
{
    WXNSemaphore sem(0);
    sem.release(5);
    EXPECT_TRUE(sem.wait(0));
    EXPECT_FALSE(sem.wait(0));
}

TEST(WxnSemaphore, UnlimitedWaitWokenByRelease)
{
    WXNSemaphore sem(0);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        if (sem.wait(-1))
            woke = true;
    });
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(woke.load());
    sem.release(1);
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(WxnSemaphore, OneReleaseWakesExactlyOneOfTwoWaiters)
{
    WXNSemaphore sem(0);
    std::atomic<int> taken{0};
    auto waiter = [&] {
        if (sem.wait(700))
            taken.fetch_add(1);
    };
    std::thread a(waiter), b(waiter);
    std::this_thread::sleep_for(milliseconds(100));
    sem.release(1);
    a.join();
    b.join();
    EXPECT_EQ(taken.load(), 1);
    EXPECT_FALSE(sem.wait(0));
}

TEST(WxnSemaphore, ProducersAndConsumersBalance)
{
    WXNSemaphore sem(0);
    const int perThread = 500;
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                if (sem.wait(10000))
                    consumed.fetch_add(1);
        });
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                sem.release(1);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(consumed.load(), 3 * perThread);
    EXPECT_FALSE(sem.wait(0));
}
