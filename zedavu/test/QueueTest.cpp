// The blocking closure queue: order, closing, time-outs and the bound, alone
// and under several producers and consumers.
#include <gtest/gtest.h>

#include <errno.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Queue.h"
#include "CI_Time.h"

namespace {

typedef CI_Queue<void*> Queue;

// Queues are counted: the test's reference goes back with detach.
struct QueueRef {
    explicit QueueRef(Queue* q) : q(q) {}
    ~QueueRef() { q->detach(); }
    Queue* operator->() const { return q; }
    Queue* q;
};

void* item(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

uintptr_t value(void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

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

// What pull raised: 0 for nothing, else the exception's error number.
dv_err_t pullError(Queue* q, CI_Time const& t, void** out = nullptr)
{
    try {
        void* p = q->pull(t);
        if (out)
            *out = p;
        return 0;
    } catch (CI_ExWarningCI_EQUECLOSED const& e) {
        return e.getCode();
    } catch (CI_ExWarning const& e) {
        return e.getCode();
    }
}

const CI_AbsTime& forever()
{
    return CI_Time::startOfTime();
}

}  // namespace

TEST(Queue, FirstInFirstOutWithFrontPushes)
{
    QueueRef q(new Queue());
    EXPECT_EQ(16u, q->capacity());
    q->push(item(1));
    q->push(item(2));
    q->pushFront(item(3));
    q->pushFront(item(4));
    q->push(item(5));
    EXPECT_EQ(5u, q->size());
    EXPECT_EQ(5u, q->size_nolock());
    const uintptr_t expected[] = {4, 3, 1, 2, 5};
    for (uintptr_t e : expected)
        EXPECT_EQ(e, value(q->pull(forever())));
    EXPECT_EQ(0u, q->size());
}

TEST(Queue, UnboundedQueueGrows)
{
    QueueRef q(new Queue());
    for (uintptr_t i = 1; i <= 100; i++)
        q->push(item(i));
    EXPECT_EQ(100u, q->size());
    EXPECT_GE(q->capacity(), 100u);
    for (uintptr_t i = 1; i <= 100; i++)
        ASSERT_EQ(i, value(q->pull(forever())));
}

TEST(Queue, ClosedQueueHandsOutWhatIsLeft)
{
    QueueRef q(new Queue(4));
    q->push(item(1));
    q->push(item(2));
    EXPECT_FALSE(q->isClosed());
    q->close();
    EXPECT_TRUE(q->isClosed());
    EXPECT_THROW(q->push(item(3)), CI_ExWarningCI_EQUECLOSED);
    EXPECT_THROW(q->pushFront(item(3)), CI_ExWarningCI_EQUECLOSED);
    EXPECT_EQ(1u, value(q->pull(forever())));
    EXPECT_EQ(2u, value(q->pull(CI_RelTime(0, 0))));
    EXPECT_EQ(CI_EQUECLOSED, pullError(q.q, forever()));
    EXPECT_EQ(CI_EQUECLOSED, pullError(q.q, CI_RelTime(5, 0)));
    q->close();  // again: no change
    EXPECT_TRUE(q->isClosed());
}

TEST(Queue, TimedPullOnEmptyQueueFailsWithEtime)
{
    QueueRef q(new Queue());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ETIME, pullError(q.q, CI_RelTime(0, 100000000)));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_LT(took, std::chrono::seconds(5));

    // A deadline already past, and a zero interval, do not wait.
    EXPECT_EQ(ETIME, pullError(q.q, CI_AbsTime() - CI_RelTime(5, 0)));
    EXPECT_EQ(ETIME, pullError(q.q, CI_RelTime(0, 0)));

    // The time-out is a warning, caught by a warning handler.
    EXPECT_THROW(q->pull(CI_RelTime(0, 1000000)), CI_ExWarning);
}

TEST(Queue, TimedPullGetsAnElementThatArrivesInTime)
{
    QueueRef q(new Queue());
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q->push(item(7));
    });
    void* got = nullptr;
    EXPECT_EQ(0, pullError(q.q, CI_RelTime(30, 0), &got));
    EXPECT_EQ(7u, value(got));
    producer.join();
}

TEST(Queue, PullWithoutLimitWaitsForAnElementOrClose)
{
    QueueRef q(new Queue());
    std::atomic<int> state{0};
    void* got = nullptr;
    std::thread consumer([&] {
        state = 1;
        got = q->pull(forever());
        state = 2;
        state = 10 + pullError(q.q, forever());
    });
    ASSERT_TRUE(eventually([&] { return state.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(1, state.load()) << "pull returned from an empty queue";
    q->push(item(9));
    ASSERT_TRUE(eventually([&] { return state.load() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(2, state.load()) << "second pull returned from an empty queue";
    q->close();
    consumer.join();
    EXPECT_EQ(9u, value(got));
    EXPECT_EQ(10 + CI_EQUECLOSED, state.load());
}

TEST(Queue, FullBoundedQueueBlocksPushUntilPull)
{
    QueueRef q(new Queue(2));
    EXPECT_EQ(2u, q->capacity());
    q->push(item(1));
    q->push(item(2));
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        q->pushFront(item(3));
        pushed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(pushed.load()) << "push into a full queue did not wait";
    EXPECT_EQ(2u, q->size());
    EXPECT_EQ(1u, value(q->pull(forever())));
    producer.join();
    EXPECT_TRUE(pushed.load());
    EXPECT_EQ(3u, value(q->pull(forever())));
    EXPECT_EQ(2u, value(q->pull(forever())));
}

TEST(Queue, CloseReleasesProducersWaitingOnFullQueue)
{
    for (unsigned int limit : {0u, 2u}) {
        QueueRef q(new Queue(limit));
        EXPECT_EQ(limit, q->capacity());
        for (uintptr_t i = 1; i <= limit; i++)
            q->push(item(i));
        std::atomic<int> refused{0};
        std::vector<std::thread> producers;
        for (int i = 0; i < 3; i++)
            producers.emplace_back([&] {
                try {
                    q->push(item(99));
                } catch (CI_ExWarningCI_EQUECLOSED const&) {
                    refused++;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(0, refused.load()) << "limit " << limit;
        q->close();
        for (auto& t : producers)
            t.join();
        EXPECT_EQ(3, refused.load()) << "limit " << limit;
        EXPECT_EQ(limit, q->size()) << "limit " << limit;
        for (uintptr_t i = 1; i <= limit; i++)
            EXPECT_EQ(i, value(q->pull(forever()))) << "limit " << limit;
    }
}

// Several producers and consumers on a small bounded queue: every element
// arrives exactly once, producers' own order is kept, and the bound holds.
TEST(Queue, ManyProducersAndConsumersLoseAndDuplicateNothing)
{
    const int producers = 4, consumers = 4, perProducer = 3000;
    const unsigned int limit = 5;
    QueueRef q(new Queue(limit));
    std::vector<std::atomic<int>> seen(producers * perProducer + 1);
    std::atomic<int> orderErrors{0};
    std::atomic<size_t> maxSize{0};

    std::vector<std::thread> threads;
    for (int c = 0; c < consumers; c++)
        threads.emplace_back([&] {
            std::vector<int> last(producers, -1);
            for (;;) {
                void* p;
                try {
                    p = q->pull(forever());
                } catch (CI_ExWarningCI_EQUECLOSED const&) {
                    return;
                }
                size_t s = q->size();
                size_t m = maxSize.load();
                while (s > m && !maxSize.compare_exchange_weak(m, s)) {
                }
                int v = static_cast<int>(value(p));
                seen[v]++;
                int who = (v - 1) / perProducer, idx = (v - 1) % perProducer;
                if (idx <= last[who])
                    orderErrors++;
                last[who] = idx;
            }
        });
    std::vector<std::thread> prods;
    for (int p = 0; p < producers; p++)
        prods.emplace_back([&, p] {
            for (int i = 0; i < perProducer; i++)
                q->push(item(static_cast<uintptr_t>(p * perProducer + i + 1)));
        });
    for (auto& t : prods)
        t.join();
    q->close();
    for (auto& t : threads)
        t.join();

    for (int v = 1; v <= producers * perProducer; v++)
        ASSERT_EQ(1, seen[v].load()) << "element " << v;
    EXPECT_EQ(0, orderErrors.load());
    EXPECT_LE(maxSize.load(), limit);
    EXPECT_EQ(0u, q->size());
}
