// The joinable thread on a detached system thread: join waits for the
// thread's own end (its thread_local destructors and the key destructors
// of the libraries it used), an ended thread hides no later thread that
// takes its kernel id from the leak checker, detach lets the call run on,
// the misuses std::thread refuses are refused, and the result of a call
// made ahead is std::async's.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "CI_JoinableThread.h"
#include "QumoChildReports.h"
#include "QumoFreshProcess.h"
#include "QumoOwnPidSpace.h"
#include "QumoServerEnd.h"

namespace {

long ownThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// What the thread's own end did, in order.
std::mutex endLock;
std::vector<std::string> endSteps;

void step(const std::string& what)
{
    std::lock_guard<std::mutex> hold(endLock);
    endSteps.push_back(what);
}

struct Local {
    bool used = false;
    ~Local()
    {
        if (used)
            step("thread_local destructor");
    }
};
thread_local Local local;

// A library's key whose destructor sets the key anew twice, as some do to
// run after others, before it frees its state.
pthread_key_t libraryKey;
void libraryDestructor(void* value)
{
    int* rounds = static_cast<int*>(value);
    if (++*rounds < 3) {
        pthread_setspecific(libraryKey, rounds);
        return;
    }
    delete rounds;
    step("key destructor, third round");
}

TEST(JoinableThread, JoinReturnsOnceTheThreadsOwnEndHasRun)
{
    ASSERT_EQ(0, pthread_key_create(&libraryKey, &libraryDestructor));
    endSteps.clear();
    CI_JoinableThread thread([] {
        local.used = true;
        pthread_setspecific(libraryKey, new int(0));
        step("call");
    });
    EXPECT_TRUE(thread.joinable());
    thread.join();
    EXPECT_FALSE(thread.joinable());
    std::lock_guard<std::mutex> hold(endLock);
    EXPECT_EQ((std::vector<std::string>{"call", "thread_local destructor", "key destructor, third round"}),
              endSteps);
    pthread_key_delete(libraryKey);
}

TEST(JoinableThread, TakesItsCallAndArgumentsAsStdThreadDoes)
{
    auto owned = std::make_unique<int>(7);
    int seen = 0;
    std::string text;
    CI_JoinableThread thread(
        [&seen](std::unique_ptr<int> value, std::string& out, const std::string& in) {
            seen = *value;
            out = in + "!";
        },
        std::move(owned), std::ref(text), std::string("moved"));
    thread.join();
    EXPECT_EQ(7, seen);
    EXPECT_EQ("moved!", text);

    struct Counter {
        int n = 0;
        void add(int k) { n += k; }
    } counter;
    CI_JoinableThread member(&Counter::add, &counter, 5);
    CI_JoinableThread moved(std::move(member));
    EXPECT_FALSE(member.joinable());
    moved.join();
    EXPECT_EQ(5, counter.n);
}

TEST(JoinableThread, ADetachedThreadRunsItsCallOn)
{
    std::promise<long> ran;
    std::future<long> on = ran.get_future();
    CI_JoinableThread thread([&ran] { ran.set_value(ownThreadId()); });
    thread.detach();
    EXPECT_FALSE(thread.joinable());
    EXPECT_NE(ownThreadId(), on.get());
}

TEST(JoinableThread, RefusesWhatStdThreadRefuses)
{
    CI_JoinableThread none;
    EXPECT_FALSE(none.joinable());
    EXPECT_FALSE(none.isCurrent());
    try {
        none.join();
        ADD_FAILURE() << "joined no thread";
    } catch (const std::system_error& e) {
        EXPECT_EQ(std::errc::invalid_argument, e.code());
    }
    EXPECT_THROW(none.detach(), std::system_error);

    std::promise<CI_JoinableThread*> self;
    std::promise<std::pair<bool, std::error_code> > joinedItself;
    CI_JoinableThread thread([&] {
        CI_JoinableThread* own = self.get_future().get();
        try {
            own->join();
            joinedItself.set_value({own->isCurrent(), std::error_code()});
        } catch (const std::system_error& e) {
            joinedItself.set_value({own->isCurrent(), e.code()});
        }
    });
    EXPECT_FALSE(thread.isCurrent());
    self.set_value(&thread);
    const std::pair<bool, std::error_code> seen = joinedItself.get_future().get();
    EXPECT_TRUE(seen.first) << "the thread is not current on itself";
    EXPECT_EQ(std::errc::resource_deadlock_would_occur, seen.second);
    thread.join();
}

TEST(JoinableThreadDeathTest, AJoinableOneDestroyedOrAnExceptionLeavingTheCallEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::promise<void> hold;
            CI_JoinableThread thread([&hold] { hold.get_future().wait(); });
        },
        "");
    EXPECT_DEATH(
        {
            CI_JoinableThread thread([] { throw std::runtime_error("out of the call"); });
            thread.join();
        },
        "");
}

TEST(ThreadResult, GivesTheValueOrWhatTheCallRaisedAndWaitsForTheThread)
{
    CI_ThreadResult<std::string> value = CI_ThreadResult<std::string>::ahead([] { return std::string("made"); });
    ASSERT_TRUE(value.valid());
    EXPECT_EQ("made", value.get());
    EXPECT_FALSE(value.valid());

    CI_ThreadResult<int> failed = CI_ThreadResult<int>::ahead([]() -> int { throw std::runtime_error("no value"); });
    EXPECT_THROW(failed.get(), std::runtime_error);

    endSteps.clear();
    {
        CI_ThreadResult<void> untaken = CI_ThreadResult<void>::ahead([] {
            local.used = true;
            step("call");
        });
    }
    std::lock_guard<std::mutex> hold(endLock);
    EXPECT_EQ((std::vector<std::string>{"call", "thread_local destructor"}), endSteps)
        << "the result went before its thread's end";
    EXPECT_FALSE(CI_ThreadResult<int>().valid());
}

// Above the ids of the threads a test program has when its case begins.
const pid_t REUSED_ID = 100;

// What only the thread's own data holds: seen by the leak checker only
// when it reads that thread.
thread_local std::unique_ptr<std::string> keptByTheThread;

TEST(JoinableThread, AnEndedOneHidesNoLaterThreadOnItsIdFromTheLeakChecker)
{
    const qumo_test::OwnPidSpaceEnd end = qumo_test::runInOwnPidSpace([] {
        ASSERT_TRUE(qumo_test::nextThreadId(REUSED_ID));
        long ended = 0;
        CI_JoinableThread first([&ended] { ended = ownThreadId(); });
        first.join();
        ASSERT_EQ(REUSED_ID, ended);
        ASSERT_TRUE(qumo_test::awaitThreadGone(REUSED_ID) ||
                    ::access(("/proc/self/task/" + std::to_string(REUSED_ID)).c_str(), F_OK) != 0)
            << "the ended thread is still there";
        ASSERT_TRUE(qumo_test::nextThreadId(REUSED_ID));
        std::promise<long> holding;
        CI_JoinableThread([&holding] {
            keptByTheThread.reset(new std::string(1000, 'k'));
            holding.set_value(ownThreadId());
            // Lives on, holding it, through the process's exit.
            for (;;)
                pause();
        }).detach();
        EXPECT_EQ(REUSED_ID, holding.get_future().get()) << "the later thread did not take the id";
    });
    if (!end.ran)
        GTEST_SKIP() << end.why;
    EXPECT_TRUE(end.exitCode == 0 && end.signal == 0)
        << "the process ended with "
        << (end.signal != 0 ? "signal " + std::to_string(end.signal) : "status " + std::to_string(end.exitCode));
    EXPECT_EQ("", qumo_test::sanitizerReports(qumo_test::ChildReports::instance().fresh()));
}

// A process may exit as soon as a join returns: the thread holds nothing
// of its own by then, or the leak checker, which reads no ended thread,
// would report it. On one processor the woken owner often runs before the
// ending thread has gone on.
TEST(JoinableThread, AProcessThatExitsRightAfterAJoinLeavesNothingBehind)
{
    const int processes = 20;
    const long processors = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<std::string> ends;
    for (int i = 0; i < processes; ++i) {
        const qumo_test::FreshEnd end = qumo_test::runInFreshProcess([i, processors]() -> int {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(static_cast<int>(i % processors), &one);
            (void)::sched_setaffinity(0, sizeof one, &one);
            CI_JoinableThread thread([] {});
            thread.join();
            std::exit(0);
        });
        if (end.exitCode != 0)
            ends.push_back(end.signal != 0 ? "signal " + std::to_string(end.signal)
                                           : "status " + std::to_string(end.exitCode));
    }
    EXPECT_EQ(std::vector<std::string>(), ends) << "of " << processes << " processes that exited right after a join";
    EXPECT_EQ("", qumo_test::sanitizerReports(qumo_test::ChildReports::instance().fresh()));
}

}  // namespace
