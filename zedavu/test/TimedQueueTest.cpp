// The timed queue: order and due times, periodic jobs, sticky jobs with
// their handles, the immediate take, close, drain, bounded pushes, and the
// reference held for every queued closure.
#include <gtest/gtest.h>

#include <errno.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CI_ActivityRecorder.h"
#include "CI_Closure.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "CI_TimedQueue.h"

namespace {

using Clock = std::chrono::steady_clock;
using Job = CI_TimedQueue::CI_TimedQJob;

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

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Closures still alive: every test ends with none, so a lost or extra
// reference shows.
std::atomic<int> liveTasks{0};

// What ran, in order, with the time since the test's start.
struct RunLog {
    std::mutex mu;
    std::vector<std::string> labels;
    std::vector<double> at;
    std::vector<std::string> threads;
    Clock::time_point t0 = Clock::now();

    void add(std::string const& label)
    {
        std::string name(CI_Thread::getSelf()->getName().data());
        std::lock_guard<std::mutex> g(mu);
        labels.push_back(label);
        at.push_back(since(t0));
        threads.push_back(name);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(mu);
        return labels.size();
    }
    std::vector<std::string> order()
    {
        std::lock_guard<std::mutex> g(mu);
        return labels;
    }
    std::vector<double> times()
    {
        std::lock_guard<std::mutex> g(mu);
        return at;
    }
};

class Task : public CI_Closure {
public:
    Task(RunLog* log, std::string label, std::function<void()> body = nullptr)
        : _log(log), _label(std::move(label)), _body(std::move(body))
    {
        ++liveTasks;
    }
    void apply() override
    {
        if (_log != nullptr)
            _log->add(_label);
        if (_body)
            _body();
    }

protected:
    ~Task() noexcept(false) override { --liveTasks; }

private:
    RunLog* _log;
    std::string _label;
    std::function<void()> _body;
};

CI_Closure* task(RunLog& log, std::string label, std::function<void()> body = nullptr)
{
    return new Task(&log, std::move(label), std::move(body));
}

// A gate a job waits at until the test opens it.
struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    bool reached = false;
    void pass()
    {
        std::unique_lock<std::mutex> g(mu);
        reached = true;
        cv.notify_all();
        cv.wait(g, [this] { return open; });
    }
    void waitReached()
    {
        std::unique_lock<std::mutex> g(mu);
        cv.wait(g, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard<std::mutex> g(mu);
        open = true;
        cv.notify_all();
    }
};

CI_AbsTime fromNow(double seconds)
{
    return CI_AbsTime() + CI_RelTime(seconds);
}

class TimedQueueTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(liveTasks.load(), 0); }
    void TearDown() override
    {
        if (q != nullptr)
            finish();
        EXPECT_TRUE(eventually([] { return liveTasks.load() == 0; }))
            << liveTasks.load() << " closures never released";
    }

    CI_TimedQueue* make(unsigned int workers, CI_String const& name = CI_String("TQ"))
    {
        q = new CI_TimedQueue(name);
        q->addThreads(workers);
        return q;
    }
    // Closes the queue, lets its workers leave and gives up the creator's
    // reference; jobs still waiting are released by the destruction.
    void finish()
    {
        q->close();
        EXPECT_TRUE(eventually([this] { return q->threadCount() == 0; }));
        q->detach();
        q = nullptr;
    }

    CI_TimedQueue* q = nullptr;
};

TEST_F(TimedQueueTest, EqualDueTimesRunInPushOrderAndFrontFirst)
{
    RunLog log;
    make(0);
    CI_AbsTime due = fromNow(0.1);
    q->push(task(log, "a"), due, 0);
    q->push(task(log, "b"), due, 0);
    q->push(task(log, "c"), due, 0);
    q->pushFront(task(log, "front"), due);
    q->push(task(log, "later"), fromNow(0.2), 0);
    q->pushFront(task(log, "now"));
    q->push(task(log, "now2"));
    EXPECT_EQ(q->size(), 7u);
    EXPECT_EQ(q->capacity(), 0u);
    q->addThreads(1);
    ASSERT_TRUE(eventually([&] { return log.count() == 7; }));
    std::vector<std::string> want = {"now", "now2", "front", "a", "b", "c", "later"};
    EXPECT_EQ(log.order(), want);
    EXPECT_EQ(q->size(), 0u);
}

TEST_F(TimedQueueTest, JobsRunAtTheirOwnDueTimeNotBefore)
{
    RunLog log;
    make(1, CI_String("Keep"));
    // The worker sleeps for the late job; an earlier one pushed afterwards
    // must wake it.
    q->push(task(log, "late"), CI_RelTime(2.0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    q->push(task(log, "early"), CI_RelTime(0.2), 0);
    q->push(task(log, "soon"), CI_RelTime(0.005), 0);
    ASSERT_TRUE(eventually([&] { return log.count() == 3; }));
    std::vector<std::string> want = {"soon", "early", "late"};
    EXPECT_EQ(log.order(), want);
    std::vector<double> at = log.times();
    EXPECT_GE(at[1], 0.05 + 0.2 - 0.011);
    EXPECT_LT(at[1], 1.5) << "the early job waited for the late one";
    EXPECT_GE(at[2], 2.0 - 0.011);
    std::lock_guard<std::mutex> g(log.mu);
    EXPECT_EQ(log.threads[0], "Keep #1");
}

TEST_F(TimedQueueTest, SeveralWorkersEachWaitForTheirOwnJob)
{
    RunLog log;
    make(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Pushed latest first, so every push lands before the claimed nodes.
    const double dues[] = {0.9, 0.6, 0.3};
    for (double d : dues)
        q->push(task(log, std::to_string(static_cast<int>(d * 10))), CI_RelTime(d), 0);
    ASSERT_TRUE(eventually([&] { return log.count() == 3; }));
    std::vector<std::string> want = {"3", "6", "9"};
    EXPECT_EQ(log.order(), want);
    std::vector<double> at = log.times();
    for (size_t i = 0; i < 3; ++i) {
        double due = 0.05 + 0.3 * static_cast<double>(i + 1);
        EXPECT_GE(at[i], due - 0.011) << "job " << i;
        EXPECT_LT(at[i], due + 0.25) << "job " << i;
    }
}

TEST_F(TimedQueueTest, PeriodEndCountsFromTheEndOfTheRunPeriodFrontFromTheTake)
{
    struct Case {
        const char* name;
        dv_bool_t front;
        double minGap;
        double maxGap;
    } cases[] = {
        // Each run lasts 0.25 s and the period is 0.3 s.
        {"period_end", 0, 0.55 - 0.011, 5.0},
        {"period_front", 1, 0.3 - 0.011, 0.5},
    };
    for (Case const& c : cases) {
        RunLog log;
        make(1);
        q->push(task(log, c.name,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }),
                CI_RelTime(0.0), CI_RelTime(0.3), c.front);
        ASSERT_TRUE(eventually([&] { return log.count() >= 3; })) << c.name;
        finish();
        std::vector<double> at = log.times();
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_GE(at[i] - at[i - 1], c.minGap) << c.name << " run " << i;
            EXPECT_LT(at[i] - at[i - 1], c.maxGap) << c.name << " run " << i;
        }
        ASSERT_TRUE(eventually([] { return liveTasks.load() == 0; })) << c.name;
    }
}

TEST_F(TimedQueueTest, PeriodicTimeRepeatsAtItsNextPoint)
{
    RunLog log;
    make(1);
    // Every second, on the second.
    CI_PrdTime everySecond(CI_PrdTime::secondOfMinute, CI_PrdTime::Test::modulo(1, 0));
    std::vector<CI_AbsTime> runs;
    std::mutex mu;
    q->push(task(log, "tick",
                 [&] {
                     std::lock_guard<std::mutex> g(mu);
                     runs.push_back(CI_AbsTime());
                 }),
            CI_RelTime(0.0), everySecond, 0);
    ASSERT_TRUE(eventually([&] { return log.count() >= 3; }));
    finish();
    // A job may be taken up to 10 ms early, so look for the nearest second.
    std::lock_guard<std::mutex> g(mu);
    std::vector<long> seconds;
    for (size_t i = 1; i < 3; ++i) {
        double t = runs[i].seconds() + runs[i].nanoseconds() / 1e9;
        long whole = std::lround(t);
        EXPECT_LT(std::fabs(t - static_cast<double>(whole)), 0.3) << "run " << i;
        seconds.push_back(whole);
    }
    EXPECT_EQ(seconds[1], seconds[0] + 1);
}

TEST_F(TimedQueueTest, CloseWithFlushRunsEverythingWithoutLeavesItForDrain)
{
    for (dv_bool_t flush : {1, 0}) {
        RunLog log;
        make(2);
        for (int i = 0; i < 5; ++i)
            q->push(task(log, std::to_string(i)), CI_RelTime(30.0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Clock::time_point t0 = Clock::now();
        q->close(flush);
        EXPECT_TRUE(q->isClosed());
        ASSERT_TRUE(eventually([&] { return q->threadCount() == 0; })) << "flush " << flush;
        EXPECT_LT(since(t0), 5.0);
        EXPECT_EQ(log.count(), flush ? 5u : 0u) << "flush " << flush;
        EXPECT_EQ(q->size(), flush ? 0u : 5u) << "flush " << flush;
        EXPECT_EQ(liveTasks.load(), flush ? 0 : 5) << "flush " << flush;
        CI_Closure* refused = task(log, "refused");
        EXPECT_THROW(q->push(refused), CI_ExWarningCI_EQUECLOSED);
        refused->detach();   // a refused closure stays with the caller
        q->drain();
        EXPECT_EQ(q->size(), 0u);
        EXPECT_EQ(liveTasks.load(), 0) << "flush " << flush;
        q->detach();
        q = nullptr;
        EXPECT_EQ(log.count(), flush ? 5u : 0u);
    }
}

TEST_F(TimedQueueTest, StickyJobRunsOnceAndCanBeRescheduledAfterItRan)
{
    RunLog log;
    CI_ActivityRecorder* ar = new CI_ActivityRecorder();
    q = new CI_TimedQueue(CI_String("Sticky"));
    q->connectActivityRecorder(ar);
    q->addThreads(1);

    Gate gate;
    Job* job = q->pushSticky(task(log, "sticky", [&] { gate.pass(); }), CI_RelTime(0.0));
    ASSERT_NE(job, nullptr);
    gate.waitReached();
    // While it runs.
    EXPECT_EQ(q->Reschedule(job, CI_RelTime(0.0)), EBUSY);
    gate.release();
    ASSERT_TRUE(eventually([&] { return ar->getBacklog() == 0; }));
    EXPECT_EQ(q->size(), 0u);

    // Completed: the node still holds the closure, which runs again and is
    // counted like a new push.
    EXPECT_EQ(liveTasks.load(), 1);
    for (int round = 2; round <= 3; ++round) {
        ASSERT_EQ(q->Reschedule(job, CI_RelTime(0.05)), 0);
        EXPECT_EQ(ar->getBacklog(), 1u);
        ASSERT_TRUE(eventually([&] { return log.count() == static_cast<size_t>(round); }));
        ASSERT_TRUE(eventually([&] { return ar->getBacklog() == 0; }));
        EXPECT_EQ(q->size(), 0u);
    }
    EXPECT_NE(q->getClosure(job), nullptr);
    EXPECT_EQ(liveTasks.load(), 1);
    q->Delete(&job);
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(liveTasks.load(), 0);
    EXPECT_EQ(ar->getBacklog(), 0u);
    ar->detach();
}

TEST_F(TimedQueueTest, RescheduleMovesAWaitingJobAndKeepsTheCount)
{
    RunLog log;
    make(1);
    Job* job = q->pushSticky(task(log, "moved"), CI_RelTime(30.0));
    q->push(task(log, "marker"), CI_RelTime(0.3), 0);
    EXPECT_EQ(q->size(), 2u);
    ASSERT_EQ(q->Reschedule(job, CI_RelTime(0.1)), 0);
    EXPECT_EQ(q->size(), 2u);
    EXPECT_GT(job->getDueTime(), fromNow(0.0));
    EXPECT_LT(job->getDueTime(), fromNow(0.2));
    ASSERT_TRUE(eventually([&] { return log.count() == 2; }));
    std::vector<std::string> want = {"moved", "marker"};
    EXPECT_EQ(log.order(), want);
    q->remove(&job);
    EXPECT_EQ(job, nullptr);
}

TEST_F(TimedQueueTest, DeleteWaitingJobReleasesItUnrun)
{
    RunLog log;
    make(1);
    Job* plain = q->pushSticky(task(log, "plain"), CI_RelTime(0.3));
    Job* periodic = q->pushSticky(task(log, "periodic"), CI_RelTime(0.3), CI_RelTime(0.1), 0);
    EXPECT_EQ(q->size(), 2u);
    EXPECT_EQ(liveTasks.load(), 2);
    q->Delete(&plain);
    q->Delete(&periodic);
    EXPECT_EQ(q->size(), 0u);
    EXPECT_EQ(liveTasks.load(), 0);
    Job* none = nullptr;
    q->Delete(&none);   // nothing to do
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(TimedQueueTest, DeleteWhileRunningLetsTheRunFinishAndStopsThePeriod)
{
    for (dv_bool_t front : {0, 1}) {
        RunLog log;
        make(1);
        Gate gate;
        Job* job = q->pushSticky(task(log, "periodic", [&] { gate.pass(); }), CI_RelTime(0.0),
                                 CI_RelTime(0.05), front);
        gate.waitReached();
        Clock::time_point t0 = Clock::now();
        q->Delete(&job);
        EXPECT_LT(since(t0), 1.0) << "Delete waited for the run";
        EXPECT_EQ(job, nullptr);
        gate.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(log.count(), 1u) << "front " << front;
        EXPECT_EQ(q->size(), 0u) << "front " << front;
        finish();
        ASSERT_TRUE(eventually([] { return liveTasks.load() == 0; })) << "front " << front;
    }
}

TEST_F(TimedQueueTest, PeriodicStickyJobKeepsOneHandleAndTakesANewPeriod)
{
    RunLog log;
    make(1);
    Job* job = q->pushSticky(task(log, "p"), CI_RelTime(0.0), CI_RelTime(0.05), 0);
    CI_Closure* c = q->getClosure(job);
    ASSERT_TRUE(eventually([&] { return log.count() >= 3; }));
    EXPECT_EQ(q->getClosure(job), c);
    EXPECT_EQ(q->resetPeriod(job, CI_RelTime(30.0)), 0);
    // The new period counts from the next rescheduling.
    size_t seen = log.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(log.count(), seen + 1);
    // Brought forward by hand.
    size_t before = log.count();
    ASSERT_EQ(q->Reschedule(job, CI_RelTime(0.0)), 0);
    ASSERT_TRUE(eventually([&] { return log.count() == before + 1; }));
    EXPECT_EQ(q->size(), 1u);
    q->Delete(&job);
    EXPECT_EQ(q->size(), 0u);
}

TEST_F(TimedQueueTest, NextDueAtTheEndOfTimeStopsTheRepetition)
{
    RunLog log;
    make(1);
    Job* job = q->pushSticky(task(log, "once more"), CI_RelTime(0.0), CI_RelTime(0.05), 0);
    // An absolute time is no period: the next occurrence goes to the end of
    // time, one nanosecond early, and no longer repeats.
    ASSERT_EQ(q->resetPeriod(job, CI_AbsTime()), 0);
    ASSERT_TRUE(eventually([&] { return log.count() >= 1 && q->size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    size_t runs = log.count();
    EXPECT_LE(runs, 2u);
    EXPECT_EQ(q->size(), 1u);
    // Plain now: it can neither be moved nor given a period.
    EXPECT_EQ(q->Reschedule(job, CI_RelTime(0.0)), ERANGE);
    CI_Closure* c = q->pull(CI_RelTime(1.0));
    ASSERT_NE(c, nullptr);
    c->detach();
    q->Delete(&job);
    EXPECT_EQ(log.count(), runs);
}

TEST_F(TimedQueueTest, HandleErrors)
{
    RunLog log;
    make(0);
    EXPECT_EQ(q->Reschedule(nullptr, CI_RelTime(0.0)), EFAULT);
    EXPECT_EQ(q->resetPeriod(nullptr, CI_RelTime(1.0)), EFAULT);
    try {
        q->getClosure(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(e.getCode(), CI_EASSERTFAIL);
        EXPECT_STREQ(e.getArg(1).data(), "job != NULL");
    }
    Job* job = q->pushSticky(task(log, "x"), CI_RelTime(10.0));
    EXPECT_EQ(q->resetPeriod(job, CI_RelTime(1.0)), ERANGE);
    q->close();
    EXPECT_THROW(q->Reschedule(job, CI_RelTime(0.0)), CI_ExWarningCI_EQUECLOSED);
    CI_Closure* refused = task(log, "y");
    EXPECT_THROW(q->pushSticky(refused, CI_RelTime(0.0)), CI_ExWarningCI_EQUECLOSED);
    refused->detach();
    q->Delete(&job);
    EXPECT_EQ(liveTasks.load(), 0);
}

TEST_F(TimedQueueTest, PullTakesTheEarliestWhateverItsDueTime)
{
    RunLog log;
    make(0);
    q->push(task(log, "late"), CI_RelTime(600.0), 0);
    q->push(task(log, "overdue"), CI_AbsTime() - CI_RelTime(2.0), 0);
    Job* sticky = q->pushSticky(task(log, "sticky"), CI_RelTime(30.0));
    q->push(task(log, "periodic"), CI_RelTime(20.0), CI_RelTime(900.0), 0);
    EXPECT_EQ(q->size(), 4u);

    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) {
        CI_Closure* c = q->pull(CI_RelTime(1.0));
        c->apply();
        c->detach();
    }
    std::vector<std::string> want = {"overdue", "periodic", "sticky", "late"};
    EXPECT_EQ(log.order(), want);
    // The periodic job was queued again; the sticky one stays for its handle.
    EXPECT_EQ(q->size(), 1u);
    EXPECT_EQ(liveTasks.load(), 2);
    ASSERT_EQ(q->Reschedule(sticky, CI_RelTime(0.0)), 0);
    EXPECT_EQ(q->size(), 2u);
    CI_Closure* again = q->pull(CI_RelTime(1.0));
    EXPECT_EQ(again, q->getClosure(sticky));
    again->detach();
    q->Delete(&sticky);

    q->drain();
    EXPECT_EQ(q->size(), 0u);
    Clock::time_point t0 = Clock::now();
    try {
        q->pull(CI_RelTime(0.2));
        ADD_FAILURE() << "no time-out";
    } catch (CI_ExWarning const& e) {
        EXPECT_EQ(e.getCode(), ETIME);
    }
    EXPECT_GE(since(t0), 0.15);
    q->close();
    EXPECT_THROW(q->pull(CI_RelTime(0.2)), CI_ExWarningCI_EQUECLOSED);
}

TEST_F(TimedQueueTest, BoundedQueueMakesPushesWaitForRoom)
{
    RunLog log;
    q = new CI_TimedQueue(CI_String("Bounded"), 2);
    q->push(task(log, "1"), CI_RelTime(60.0), 0);
    q->push(task(log, "2"), CI_RelTime(60.0), 0);
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        q->push(task(log, "3"), CI_RelTime(60.0), 0);
        pushed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(pushed.load());
    CI_Closure* c = q->pull(CI_RelTime(1.0));
    c->detach();
    ASSERT_TRUE(eventually([&] { return pushed.load(); }));
    producer.join();
    EXPECT_EQ(q->size(), 2u);

    // A full queue that closes refuses the waiting push.
    std::atomic<bool> refused{false};
    std::thread late([&] {
        CI_Closure* mine = task(log, "4");
        try {
            q->push(mine, CI_RelTime(60.0), 0);
        } catch (CI_ExWarningCI_EQUECLOSED const&) {
            refused = true;
            mine->detach();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    q->close();
    late.join();
    EXPECT_TRUE(refused.load());
}

TEST_F(TimedQueueTest, FailingJobsAreLoggedAndExitJobsEndTheirWorker)
{
    RunLog log;
    make(2);
    Job* job = q->pushSticky(
        task(log, "warns", [] { CI_ExWarning(CI_EQUECLOSED).throwThis(); }), CI_RelTime(0.0));
    ASSERT_TRUE(eventually([&] { return log.count() == 1; }));
    // The worker goes on; the sticky job can run again.
    ASSERT_TRUE(eventually([&] { return q->Reschedule(job, CI_RelTime(0.0)) == 0; }));
    ASSERT_TRUE(eventually([&] { return log.count() == 2; }));
    // Workers count themselves in once running, which a loaded machine delays.
    EXPECT_TRUE(eventually([&] { return q->threadCount() == 2; })) << q->threadCount();

    // An exit job ends one worker; the other runs what is left.
    q->push(task(log, "after"), CI_RelTime(0.3), 0);
    q->removeThreads(1);
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 1; }));
    ASSERT_TRUE(eventually([&] { return log.count() == 3; }));
    q->addThreads(1);
    q->push(task(log, "named", [] {
        std::string name(CI_Thread::getSelf()->getName().data());
        EXPECT_EQ(name.compare(0, 4, "TQ #"), 0) << name;
    }));
    ASSERT_TRUE(eventually([&] { return log.count() == 4; }));
    q->Delete(&job);
}

// Producers, workers and handle owners at once (run under ThreadSanitizer
// too): every plain job runs exactly once and never before it is due.
TEST_F(TimedQueueTest, ConcurrentUseRunsEveryJobOnceAndNotEarly)
{
    make(4);
    const int kProducers = 4;
    const int kJobs = 60;
    std::atomic<int> ran{0};
    std::atomic<int> early{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            std::mt19937 rng(static_cast<unsigned>(p) + 1);
            std::uniform_int_distribution<int> ms(0, 300);
            std::vector<Job*> handles;
            for (int i = 0; i < kJobs; ++i) {
                CI_AbsTime due = fromNow(ms(rng) / 1000.0);
                q->push(new Task(nullptr, "", [&ran, &early, due] {
                            if (due - CI_AbsTime() > CI_RelTime(0.011))
                                ++early;
                            ++ran;
                        }),
                        due, i % 3 == 0);
                if (i % 5 == 0)
                    handles.push_back(q->pushSticky(new Task(nullptr, ""), CI_RelTime(0.5),
                                                    CI_RelTime(0.01), i % 2));
            }
            for (Job* h : handles)
                q->Reschedule(h, CI_RelTime(ms(rng) / 1000.0), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
            for (Job* h : handles)
                q->Delete(&h);
        });
    }
    for (std::thread& t : producers)
        t.join();
    ASSERT_TRUE(eventually([&] { return ran.load() == kProducers * kJobs; }));
    EXPECT_EQ(early.load(), 0);
    EXPECT_TRUE(eventually([&] { return q->size() == 0; }));
}

}  // namespace
