// Server queues: worker pools and their names, job failures, retiring
// workers, activity recorders, drain and the report of all queues.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CI_ActivityRecorder.h"
#include "CI_Closure.h"
#include "CI_Errors.h"
#include "CI_Event.h"
#include "CI_Exception.h"
#include "CI_ServerQueue.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "dv_si_thread.h"

namespace {

template <class F>
bool eventually(F cond)
{
    for (int i = 0; i < 20000; i++) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// A job running any function; counts the jobs that were released.
std::atomic<int> jobsFreed{0};

class Job : public CI_Closure {
public:
    explicit Job(std::function<void()> f) : _f(std::move(f)) {}
    void apply() override { _f(); }

protected:
    ~Job() noexcept(false) override { jobsFreed++; }

private:
    std::function<void()> _f;
};

CI_Closure* job(std::function<void()> f)
{
    return new Job(std::move(f));
}

template <class T>
struct Ref {
    explicit Ref(T* p) : p(p) {}
    ~Ref()
    {
        if (p)
            p->detach();
    }
    T* operator->() const { return p; }
    T* p;
};

std::string text(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

std::string currentName()
{
    return text(CI_Thread::getSelf()->getName());
}

std::string report()
{
    std::ostringstream os;
    CI_ServerQueue::dump(os);
    return os.str();
}

// The report's lines for the queue whose first line is exactly nameLine
// (name and workers), that line included.
std::vector<std::string> reportOf(std::string const& rep, std::string const& start)
{
    std::vector<std::string> lines;
    std::istringstream in(rep);
    std::string line;
    while (std::getline(in, line)) {
        if (lines.empty() && line.rfind(start, 0) != 0)
            continue;
        lines.push_back(line);
        if (lines.size() == 6)
            break;
    }
    return lines;
}

// Names of the live, running threads whose names begin with prefix.
std::set<std::string> runningThreads(std::string const& prefix)
{
    std::set<std::string> names;
    CI_Thread::ThreadList list = CI_Thread::enumerate();
    for (size_t i = 0; i < list.size(); i++) {
        std::string n = text(list[i]->_name);
        if (list[i]->_state == THREAD_STARTED && n.rfind(prefix, 0) == 0)
            names.insert(n);
    }
    return names;
}

// Class-library threads still ending while the process exits race with the
// destruction of the library's statics; shut the registry down (the manager
// leaves) and let every thread the library started finish first.
class QuietExit : public ::testing::Environment {
public:
    void TearDown() override
    {
        CI_ShutdownRegistry::std()->shutdown();
        // Counts threads from their creation, so also one not yet running.
        si_timespec_t limit = {30, 0};
        EXPECT_EQ(0, dv_si_thread_waitexit(&limit)) << "threads still running at exit";
    }
};

::testing::Environment* const quietExit = ::testing::AddGlobalTestEnvironment(new QuietExit);

// Closes the queue and waits for its workers to leave.
void closeAndWait(CI_ServerQueue* q)
{
    q->close();
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 0; }));
}

}  // namespace

TEST(ServerQueue, WorkersAreNamedAndNumbered)
{
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Delivery")));
    EXPECT_TRUE(q->getName() == "Delivery");
    q->addThreads(2);
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 2; }));
    EXPECT_TRUE(eventually([] {
        return runningThreads("Delivery") == std::set<std::string>{"Delivery #1", "Delivery #2"};
    }));

    q->removeThreads(1);
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 1; }));
    q->addThreads(1);
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 2; }));
    EXPECT_TRUE(eventually([] { return runningThreads("Delivery").count("Delivery #3") == 1; }));
    EXPECT_TRUE(eventually([] { return runningThreads("Delivery").size() == 2; }));

    q->addThreads(0);
    EXPECT_EQ(2, q->threadCount());
    closeAndWait(q.p);
}

TEST(ServerQueue, UnnamedQueueAndMyQueue)
{
    Ref<CI_ServerQueue> q(new CI_ServerQueue(8u));
    EXPECT_TRUE(q->getName() == "ServerQueue");
    EXPECT_EQ(8u, q->capacity());
    q->addThreads(1);

    std::mutex m;
    std::string name;
    CI_ServerQueue* mine = nullptr;
    CI_ManualEvent done(0);
    q->push(job([&] {
        std::lock_guard<std::mutex> g(m);
        name = currentName();
        mine = CI_ServerQueue::myQueue();
        done.set();
    }));
    done.wait();
    {
        std::lock_guard<std::mutex> g(m);
        EXPECT_EQ("ServerQueue #1", name);
        EXPECT_EQ(q.p, mine);
    }

    try {
        CI_ServerQueue::myQueue();
        ADD_FAILURE() << "myQueue answered on a thread that serves no queue";
    } catch (CI_ExWarning const&) {
        ADD_FAILURE() << "milder than an error";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_ENOTSRVTHREAD, e.getCode());
    }
    closeAndWait(q.p);
}

// The exit jobs go to the front: two workers leave before any queued job is
// taken, and the one left runs all of them.
TEST(ServerQueue, RemovedWorkersLeaveBeforeQueuedJobs)
{
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Retire")));
    q->addThreads(3);
    CI_ManualEvent gate(0);
    std::atomic<int> blocked{0};
    for (int i = 0; i < 3; i++)
        q->push(job([&] {
            blocked++;
            gate.wait();
        }));
    ASSERT_TRUE(eventually([&] { return blocked.load() == 3; }));

    std::mutex m;
    std::vector<std::string> ranOn;
    for (int i = 0; i < 10; i++)
        q->push(job([&] {
            std::lock_guard<std::mutex> g(m);
            ranOn.push_back(currentName());
        }));
    q->removeThreads(2);
    EXPECT_EQ(12u, q->size());
    gate.set();

    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> g(m);
        return ranOn.size() == 10;
    }));
    EXPECT_TRUE(eventually([&] { return q->threadCount() == 1; }));
    {
        std::lock_guard<std::mutex> g(m);
        for (auto const& n : ranOn)
            EXPECT_EQ(ranOn[0], n);
    }
    EXPECT_TRUE(eventually([] { return runningThreads("Retire").size() == 1; }));
    closeAndWait(q.p);
}

TEST(ServerQueue, ErrorInJobIsLoggedAndWorkerGoesOn)
{
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Faulty")));
    q->addThreads(1);
    std::atomic<int> after{0};
    q->push(job([] { CI_ExWarning(CI_EQUECLOSED).throwThis(); }));
    q->push(job([] { CI_ExError(CI_ENOTSRVTHREAD).throwThis(); }));
    q->push(job([&] { after++; }));
    ASSERT_TRUE(eventually([&] { return after.load() == 1; }));
    EXPECT_EQ(1, q->threadCount());

    // Both failures reached the exception log at their own levels, chained
    // with the worker's name.
    bool warning = false, error = false;
    unsigned int pos = 0, missed = 0;
    CI_String item;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed)) {
        std::string t = text(item);
        if (t.find("CI-W-ESRVTHEXCEPTION-Service thread closure for queue Faulty #1 threw") !=
                std::string::npos &&
            t.find("CI-EQUECLOSED-") != std::string::npos)
            warning = true;
        if (t.find("CI-E-ESRVTHEXCEPTION-Service thread closure for queue Faulty #1 threw") !=
                std::string::npos &&
            t.find("CI-ENOTSRVTHREAD-") != std::string::npos)
            error = true;
    }
    EXPECT_TRUE(warning);
    EXPECT_TRUE(error);
    closeAndWait(q.p);
}

// A job that leaves other than by an error-level exception (here the exit of
// its thread) ends its worker; the pool shrinks and the counts stay right.
TEST(ServerQueue, JobThatEndsItsThreadRetiresTheWorker)
{
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Quitter")));
    Ref<CI_ActivityRecorder> ar(new CI_ActivityRecorder());
    q->connectActivityRecorder(ar.p);
    q->addThreads(2);
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 2; }));
    q->push(job([] { CI_Thread::exit(nullptr); }));
    EXPECT_TRUE(eventually([&] { return q->threadCount() == 1; }));
    std::atomic<int> ran{0};
    q->push(job([&] { ran++; }));
    ar->waitForQuiet();
    EXPECT_EQ(1, ran.load());
    EXPECT_EQ(0u, ar->getBacklog());
    EXPECT_TRUE(eventually([] { return runningThreads("Quitter").size() == 1; }));
    closeAndWait(q.p);
}

TEST(ServerQueue, ActivityRecorderWaitsForEveryJob)
{
    Ref<CI_ActivityRecorder> ar(new CI_ActivityRecorder());
    Ref<CI_ServerQueue> a(new CI_ServerQueue(CI_String("RecA"), 3u));
    Ref<CI_ServerQueue> b(new CI_ServerQueue(CI_String("RecB")));
    a->connectActivityRecorder(ar.p);
    b->connectActivityRecorder(ar.p);
    a->addThreads(2);
    b->addThreads(1);

    std::atomic<int> finished{0};
    std::atomic<int> pendingAtQuiet{-1};
    for (int i = 0; i < 40; i++) {
        (i % 2 ? a : b)->push(job([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            finished++;
        }));
    }
    ar->waitForQuiet();
    pendingAtQuiet = 40 - finished.load();
    EXPECT_EQ(0, pendingAtQuiet.load());
    EXPECT_EQ(0u, ar->getBacklog());

    // A push refused by a closed queue is not counted.
    b->close();
    CI_Closure* refused = job([] {});
    EXPECT_THROW(b->push(refused), CI_ExWarningCI_EQUECLOSED);
    refused->detach();
    EXPECT_EQ(0u, ar->getBacklog());
    ar->waitForQuiet();
    closeAndWait(a.p);
    closeAndWait(b.p);
}

TEST(ServerQueue, ConnectingARecorderNeedsAnIdleEmptyQueue)
{
    Ref<CI_ActivityRecorder> ar(new CI_ActivityRecorder());
    auto expectPrecondition = [&](CI_ServerQueue* q, const char* what) {
        try {
            q->connectActivityRecorder(ar.p);
            ADD_FAILURE() << what << ": connected";
        } catch (CI_ExError const&) {
            ADD_FAILURE() << what << ": milder than fatal";
        } catch (CI_ExFatal const& e) {
            EXPECT_EQ(CI_EPRECONDFAIL, e.getCode()) << what;
            EXPECT_TRUE(e.getArg(1) == "size_nolock() == 0 && _threadCount == 0") << what;
        }
    };
    {
        Ref<CI_ServerQueue> q(new CI_ServerQueue());
        q->push(job([] {}));
        expectPrecondition(q.p, "queued job");
    }
    {
        Ref<CI_ServerQueue> q(new CI_ServerQueue());
        q->addThreads(1);
        ASSERT_TRUE(eventually([&] { return q->threadCount() == 1; }));
        expectPrecondition(q.p, "worker");
        closeAndWait(q.p);
        q->connectActivityRecorder(ar.p);  // no workers left: allowed
        q->connectActivityRecorder(nullptr);
    }
}

// drain discards queued jobs without running them, balances the recorder and
// lets producers that wait on a full queue go on.
TEST(ServerQueue, DrainDiscardsJobsAndReleasesBlockedProducers)
{
    jobsFreed = 0;
    Ref<CI_ActivityRecorder> ar(new CI_ActivityRecorder());
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Drained"), 2u));
    q->connectActivityRecorder(ar.p);
    std::atomic<int> ran{0};
    q->push(job([&] { ran++; }));
    q->push(job([&] { ran++; }));

    std::atomic<int> pushed{0};
    std::vector<std::thread> producers;
    for (int i = 0; i < 2; i++)
        producers.emplace_back([&] {
            q->push(job([&] { ran++; }));
            pushed++;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(0, pushed.load()) << "push into a full queue did not wait";
    EXPECT_EQ(4u, ar->getBacklog());

    q->drain();
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(2, pushed.load());
    EXPECT_EQ(0, ran.load());
    EXPECT_EQ(2, jobsFreed.load());
    EXPECT_EQ(2u, q->size());
    EXPECT_EQ(2u, ar->getBacklog());

    // The tracked length agrees with the queue.
    std::vector<std::string> lines = reportOf(report(), "         Drained [");
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("Current size 2, max 4; processed entries 0", lines[1]);

    q->addThreads(1);
    ar->waitForQuiet();
    EXPECT_EQ(2, ran.load());
    lines = reportOf(report(), "         Drained [");
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("Current size 0, max 4; processed entries 2", lines[1]);
    closeAndWait(q.p);
}

// Several producers on a bounded queue served by several workers: every job
// runs exactly once.
TEST(ServerQueue, BoundedPoolUnderLoadRunsEveryJobOnce)
{
    const int producers = 4, perProducer = 500;
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Load"), 4u));
    q->addThreads(4);
    std::vector<std::atomic<int>> ran(producers * perProducer);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; p++)
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; i++) {
                int id = p * perProducer + i;
                q->push(job([&ran, id] { ran[id]++; }));
            }
        });
    for (auto& t : threads)
        t.join();
    closeAndWait(q.p);
    for (int i = 0; i < producers * perProducer; i++)
        ASSERT_EQ(1, ran[i].load()) << "job " << i;
    EXPECT_EQ(0u, q->size());
    std::vector<std::string> lines = reportOf(report(), "            Load [");
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("            Load [0 worker(s), CLOSED]", lines[0]);
    EXPECT_EQ(0u, lines[1].find("Current size 0, max "));
    EXPECT_NE(std::string::npos, lines[1].find("; processed entries 2000"));
}

TEST(ServerQueue, ReportListsEveryQueue)
{
    Ref<CI_ServerQueue> quiet(new CI_ServerQueue(CI_String("Quiet")));
    Ref<CI_ServerQueue> busy(new CI_ServerQueue(CI_String("Busy"), 10u));
    busy->push(job([] {}));
    busy->push(job([] {}));
    busy->push(job([] {}));
    CI_Closure* taken = busy->pull(CI_RelTime(0, 0));
    taken->apply();
    taken->detach();

    std::string rep = report();
    EXPECT_EQ(0u, rep.find("CI Server Queues ["));
    std::string first = rep.substr(0, rep.find('\n'));
    EXPECT_EQ("] -", first.substr(first.size() - 3));

    const std::string zeroPairs =
        "         0+0.00            0+0.00            0+0.00            0+0.00   ";
    std::vector<std::string> q = reportOf(rep, "           Quiet [");
    ASSERT_EQ(6u, q.size()) << rep;
    EXPECT_EQ("           Quiet [0 worker(s)]", q[0]);
    EXPECT_EQ("Current size 0, max 0; processed entries 0", q[1]);
    EXPECT_EQ("Size " + zeroPairs, q[2]);
    EXPECT_EQ("Flow " + zeroPairs, q[3]);
    EXPECT_EQ("Late     0.0000+0.00       0.0000+0.00       0.0000+0.00       0.0000+0.00   ", q[4]);
    EXPECT_EQ("", q[5]);

    std::vector<std::string> b = reportOf(rep, "            Busy [");
    ASSERT_EQ(6u, b.size()) << rep;
    EXPECT_EQ("Current size 2, max 3; processed entries 1", b[1]);
    EXPECT_EQ(5u + 4 * 18, b[2].size());

    // A long name widens the column to its length + 2 for every queue.
    {
        Ref<CI_ServerQueue> wide(new CI_ServerQueue(CI_String("AVeryLongQueueName")));
        wide->addThreads(2);
        ASSERT_TRUE(eventually([&] { return wide->threadCount() == 2; }));
        wide->close();
        rep = report();
        EXPECT_EQ(6u, reportOf(rep, std::string(15, ' ') + "Quiet [0 worker(s)]").size()) << rep;
        EXPECT_EQ(6u, reportOf(rep, "  AVeryLongQueueName [").size()) << rep;
        // Closed with workers still serving (until they see it).
        ASSERT_TRUE(eventually([&] { return wide->threadCount() == 0; }));
    }
    rep = report();
    EXPECT_EQ(6u, reportOf(rep, "           Quiet [0 worker(s)]").size()) << rep;
    EXPECT_EQ(std::string::npos, rep.find("AVeryLongQueueName"));
}

TEST(ServerQueue, ClosingLetsWorkersFinishQueuedJobs)
{
    Ref<CI_ServerQueue> q(new CI_ServerQueue(CI_String("Closer")));
    CI_ManualEvent gate(0);
    std::atomic<int> ran{0};
    q->push(job([&] { gate.wait(); }));
    for (int i = 0; i < 5; i++)
        q->push(job([&] { ran++; }));
    q->addThreads(2);
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 2; }));
    q->close();
    CI_Closure* refused = job([] {});
    EXPECT_THROW(q->pushFront(refused), CI_ExWarningCI_EQUECLOSED);
    refused->detach();
    gate.set();
    ASSERT_TRUE(eventually([&] { return q->threadCount() == 0; }));
    EXPECT_EQ(5, ran.load());
    EXPECT_EQ(0u, q->size());
    EXPECT_TRUE(eventually([] { return runningThreads("Closer").empty(); }));
}
