// One million small results from 4 writer threads to 1 reader through an
// unbounded MultiResponseCollection, beside a std::mutex +
// std::condition_variable + std::deque queue carrying the same items, so
// the collection's cost can be read against the plain queue's in one run.
// The reader takes one item per call in both, as an adapter does with
// hasNext and next. A third case hands 100,000 items from one writer to the
// reader through a collection bounded at 3, as a pulled enumeration's
// provider hands its results to the session: there nearly every item waits
// for room or for an item, so it prices the hand-off itself. A fourth
// hands them over as pulls of 1,000 do: bound 3, the reader granting room
// for each batch ahead and withdrawing what the batch left, and spending a
// little time on each item as a reply's writer does, so the writer runs
// ahead of the reader within a batch and waits between batches.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MultiResponseCollection.h"
#include "MultiResponseWriter.h"
#include "WXNString.h"

namespace {

const int kWriters = 4;
const int kItems = 1000000;
const int kEach = kItems / kWriters;
// A pull's batch.
const uint32_t kBatch = 1000;

// The results: short class names, made once; both queues carry copies.
const std::vector<WXNString>& items()
{
    static const std::vector<WXNString> all = [] {
        std::vector<WXNString> made;
        made.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            made.push_back(WXNString("CIM_Bench_") + WXNString::itoa(i, 10));
        return made;
    }();
    return all;
}

typedef qumo::MultiResponseCollection<WXNString> Collection;

void BM_MultiResponseCollection(benchmark::State& state)
{
    const std::vector<WXNString>& source = items();
    for (auto _ : state) {
        WXNSmrPtr<Collection> collection = Collection::newCollection(0, -1);
        std::vector<WXNSmrPtr<qumo::MultiResponseWriter<WXNString> > > writers;
        for (int w = 0; w < kWriters; ++w)
            writers.push_back(WXNSmrPtr<qumo::MultiResponseWriter<WXNString> >(
                new qumo::MultiResponseWriter<WXNString>(collection)));
        collection->allowComplete();
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&, w] {
                for (int i = w * kEach; i < (w + 1) * kEach; ++i)
                    writers[w]->add(source[i], true);
                writers[w]->Close();
            });
        int received = 0;
        if (collection->waitForResponse() == 0) {
            while (collection->hasNext()) {
                WXNString item = collection->next();
                benchmark::DoNotOptimize(item.data());
                ++received;
            }
        }
        for (std::thread& t : threads)
            t.join();
        collection->signalConsumerDone();
        if (received != kItems)
            state.SkipWithError("items lost");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The baseline: the same traffic through the textbook locked queue.
void BM_MutexConditionDeque(benchmark::State& state)
{
    const std::vector<WXNString>& source = items();
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<WXNString> queue;
        int finished = 0;
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&, w] {
                for (int i = w * kEach; i < (w + 1) * kEach; ++i) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        queue.push_back(source[i]);
                    }
                    ready.notify_one();
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++finished;
                }
                ready.notify_one();
            });
        int received = 0;
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return !queue.empty() || finished == kWriters; });
            if (queue.empty())
                break;
            WXNString item = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            benchmark::DoNotOptimize(item.data());
            ++received;
        }
        for (std::thread& t : threads)
            t.join();
        if (received != kItems)
            state.SkipWithError("items lost");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// One writer thread hands count items to the reader through a collection
// bounded at 3; read takes them and answers how many it took.
template <class Read>
int handOver(int count, Read read)
{
    const std::vector<WXNString>& source = items();
    WXNSmrPtr<Collection> collection = Collection::newCollection(3, -1);
    WXNSmrPtr<qumo::MultiResponseWriter<WXNString> > writer(
        new qumo::MultiResponseWriter<WXNString>(collection));
    collection->allowComplete();
    std::thread producer([&] {
        for (int i = 0; i < count; ++i)
            writer->add(source[i], true);
        writer->Close();
    });
    const int received = collection->waitForResponse() == 0 ? read(*collection) : 0;
    producer.join();
    collection->signalConsumerDone();
    return received;
}

// One writer, bound 3, the reader one item per call.
void BM_BoundedHandOff(benchmark::State& state)
{
    const int count = 100000;
    for (auto _ : state) {
        const int received = handOver(count, [](Collection& collection) {
            int n = 0;
            while (collection.hasNext()) {
                WXNString item = collection.next();
                benchmark::DoNotOptimize(item.data());
                ++n;
            }
            return n;
        });
        if (received != count)
            state.SkipWithError("items lost");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One writer, bound 3, read in batches of 1,000 with room granted ahead.
void BM_PulledBatches(benchmark::State& state)
{
    const int count = 100000;
    for (auto _ : state) {
        const int received = handOver(count, [](Collection& collection) {
            int n = 0;
            bool more = true;
            while (more) {
                collection.allowAhead(kBatch);
                for (uint32_t taken = 0; taken < kBatch && (more = collection.hasNext()); ++taken) {
                    WXNString item = collection.next();
                    // About what writing a small result costs.
                    size_t hash = 0;
                    for (int round = 0; round < 16; ++round)
                        hash = hash * 31 + std::hash<std::string>()(item.data());
                    benchmark::DoNotOptimize(hash);
                    ++n;
                }
                collection.endAhead();
            }
            return n;
        });
        if (received != count)
            state.SkipWithError("items lost");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_MultiResponseCollection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundedHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PulledBatches)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MutexConditionDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
