// CI_ServerQueue beside a plain std::mutex + std::condition_variable queue
// with its own worker threads: one producer hands batches of trivial jobs to
// the workers and waits until all have run. Arguments: jobs per batch,
// workers, bound (0 = unbounded).
// Run: zedavu_ServerQueueBench (a Release build without sanitizers gives the
// figures that matter).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "CI_Closure.h"
#include "CI_ServerQueue.h"

namespace {

std::atomic<long> done{0};

// The job: count, nothing else. One object is pushed again and again.
class CountJob : public CI_Closure {
public:
    void apply() override { done.fetch_add(1, std::memory_order_release); }

protected:
    ~CountJob() noexcept(false) override {}
};

void waitFor(long target)
{
    while (done.load(std::memory_order_acquire) < target)
        std::this_thread::yield();
}

void CI_ServerQueue_HandOff(benchmark::State& state)
{
    const long batch = state.range(0);
    const unsigned int workers = static_cast<unsigned int>(state.range(1));
    const unsigned int bound = static_cast<unsigned int>(state.range(2));
    CI_ServerQueue* q = bound ? new CI_ServerQueue(CI_String("Bench"), bound)
                              : new CI_ServerQueue(CI_String("Bench"));
    q->addThreads(workers);
    CountJob* job = new CountJob();
    done = 0;
    long target = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            job->attach();   // passes to the queue
            q->push(job);
        }
        target += batch;
        waitFor(target);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    q->close();
    while (q->threadCount() != 0)
        std::this_thread::yield();
    job->detach();
    q->detach();
}

// The standard-library counterpart: a deque under one mutex with not-empty
// and not-full conditions, and plain threads running the jobs.
class StdQueue {
public:
    explicit StdQueue(size_t bound) : _bound(bound) {}

    void push(CI_Closure* job)
    {
        std::unique_lock<std::mutex> g(_mu);
        while (_bound != 0 && _q.size() >= _bound && !_closed)
            _notFull.wait(g);
        _q.push_back(job);
        _notEmpty.notify_one();
    }
    // Null once closed and empty.
    CI_Closure* pull()
    {
        std::unique_lock<std::mutex> g(_mu);
        while (_q.empty() && !_closed)
            _notEmpty.wait(g);
        if (_q.empty())
            return nullptr;
        CI_Closure* job = _q.front();
        _q.pop_front();
        _notFull.notify_one();
        return job;
    }
    void close()
    {
        std::lock_guard<std::mutex> g(_mu);
        _closed = true;
        _notEmpty.notify_all();
        _notFull.notify_all();
    }

private:
    std::mutex _mu;
    std::condition_variable _notEmpty, _notFull;
    std::deque<CI_Closure*> _q;
    size_t _bound;
    bool _closed = false;
};

void std_queue_HandOff(benchmark::State& state)
{
    const long batch = state.range(0);
    const int workers = static_cast<int>(state.range(1));
    StdQueue q(static_cast<size_t>(state.range(2)));
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i)
        pool.emplace_back([&q] {
            while (CI_Closure* job = q.pull()) {
                job->apply();
                job->detach();
            }
        });
    CountJob* job = new CountJob();
    done = 0;
    long target = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            job->attach();
            q.push(job);
        }
        target += batch;
        waitFor(target);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    q.close();
    for (auto& t : pool)
        t.join();
    job->detach();
}

void args(benchmark::internal::Benchmark* b)
{
    for (long workers : {1, 4})
        for (long bound : {0, 64})
            b->Args({1000, workers, bound});
}

}  // namespace

BENCHMARK(CI_ServerQueue_HandOff)->Apply(args)->UseRealTime();
BENCHMARK(std_queue_HandOff)->Apply(args)->UseRealTime();
