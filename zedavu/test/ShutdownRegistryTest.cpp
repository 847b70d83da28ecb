// The shutdown registry: closures run newest first on threads of their own,
// within their allowances; waiting for shutdown; a second shutdown; the
// process-wide registry and its end at process exit.
#include <gtest/gtest.h>

#include "zedavu_test_util.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CI_Closure.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Time.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <class F>
bool eventually(F cond, double seconds = 10.0)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

std::string text(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

struct ClosureRun {
    std::string label;
    std::string thread;
    std::string status;
    double at;
};

// What the closures saw when they ran.
struct RunLog {
    std::mutex mu;
    std::vector<ClosureRun> runs;
    Clock::time_point t0 = Clock::now();

    void add(std::string const& label)
    {
        CI_Thread* self = CI_Thread::getSelf();
        ClosureRun r{label, text(self->getName()), text(self->getStatus()), since(t0)};
        std::lock_guard<std::mutex> g(mu);
        runs.push_back(r);
    }
    std::vector<ClosureRun> all()
    {
        std::lock_guard<std::mutex> g(mu);
        return runs;
    }
};

std::atomic<int> liveClosures{0};

class Step : public CI_Closure {
public:
    Step(RunLog* log, std::string label, std::function<void()> body = nullptr)
        : _log(log), _label(std::move(label)), _body(std::move(body))
    {
        ++liveClosures;
    }
    void apply() override
    {
        _log->add(_label);
        if (_body)
            _body();
    }

protected:
    ~Step() noexcept(false) override { --liveClosures; }

private:
    RunLog* _log;
    std::string _label;
    std::function<void()> _body;
};

struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    void pass()
    {
        std::unique_lock<std::mutex> g(mu);
        cv.wait(g, [this] { return open; });
    }
    void release()
    {
        std::lock_guard<std::mutex> g(mu);
        open = true;
        cv.notify_all();
    }
};

// The snapshot of the thread with that name, if any.
bool findThread(std::string const& name, CI_ThreadData* out)
{
    CI_Thread::ThreadList list = CI_Thread::enumerate();
    CI_Thread::ThreadListIterator it(list);
    while (it()) {
        CI_ThreadData d = it.key();
        if (text(d._name) == name) {
            *out = d;
            return true;
        }
    }
    return false;
}

class ShutdownRegistryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(liveClosures.load(), 0); }
    void TearDown() override
    {
        if (reg != nullptr)
            reg->detach();
        EXPECT_TRUE(eventually([] { return liveClosures.load() == 0; }))
            << liveClosures.load() << " closures never released";
    }

    CI_ShutdownRegistry* reg = nullptr;
};

TEST_F(ShutdownRegistryTest, NewestFirstEachOnAThreadOfItsOwn)
{
    RunLog log;
    reg = new CI_ShutdownRegistry(CI_RelTime(10, 0));
    for (const char* label : {"A", "B", "C"})
        reg->insert(new Step(&log, label), CI_RelTime(5, 0));
    EXPECT_FALSE(reg->isShuttingDown());
    reg->shutdown();
    EXPECT_TRUE(reg->isShuttingDown());
    EXPECT_EQ(text(CI_Thread::getSelf()->getStatus()), "Shutdown completed successfully");

    std::vector<ClosureRun> runs = log.all();
    ASSERT_EQ(runs.size(), 3u);
    const char* order[] = {"C", "B", "A"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i].label, order[i]);
        EXPECT_EQ(runs[i].thread, "Registry shutdown thread " + std::to_string(i) + "/3");
        EXPECT_EQ(runs[i].status, "Executing shutdown procedure");
    }

    Step* late = new Step(&log, "late");
    EXPECT_THROW(reg->insert(late, CI_RelTime(1, 0)), CI_ExWarningCI_EQUECLOSED);
    late->detach();   // refused: still the caller's
    // Done already: a later call returns at once.
    Clock::time_point t0 = Clock::now();
    reg->shutdown();
    EXPECT_LT(since(t0), 1.0);
    EXPECT_EQ(text(CI_Thread::getSelf()->getStatus()), "Shutdown complete");
    EXPECT_EQ(log.all().size(), 3u);
}

TEST_F(ShutdownRegistryTest, OverrunningClosureIsLeftAndTheNextOneStarts)
{
    struct Case {
        const char* name;
        double registryMax;
        double allowance;
    } cases[] = {
        {"own allowance", 10.0, 0.5},
        {"registry's maximum", 0.5, 600.0},
    };
    for (Case const& c : cases) {
        RunLog log;
        Gate gate;
        reg = new CI_ShutdownRegistry(CI_RelTime(c.registryMax));
        reg->insert(new Step(&log, "next"), CI_RelTime(5, 0));
        reg->insert(new Step(&log, "slow", [&] { gate.pass(); }), CI_RelTime(c.allowance));
        Clock::time_point t0 = Clock::now();
        reg->shutdown();
        double took = since(t0);
        EXPECT_GE(took, 0.45) << c.name;
        EXPECT_LT(took, 3.0) << c.name;

        std::vector<ClosureRun> runs = log.all();
        ASSERT_EQ(runs.size(), 2u) << c.name;
        EXPECT_EQ(runs[0].label, "slow");
        EXPECT_EQ(runs[1].label, "next");
        EXPECT_GE(runs[1].at - runs[0].at, 0.45) << c.name;
        CI_ThreadData d(0, CI_String(), CI_String(), THREAD_UNINITIALIZED);
        ASSERT_TRUE(findThread("Registry shutdown thread 0/2", &d)) << c.name;
        EXPECT_EQ(text(d._status), "Shutdown exceeded time limit") << c.name;

        gate.release();
        EXPECT_TRUE(eventually([] { return liveClosures.load() == 0; })) << c.name;
        EXPECT_TRUE(eventually([] {
            CI_ThreadData t(0, CI_String(), CI_String(), THREAD_UNINITIALIZED);
            return !findThread("Registry shutdown thread 0/2", &t) || t._state >= THREAD_ENDED;
        }));
        reg->detach();
        reg = nullptr;
    }
}

using zvtest::capturedStderr;

TEST_F(ShutdownRegistryTest, ThrowingClosureIsLoggedAndTheNextOneRuns)
{
    RunLog log;
    reg = new CI_ShutdownRegistry(CI_RelTime(10, 0));
    reg->insert(new Step(&log, "next"), CI_RelTime(5, 0));
    reg->insert(new Step(&log, "throws", [] { CI_ExError(CI_EQUECLOSED).throwThis(); }),
                CI_RelTime(5, 0));
    reg->insert(new Step(&log, "foreign", [] { throw 42; }), CI_RelTime(5, 0));
    std::string err = capturedStderr([this] { reg->shutdown(); });
    std::vector<ClosureRun> runs = log.all();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].label, "foreign");
    EXPECT_EQ(runs[1].label, "throws");
    EXPECT_EQ(runs[2].label, "next");
    // Each failure is chained and logged at its own level.
    EXPECT_NE(err.find("CI-E-ESHUTDOWNEXC-Exception thrown by shutdown closure\n"
                       " CI-EQUECLOSED-Queue is closed"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Integer 42 thrown"), std::string::npos) << err;
    EXPECT_EQ(text(CI_Thread::getSelf()->getStatus()), "Shutdown completed successfully");
}

TEST_F(ShutdownRegistryTest, TimedWaitEndsAtItsDeadlineOrWhenShutdownBegins)
{
    reg = new CI_ShutdownRegistry(CI_RelTime(10, 0));
    Clock::time_point t0 = Clock::now();
    EXPECT_FALSE(reg->timedWaitForShutdown(CI_RelTime(0.3)));
    EXPECT_GE(since(t0), 0.29);
    EXPECT_FALSE(reg->timedWaitForShutdown(CI_AbsTime() - CI_RelTime(1.0)));

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (reg->timedWaitForShutdown(CI_RelTime(30.0)))
                ++woken;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t0 = Clock::now();
    reg->shutdown();
    // The waiters leave at once, which ends the grace early.
    EXPECT_LT(since(t0), 2.5);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 3);
    // Once begun, the answer is at once.
    EXPECT_TRUE(reg->timedWaitForShutdown(CI_RelTime(30.0)));
}

TEST_F(ShutdownRegistryTest, SecondShutdownWaitsForTheFirst)
{
    RunLog log;
    reg = new CI_ShutdownRegistry(CI_RelTime(10, 0));
    std::atomic<double> closureEnd{0.0};
    reg->insert(new Step(&log, "once",
                         [&] {
                             std::this_thread::sleep_for(std::chrono::milliseconds(300));
                             closureEnd = since(log.t0);
                         }),
                CI_RelTime(5, 0));
    std::atomic<double> secondDone{0.0};
    std::string secondStatus;
    std::thread first([&] { reg->shutdown(); });
    ASSERT_TRUE(eventually([&] { return reg->isShuttingDown(); }));
    std::thread second([&] {
        reg->shutdown();
        secondDone = since(log.t0);
        secondStatus = text(CI_Thread::getSelf()->getStatus());
    });
    first.join();
    second.join();
    EXPECT_EQ(log.all().size(), 1u);
    EXPECT_GE(secondDone.load(), closureEnd.load());
    EXPECT_EQ(secondStatus, "Shutdown complete");
}

TEST(ShutdownRegistryStd, OneRegistryForEveryThread)
{
    std::vector<CI_ShutdownRegistry*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CI_ShutdownRegistry::std(); });
    for (std::thread& t : threads)
        t.join();
    std::set<CI_ShutdownRegistry*> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_NE(*distinct.begin(), nullptr);
    EXPECT_EQ(CI_ShutdownRegistry::std(), *distinct.begin());
}

void say(const char* what)
{
    if (write(2, what, strlen(what)) < 0)
        _exit(9);
}

void afterRegistryIsGone()
{
    try {
        CI_ShutdownRegistry::std();
        say("still there\n");
        _exit(1);
    } catch (CI_ExError const& e) {
        say(e.getCode() == CI_EOBJECTDELETED &&
                    text(e.getArg(1)) == "CI_ShutdownRegistry::std"
                ? "deleted\n"
                : "other error\n");
        _exit(3);
    }
}

void ranAtExit(const char* what)
{
    say(what);
}

TEST(ShutdownRegistryStd, RunsAtExitAndIsGoneAfterwards)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Exit handlers run newest first: this one after the registry's.
            atexit(&afterRegistryIsGone);
            CI_ShutdownRegistry::std()->insert(
                new CI_Closure1<const char*>(&ranAtExit, "ran at exit\n"), CI_RelTime(5, 0));
            exit(0);
        },
        testing::ExitedWithCode(3), "ran at exit\n(.|\n)*deleted\n");
}

}  // namespace
