// Mutexes, guards, lockables and conditions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CI_Condition.h"
#include "CI_Exception.h"
#include "CI_Lockable.h"
#include "CI_Mutex.h"
#include "CI_Time.h"
#include "dv_si_thread.h"

namespace {

// Answers whether another thread could take the mutex right now.
template <class M>
bool freeForOthers(M const& mu)
{
    bool taken = false;
    std::thread t([&] {
        taken = mu.tryLock();
        if (taken)
            mu.unlock();
    });
    t.join();
    return taken;
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST(CIMutex, TryLockAnswers)
{
    CI_Mutex mu;
    EXPECT_TRUE(mu.tryLock()) << "free mutex";
    EXPECT_FALSE(freeForOthers(mu)) << "tryLock must have taken it";
    mu.unlock();
    EXPECT_TRUE(freeForOthers(mu));

    CI_Mutex_Untracked um;
    EXPECT_TRUE(um.tryLock());
    EXPECT_FALSE(freeForOthers(um));
    um.unlock();
    EXPECT_TRUE(freeForOthers(um));
}

TEST(CIMutex, OnlyTheTrackedMutexEntersTheLockTable)
{
    // This test runs on the primary thread, which has a platform lock table.
    ASSERT_NE(nullptr, dv_si_thread_getLockTable());
    ASSERT_FALSE(si_thread_holdingLocks());

    CI_Mutex_Untracked um;
    um.lock();
    EXPECT_FALSE(si_thread_holdingLocks()) << "untracked mutex showed in the lock table";
    um.unlock();

    CI_Mutex mu;
    mu.lock();
    EXPECT_TRUE(si_thread_holdingLocks());
    mu.unlock();
    EXPECT_FALSE(si_thread_holdingLocks());
}

TEST(CIMutex, GuardHoldsToEndOfScopeAlsoOnException)
{
    CI_Mutex mu;
    {
        CI_Locked_ g(mu);
        EXPECT_FALSE(freeForOthers(mu));
    }
    EXPECT_TRUE(freeForOthers(mu));

    try {
        CI_Locked_ g(&mu);
        EXPECT_FALSE(freeForOthers(mu));
        throw CI_ExError(CI_EOBJCLOSED);
    } catch (CI_ExError const&) {
    }
    EXPECT_TRUE(freeForOthers(mu));

    CI_Mutex_Untracked um;
    try {
        CI_Locked_Untracked_ g(um);
        EXPECT_FALSE(freeForOthers(um));
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(freeForOthers(um));

    // Nested guards release innermost first.
    CI_Mutex outer, inner;
    {
        CI_Locked_ a(outer);
        {
            CI_Locked_ b(inner);
        }
        EXPECT_TRUE(freeForOthers(inner));
        EXPECT_FALSE(freeForOthers(outer));
    }
}

namespace {

class Left : public CI_Lockable {
protected:
    ~Left() noexcept(false) override {}
};
class Right : public CI_Lockable {
protected:
    ~Right() noexcept(false) override {}
};
class Both : public Left, public Right {
public:
    explicit Both(bool* gone) : _gone(gone) {}

protected:
    ~Both() noexcept(false) override { *_gone = true; }

private:
    bool* _gone;
};

} // namespace

TEST(CILockable, SeveralPathsShareOneCountAndOneMutex)
{
    bool gone = false;
    Both* b = new Both(&gone);
    Left* l = b;
    Right* r = b;
    static_cast<CI_Mutex*>(l)->lock();
    EXPECT_FALSE(static_cast<CI_Mutex*>(r)->tryLock()) << "two mutexes in one object";
    {
        // A guard on the object itself.
        static_cast<CI_Mutex*>(l)->unlock();
        CI_Locked_ g(static_cast<CI_Mutex&>(*r));
        EXPECT_FALSE(freeForOthers(static_cast<CI_Mutex&>(*l)));
    }
    l->attach();
    r->detach();
    EXPECT_FALSE(gone);
    l->detach();
    EXPECT_TRUE(gone);
}

TEST(CICondition, TimedWaitLimits)
{
    CI_Mutex mu;
    CI_Condition cond(mu);
    CI_Locked_ g(mu);

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(cond.timedWait(CI_RelTime(0, 0))) << "relative zero";
    EXPECT_FALSE(cond.timedWait(CI_AbsTime(1000000000, 0))) << "absolute time in 2001";
    EXPECT_FALSE(cond.timedWait(CI_AbsTime(CI_AbsTime().seconds() - 5, 0))) << "5 s ago";
    EXPECT_LT(secondsSince(t0), 2.0) << "past limits must not wait";

    t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(cond.timedWait(CI_RelTime(0.2)));
    EXPECT_GE(secondsSince(t0), 0.19);
}

TEST(CICondition, SignalledWaitReturnsTrue)
{
    CI_Mutex mu;
    CI_Condition cond(&mu);
    bool ready = false;
    bool go = false;
    bool woken = true;

    std::thread waiter([&] {
        CI_Locked_ g(mu);
        ready = true;
        while (!go && woken)
            woken = cond.timedWait(CI_RelTime(30, 0));
    });
    for (;;) {
        {
            // The waiter holds the mutex from setting ready until it waits.
            CI_Locked_ g(mu);
            if (ready) {
                go = true;
                cond.signal();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_TRUE(woken) << "a signalled timedWait answered time-out";
}

TEST(CICondition, ManyWaitersAllWakeOnBroadcast)
{
    CI_Mutex mu;
    CI_Condition cond(mu);
    int generation = 0;
    int inside = 0;
    std::atomic<int> out{0};
    std::thread ts[4];
    for (auto& t : ts)
        t = std::thread([&] {
            CI_Locked_ g(mu);
            inside++;
            cond.broadcast();
            while (generation == 0)
                cond.wait();
            out++;
        });
    {
        CI_Locked_ g(mu);
        while (inside < 4)
            cond.wait();
        generation = 1;
    }
    cond.broadcast();
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(4, out.load());
}
