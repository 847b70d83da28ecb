// CI_TimedQueue beside a std::multimap ordered by due time under a
// std::mutex: scheduling N jobs at random due times and removing them again
// through their handles, the way the flow keep-alives come and go.
#include <benchmark/benchmark.h>

#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "CI_Closure.h"
#include "CI_Time.h"
#include "CI_TimedQueue.h"

namespace {

void nothing() {}

std::vector<double> const& dueTimes(size_t n)
{
    static std::vector<double> dues;
    if (dues.size() != n) {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> d(100.0, 10000.0);
        dues.clear();
        for (size_t i = 0; i < n; ++i)
            dues.push_back(d(rng));
    }
    return dues;
}

void BM_TimedQueueStickyPushDelete(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<double> const& dues = dueTimes(n);
    CI_TimedQueue* q = new CI_TimedQueue(CI_String("Bench"));
    std::vector<CI_TimedQueue::CI_TimedQJob*> jobs(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            jobs[i] = q->pushSticky(new CI_Closure0(&nothing), CI_RelTime(dues[i]));
        for (size_t i = 0; i < n; ++i)
            q->Delete(&jobs[i]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    q->close();
    q->detach();
}

void BM_StdMultimapInsertErase(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<double> const& dues = dueTimes(n);
    std::mutex mu;
    std::multimap<double, CI_Closure*> queue;
    std::vector<std::multimap<double, CI_Closure*>::iterator> jobs(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            CI_Closure* c = new CI_Closure0(&nothing);
            double due = (CI_AbsTime() + CI_RelTime(dues[i])).seconds();
            std::lock_guard<std::mutex> g(mu);
            jobs[i] = queue.emplace(due, c);
        }
        for (size_t i = 0; i < n; ++i) {
            CI_Closure* c;
            {
                std::lock_guard<std::mutex> g(mu);
                c = jobs[i]->second;
                queue.erase(jobs[i]);
            }
            c->detach();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

BENCHMARK(BM_TimedQueueStickyPushDelete)->Arg(100)->Arg(10000);
BENCHMARK(BM_StdMultimapInsertErase)->Arg(100)->Arg(10000);

}  // namespace
