// The thread base class: what a thread's exceptions leave in the server
// log, joinable waits with and without a limit, detached threads, the
// terminate handler, and a thread that cannot be created (in a child).
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_ShutdownRegistry.h"
#include "ILogDestination.h"
#include "WXNLog.h"
#include "WXNThread.h"
#include "WexaBaseException.h"
#include "wxn_child_process.h"

namespace {

using namespace wxn_test;
typedef qumo::log::ILogDestination Dest;

struct Line {
    std::string source;
    Dest::Severity severity;
    std::string text;
};

// Lines arrive on the threads under test; the test thread reads them.
class Recorder : public Dest {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        std::lock_guard<std::mutex> g(mu_);
        lines_.push_back({source ? source : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

    std::vector<Line> lines()
    {
        std::lock_guard<std::mutex> g(mu_);
        return lines_;
    }
    // Waits up to five seconds for at least n lines.
    std::vector<Line> awaitLines(size_t n)
    {
        for (int i = 0; i < 500 && lines().size() < n; ++i)
            usleep(10000);
        return lines();
    }

private:
    std::mutex mu_;
    std::vector<Line> lines_;
};

class WxnThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = new Recorder();
        WXNLog::Initialize(WXNLog::CIMOMLOG, recorder, "recorded.txt");
    }
    void TearDown() override { WXNLog::close(WXNLog::CIMOMLOG); }

    Recorder* recorder = nullptr;  // owned by the log table
};

double elapsedSince(double start)
{
    return monotonicNow() - start;
}

// Raises what it is told to raise.
class Thrower : public WXNThread {
public:
    enum Kind { WEXA, CI, STD, INT };
    Thrower(const char* name, bool detached, Kind kind) : WXNThread(name, detached), kind_(kind) {}
    ~Thrower() override {}
    void execute() override
    {
        switch (kind_) {
        case WEXA:
            throw WexaBaseException("Test", "Thrower::execute", "TheComponent", "it broke", 7);
        case CI:
            CI_ExError(ENOENT, CI_String("arg")).throwThis();
        case STD:
            throw std::runtime_error("std failure");
        case INT:
            throw 42;
        }
    }

private:
    Kind kind_;
};

TEST_F(WxnThread, JoinableThreadLogsWhatExecuteRaisedByKind)
{
    std::string ciText = CI_ExError(ENOENT, CI_String("arg")).asString(78).data();
    struct Case {
        const char* name;
        Thrower::Kind kind;
        std::string text;
    } cases[] = {
        {"WexaWorker", Thrower::WEXA,
         "WexaBaseException while executing the thread function of WexaWorker TheComponent: it "
         "broke"},
        {"CiWorker", Thrower::CI,
         "CI_Exception while executing the thread function of CiWorker" + ciText},
        {"StdWorker", Thrower::STD,
         "Unknown Exception while executing the thread function of StdWorker"},
        {"IntWorker", Thrower::INT,
         "Unknown Exception while executing the thread function of IntWorker"},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Thrower t(c.name, false, c.kind);
        ASSERT_EQ(t.start(), 0);
        EXPECT_TRUE(t.wait(-1));
        std::vector<Line> lines = recorder->lines();
        ASSERT_EQ(lines.size(), seen + 1);
        EXPECT_EQ(lines[seen].source, "WXNThread::execute_joinable");
        EXPECT_EQ(lines[seen].severity, Dest::LOGSEV_ERROR);
        EXPECT_EQ(lines[seen].text, c.text);
        seen = lines.size();
    }
}

class Sleeper : public WXNThread {
public:
    explicit Sleeper(int ms) : WXNThread("Sleeper", false), ms_(ms) {}
    void execute() override
    {
        usleep(static_cast<useconds_t>(ms_) * 1000);
        finished = true;
    }
    std::atomic<bool> finished{false};

private:
    int ms_;
};

TEST_F(WxnThread, TimedWaitRunsOutThenAnUnlimitedWaitJoins)
{
    Sleeper t(1000);
    ASSERT_EQ(t.start(), 0);
    double start = monotonicNow();
    EXPECT_FALSE(t.wait(100));
    double waited = elapsedSince(start);
    EXPECT_GE(waited, 0.09);
    EXPECT_LT(waited, 0.8);
    EXPECT_FALSE(t.finished);

    EXPECT_TRUE(t.wait(-1));
    EXPECT_TRUE(t.finished);
    // Already waited for: nothing left to wait on.
    start = monotonicNow();
    EXPECT_TRUE(t.wait(-1));
    EXPECT_TRUE(t.wait(0));
    EXPECT_LT(elapsedSince(start), 0.05);
    EXPECT_TRUE(recorder->lines().empty());
}

TEST_F(WxnThread, TimedWaitLongerThanTheRunReturnsTrue)
{
    Sleeper t(50);
    ASSERT_EQ(t.start(), 0);
    EXPECT_TRUE(t.wait(5000));
    EXPECT_TRUE(t.finished);
}

// Leaves a thread-specific value whose destructor runs as the thread ends,
// after execute() has returned, as a library's per-thread state does.
std::atomic<bool> g_exitDone{false};

void slowThreadExit(void*)
{
    usleep(300 * 1000);
    g_exitDone = true;
}

class ExitProbe : public WXNThread {
public:
    ExitProbe() : WXNThread("ExitProbe", false) {}
    void execute() override
    {
        static pthread_key_t key;
        static const int made = pthread_key_create(&key, slowThreadExit);
        if (made == 0)
            pthread_setspecific(key, this);
    }
};

TEST_F(WxnThread, WaitJoinsTheThreadThroughItsExit)
{
    g_exitDone = false;
    ExitProbe t;
    ASSERT_EQ(t.start(), 0);
    // execute() returns at once; the thread's exit takes 300 ms more.
    EXPECT_FALSE(t.wait(100));
    EXPECT_FALSE(g_exitDone);
    EXPECT_TRUE(t.wait(-1));
    EXPECT_TRUE(g_exitDone);
    EXPECT_TRUE(t.wait(0));
}

TEST_F(WxnThread, WaitBeforeStartReturnsAtOnce)
{
    Sleeper t(1000);
    double start = monotonicNow();
    EXPECT_TRUE(t.wait(-1));
    EXPECT_LT(elapsedSince(start), 0.05);
    EXPECT_FALSE(t.finished);
    EXPECT_TRUE(recorder->lines().empty());
}

class Gate : public WXNThread {
public:
    Gate() : WXNThread("GateThread", true) {}
    void execute() override
    {
        while (!open)
            usleep(1000);
        passed = true;
    }
    std::atomic<bool> open{false};
    std::atomic<bool> passed{false};
};

TEST_F(WxnThread, WaitOnDetachedThreadWarnsOnceAndDoesNotBlock)
{
    Gate t;
    ASSERT_EQ(t.start(), 0);
    double start = monotonicNow();
    EXPECT_TRUE(t.wait(-1));
    EXPECT_LT(elapsedSince(start), 0.5);
    std::vector<Line> lines = recorder->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "WXNThread::wait");
    EXPECT_EQ(lines[0].severity, Dest::LOGSEV_WARNING);
    EXPECT_EQ(lines[0].text, "Client called wait() on detached othread.");
    t.open = true;
    for (int i = 0; i < 500 && !t.passed; ++i)
        usleep(10000);
    EXPECT_TRUE(t.passed);
    // The thread's end touches the object no more; give it time to go.
    usleep(20000);
}

// Deletes itself and then fails: the log line must not need the object.
class SelfDeleting : public WXNThread {
public:
    explicit SelfDeleting(std::atomic<int>* deleted)
        : WXNThread("Ephemeral", true), deleted_(deleted)
    {
    }
    ~SelfDeleting() override { ++*deleted_; }
    void execute() override
    {
        std::atomic<int>* deleted = deleted_;
        delete this;
        if (deleted->load() == 1)
            throw std::runtime_error("after delete");
    }

private:
    std::atomic<int>* deleted_;
};

TEST_F(WxnThread, DetachedThreadLogsItsExceptionAndMayDeleteItself)
{
    Thrower* t = new Thrower("DetachedWorker", true, Thrower::WEXA);
    ASSERT_EQ(t->start(), 0);
    std::vector<Line> lines = recorder->awaitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "WXNThread::execute_detached");
    EXPECT_EQ(lines[0].severity, Dest::LOGSEV_ERROR);
    EXPECT_EQ(lines[0].text, "Exception while executing the thread function of DetachedWorker");
    usleep(20000);
    delete t;

    std::atomic<int> deleted{0};
    ASSERT_EQ((new SelfDeleting(&deleted))->start(), 0);
    lines = recorder->awaitLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_EQ(lines[1].text, "Exception while executing the thread function of Ephemeral");
    usleep(20000);
}

void testTerminate()
{
    _exit(3);
}

class HandlerProbe : public WXNThread {
public:
    HandlerProbe() : WXNThread("HandlerProbe", false) {}
    void execute() override { seen = std::get_terminate(); }
    std::terminate_handler seen = nullptr;
};

TEST_F(WxnThread, EveryNewThreadInstallsTheStoredTerminateHandler)
{
    std::terminate_handler before = std::get_terminate();
    WXNThread::setTerminateHandler(testTerminate);
    WXNThread::setUnexpectedHandler(testTerminate);
    HandlerProbe first;
    ASSERT_EQ(first.start(), 0);
    ASSERT_TRUE(first.wait(-1));
    // A change made in between is undone by the next thread's start.
    std::set_terminate(before);
    HandlerProbe second;
    ASSERT_EQ(second.start(), 0);
    ASSERT_TRUE(second.wait(-1));
    WXNThread::setTerminateHandler(nullptr);
    WXNThread::setUnexpectedHandler(nullptr);
    std::set_terminate(before);
    EXPECT_EQ(first.seen, testTerminate);
    EXPECT_EQ(second.seen, testTerminate);
}

// Thread stacks larger than the address space make every thread creation
// fail in the child.
TEST(WxnThreadStart, StartThatCannotCreateTheThreadFailsAndLeavesNothingToWaitFor)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    ChildResult r = runChild({helperProgram("wxn_watchdog_helper"), dir.path(), "startfail"},
                             dir.path(), {{"DV_STACK_MIN", "137438953472"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("start returned -1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wait returned true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("execute did not run\n"), std::string::npos) << r.out;
    std::string log = readFile(dir.path() + "/cimomlog.txt");
    EXPECT_NE(log.find("-E- WXNThread::start: Exception while starting the thread IdleThread\n"),
              std::string::npos)
        << log;
}

} // namespace

namespace {

// A closure that notes the thread it ran on, waits until let go and notes
// when its last reference has gone.
struct KeptRun {
    std::mutex lock;
    std::condition_variable changed;
    bool letGo = false;
    bool ran = false;
    bool released = false;
    std::thread::id ranOn;
    long ranOnTask = 0;

    void waitFor(bool KeptRun::*flag)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return this->*flag; });
    }
    bool is(bool KeptRun::*flag)
    {
        std::lock_guard<std::mutex> hold(lock);
        return this->*flag;
    }
    void set(bool KeptRun::*flag)
    {
        std::lock_guard<std::mutex> hold(lock);
        this->*flag = true;
        changed.notify_all();
    }
};

class KeptClosure : public CI_Closure {
public:
    explicit KeptClosure(KeptRun& run) : _run(run) {}
    void apply() override
    {
        {
            std::lock_guard<std::mutex> hold(_run.lock);
            _run.ranOn = std::this_thread::get_id();
            _run.ranOnTask = ::syscall(SYS_gettid);
        }
        _run.set(&KeptRun::ran);
        _run.waitFor(&KeptRun::letGo);
    }

protected:
    ~KeptClosure() noexcept(false) override { _run.set(&KeptRun::released); }

private:
    KeptRun& _run;
};

void waitForIdleWorkers(unsigned count)
{
    while (WXNThread::idleKeptWorkers() < count)
        std::this_thread::yield();
}

} // namespace

TEST(WxnThreadKept, BusyWorkersAreNotWaitedForAndAnIdleOneTakesTheNextClosure)
{
    ASSERT_EQ(0u, WXNThread::idleKeptWorkers());
    KeptRun first;
    KeptRun second;
    WXNThread::launchKept(new KeptClosure(first));
    first.waitFor(&KeptRun::ran);
    // The first still runs: the second gets a worker of its own.
    WXNThread::launchKept(new KeptClosure(second));
    second.waitFor(&KeptRun::ran);
    EXPECT_NE(first.ranOn, second.ranOn);
    EXPECT_NE(std::this_thread::get_id(), first.ranOn);
    second.set(&KeptRun::letGo);
    first.set(&KeptRun::letGo);
    waitForIdleWorkers(2);
    // A worker lets its closure go before it waits for the next.
    EXPECT_TRUE(first.is(&KeptRun::released));
    EXPECT_TRUE(second.is(&KeptRun::released));

    KeptRun third;
    WXNThread::launchKept(new KeptClosure(third));
    third.waitFor(&KeptRun::ran);
    EXPECT_TRUE(third.ranOn == first.ranOn || third.ranOn == second.ranOn);
    EXPECT_EQ(1u, WXNThread::idleKeptWorkers());
    third.set(&KeptRun::letGo);
    waitForIdleWorkers(2);
    EXPECT_TRUE(third.is(&KeptRun::released));
}

namespace {

// A detached thread that asks for a kept worker; it goes as a connection's
// worker does, deleting itself in execute().
class KeptDetachedThread : public WXNThread {
public:
    explicit KeptDetachedThread(KeptRun& run) : WXNThread("KeptDetachedThread", true), _run(run)
    {
        runOnKeptWorker();
    }
    void execute() override
    {
        KeptRun& run = _run;
        {
            std::lock_guard<std::mutex> hold(run.lock);
            run.ranOn = std::this_thread::get_id();
        }
        run.set(&KeptRun::ran);
        run.waitFor(&KeptRun::letGo);
        delete this;
    }

private:
    KeptRun& _run;
};

size_t threadsOfThisProcess()
{
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

} // namespace

TEST(WxnThreadKept, ADetachedThreadThatAsksForItTakesAnIdleWorkerInsteadOfANewThread)
{
    // Each run lives on this stack: the test goes on only once its worker
    // is idle again, past its last look at the run (other workers may be
    // idle already, from earlier tests).
    KeptRun before;
    WXNThread::launchKept(new KeptClosure(before));
    before.waitFor(&KeptRun::ran);
    const unsigned idleBesideBefore = WXNThread::idleKeptWorkers();
    before.set(&KeptRun::letGo);
    waitForIdleWorkers(idleBesideBefore + 1);
    const size_t threads = threadsOfThisProcess();

    KeptRun run;
    ASSERT_EQ(0, (new KeptDetachedThread(run))->start());
    run.waitFor(&KeptRun::ran);
    const unsigned idleBesideRun = WXNThread::idleKeptWorkers();
    EXPECT_NE(std::this_thread::get_id(), run.ranOn);
    EXPECT_LE(threadsOfThisProcess(), threads) << "a thread was started for it";
    run.set(&KeptRun::letGo);
    waitForIdleWorkers(idleBesideRun + 1);
}

namespace {

// In a child of its own, since the shutdown is the process's: a worker's
// closure runs, and the shutdown begins while it runs or once the worker
// is idle after it. No worker is idle then, at once, long before an idle
// time could run out (status 3 else), and the worker's thread stays for the
// exit (status 4 else; 0 when it does).
[[noreturn]] void keptWorkerAcrossTheShutdown(bool idleFirst)
{
    KeptRun run;
    WXNThread::launchKept(new KeptClosure(run));
    run.waitFor(&KeptRun::ran);
    if (!idleFirst)
        CI_ShutdownRegistry::std()->shutdown();
    run.set(&KeptRun::letGo);
    run.waitFor(&KeptRun::released);
    if (idleFirst) {
        waitForIdleWorkers(1);
        CI_ShutdownRegistry::std()->shutdown();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WXNThread::idleKeptWorkers() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (WXNThread::idleKeptWorkers() != 0)
        std::exit(3);
    // Long enough for a thread that ends to be gone from the list.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string task = "/proc/self/task/" + std::to_string(run.ranOnTask);
    std::exit(::access(task.c_str(), F_OK) == 0 ? 0 : 4);
}

} // namespace

// Once the shutdown has begun, a worker whose closure ends waits for the
// exit: ending then would race the thread's own end, where libraries free
// what they keep for it, with the process's exit.
TEST(WxnThreadKeptDeathTest, AWorkerWhoseClosureEndsAfterTheShutdownBeganStaysForTheExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(keptWorkerAcrossTheShutdown(false), ::testing::ExitedWithCode(0), "");
}

// So does an idle one, which is idle no more: its idle time running out
// would end it in the same race (the crypto library's state for it leaked
// at a server's exit, now and then).
TEST(WxnThreadKeptDeathTest, AnIdleWorkerStaysForTheExitOnceTheShutdownBegan)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(keptWorkerAcrossTheShutdown(true), ::testing::ExitedWithCode(0), "");
}

namespace {

void reportTeardownAtExit()
{
    std::fprintf(stderr, "a teardown may begin at the exit: %d\n", WXNThread::beginTeardown() ? 1 : 0);
}

} // namespace

// The exit waits for a teardown begun before it, and lets none begin after
// it. In children of their own, since the exit is the process's.
TEST(WxnThreadKeptDeathTest, TheExitWaitsForTeardownsBegunBeforeItAndAllowsNoneAfter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> begun{false};
            std::thread([&begun] {
                if (!WXNThread::beginTeardown())
                    return;
                begun = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::fprintf(stderr, "torn down\n");
                WXNThread::endTeardown();
            }).detach();
            while (!begun)
                std::this_thread::yield();
            CI_ShutdownRegistry::std()->shutdown();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "torn down");
    EXPECT_EXIT(
        {
            // The kept workers exist, as in a server that has served.
            (void)WXNThread::idleKeptWorkers();
            // Registered before the shutdown, so it runs after the exit's wait.
            std::atexit(&reportTeardownAtExit);
            CI_ShutdownRegistry::std()->shutdown();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "a teardown may begin at the exit: 0");
}
