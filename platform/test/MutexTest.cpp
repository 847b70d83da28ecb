// Mutexes, tiny mutexes, condition variables and atomics.
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "condvar/si_condvar_internal.h"
#include "dv_si_mutex.h"
#include "dv_si_thread.h"
#include "mutex/si_mutex_internal.h"
#include "threads_test_util.h"

using namespace threads_test;

namespace {

int countRecords(void *lock, si_locktype_t type)
{
    si_lockTable_t *t = dv_si_thread_getLockTable();
    int n = 0;
    for (int i = 0; t != nullptr && i <= t->last; i++)
        if (t->locks[i].lock == lock && t->locks[i].type == type)
            n++;
    return n;
}

TEST(Mutex, AttributeTexts)
{
    struct Case {
        const char *attr;
        dv_err_t init;
        bool recursive;
    } cases[] = {
        {nullptr, 0, false}, {"", 0, false},      {"r", 0, false},
        {"R", 0, true},      {"RR", EINVAL, false}, {"rr", EINVAL, false},
        {"x", EINVAL, false}, {"Rx", EINVAL, false},
    };
    for (const Case &c : cases) {
        std::string what = c.attr ? std::string("\"") + c.attr + "\"" : "null";
        si_mutex_t m;
        ASSERT_EQ(dv_si_mutex_init(&m, c.attr), c.init) << what;
        if (c.init != 0)
            continue;
        ASSERT_EQ(dv_si_mutex_lock(&m), 0) << what;
        dv_err_t again = dv_si_mutex_trylock(&m);
        if (c.recursive) {
            EXPECT_EQ(again, 0) << what;
            EXPECT_EQ(countRecords(&m, SI_MUTEX), 2) << what;
            EXPECT_EQ(dv_si_mutex_unlock(&m), 0) << what;
        } else {
            EXPECT_EQ(again, EBUSY) << what;
            EXPECT_EQ(countRecords(&m, SI_MUTEX), 1) << what << ": failed trylock recorded";
        }
        EXPECT_EQ(dv_si_mutex_unlock(&m), 0) << what;
        EXPECT_EQ(countRecords(&m, SI_MUTEX), 0) << what;
        EXPECT_EQ(dv_si_mutex_destroy(&m), 0) << what;
    }
    EXPECT_EQ(dv_si_mutex_init(nullptr, nullptr), EFAULT);
    EXPECT_EQ(dv_si_mutex_init(nullptr, "R"), EFAULT);
}

TEST(Mutex, TrylockFromOtherThreadRecordsNothing)
{
    static si_mutex_t m;
    ASSERT_EQ(dv_si_mutex_init(&m, nullptr), 0);
    ASSERT_EQ(dv_si_mutex_lock(&m), 0);
    static dv_err_t rc;
    static int records;
    ASSERT_EQ(startThread([] {
                  rc = dv_si_mutex_trylock(&m);
                  records = countRecords(&m, SI_MUTEX);
              }),
              0);
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(rc, EBUSY);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(dv_si_mutex_unlock(&m), 0);
    dv_si_mutex_destroy(&m);
}

TEST(Mutex, UntrackedIsNeverRecorded)
{
    si_mutex_untracked_t u;
    int reserved;
    EXPECT_EQ(dv_si_mutex_untracked_init(&u, &reserved), EFAULT);
    ASSERT_EQ(dv_si_mutex_untracked_init(&u, nullptr), 0);
    si_lockTable_t *t = dv_si_thread_getLockTable();
    ASSERT_NE(t, nullptr);
    int last = t->last;
    EXPECT_EQ(dv_si_mutex_untracked_lock(&u), 0);
    EXPECT_EQ(t->last, last);
    EXPECT_EQ(dv_si_mutex_untracked_unlock(&u), 0);
    EXPECT_EQ(dv_si_mutex_untracked_destroy(&u), 0);
}

TEST(TinyMutex, ArgumentsAndRecords)
{
    si_tiny_mutex_t tm = 1;
    int reserved;
    EXPECT_EQ(dv_si_tiny_mutex_init(nullptr, nullptr), EFAULT);
    EXPECT_EQ(dv_si_tiny_mutex_init(&tm, &reserved), EFAULT);
    EXPECT_EQ(tm, 1);
    EXPECT_EQ(dv_si_tiny_mutex_init(&tm, nullptr), 0);
    EXPECT_EQ(tm, 0);
    EXPECT_EQ(dv_si_tiny_mutex_lock(nullptr), EFAULT);
    EXPECT_EQ(dv_si_tiny_mutex_unlock(nullptr), EFAULT);
    EXPECT_EQ(dv_si_tiny_mutex_destroy(nullptr), EFAULT);

    EXPECT_EQ(dv_si_tiny_mutex_lock(&tm), 0);
    EXPECT_EQ(tm, 1);
    EXPECT_EQ(countRecords(&tm, SI_TINY_MUTEX), 1);
    EXPECT_EQ(dv_si_tiny_mutex_unlock(&tm), 0);
    EXPECT_EQ(tm, 0);
    EXPECT_EQ(countRecords(&tm, SI_TINY_MUTEX), 0);

    tm = 1;
    EXPECT_EQ(dv_si_tiny_mutex_destroy(&tm), 0);
    EXPECT_EQ(tm, 0);
}

TEST(TinyMutex, SlotChoiceFollowsAddress)
{
    struct Case {
        uintptr_t address;
        unsigned slot;
    } cases[] = {
        {0x0, 0}, {0x1, 1}, {0x1ff, 511}, {0x200, 0x201 & 511}, {0x12345, (0x12345 ^ 0x91) & 511},
    };
    for (const Case &c : cases)
        EXPECT_EQ(si_tiny_mutex_slot(reinterpret_cast<si_tiny_mutex_t *>(c.address)), c.slot)
            << std::hex << c.address;
}

TEST(TinyMutex, ExcludesAcrossThreads)
{
    static si_tiny_mutex_t tm;
    static long counter;
    counter = 0;
    ASSERT_EQ(dv_si_tiny_mutex_init(&tm, nullptr), 0);
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(startThread([] {
                      for (int j = 0; j < 2000; j++) {
                          dv_si_tiny_mutex_lock(&tm);
                          long v = counter;
                          if ((j & 63) == 0)
                              dv_si_thread_yield();
                          counter = v + 1;
                          dv_si_tiny_mutex_unlock(&tm);
                      }
                  }),
                  0);
    }
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(counter, 8000);
}

// Waiters for several tiny mutexes share one slot; freeing one of them must
// reach its own waiter however many others wait on the slot.
TEST(TinyMutex, SharedSlotUnlockWakesItsOwnWaiter)
{
    static si_tiny_mutex_t pool[4096];
    si_tiny_mutex_t *a = &pool[0];
    si_tiny_mutex_t *b = nullptr;
    for (size_t i = 1; i < sizeof pool && b == nullptr; i++)
        if (si_tiny_mutex_slot(&pool[i]) == si_tiny_mutex_slot(a))
            b = &pool[i];
    ASSERT_NE(b, nullptr);

    static si_tiny_mutex_t *sa, *sb;
    sa = a;
    sb = b;
    for (int round = 0; round < 8; round++) {
        ASSERT_EQ(dv_si_tiny_mutex_init(a, nullptr), 0);
        ASSERT_EQ(dv_si_tiny_mutex_init(b, nullptr), 0);
        ASSERT_EQ(dv_si_tiny_mutex_lock(a), 0);
        ASSERT_EQ(dv_si_tiny_mutex_lock(b), 0);

        static std::atomic<int> started, gotA, gotB;
        started = 0;
        gotA = 0;
        gotB = 0;
        ASSERT_EQ(startThread([] {
                      started++;
                      dv_si_tiny_mutex_lock(sa);
                      gotA++;
                      dv_si_tiny_mutex_unlock(sa);
                  }),
                  0);
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(startThread([] {
                          started++;
                          dv_si_tiny_mutex_lock(sb);
                          gotB++;
                          dv_si_tiny_mutex_unlock(sb);
                      }),
                      0);
        }
        ASSERT_TRUE(waitUntil([] { return started == 4; }));
        sleepMs(20);   // let them reach the slot's condition

        ASSERT_EQ(dv_si_tiny_mutex_unlock(a), 0);
        ASSERT_TRUE(waitUntil([] { return gotA == 1; }, 5000)) << "round " << round;
        EXPECT_EQ(gotB.load(), 0);
        ASSERT_EQ(dv_si_tiny_mutex_unlock(b), 0);
        EXPECT_TRUE(waitUntil([] { return gotB == 3; }, 5000)) << "round " << round;
        ASSERT_EQ(joinAll(), 0);
    }
}

TEST(CondVar, InitRejectsReserved)
{
    si_cond_t c;
    int reserved;
    EXPECT_EQ(dv_si_cond_init(&c, &reserved), EFAULT);
    EXPECT_EQ(dv_si_cond_init(&c, nullptr), 0);
    EXPECT_EQ(dv_si_cond_destroy(&c), 0);
}

TEST(CondVar, RelativeLimitArithmetic)
{
    struct Case {
        const char *what;
        si_timespec_t now, limit, expected;
    } cases[] = {
        {"carry into seconds", {1000, 400000000}, {5, 700000000}, {1006, 100000000}},
        {"no carry", {1000, 100000000}, {0, 899999999}, {1000, 999999999}},
        {"exact second", {1000, 500000000}, {0, 500000000}, {1001, 0}},
        {"zero", {1700000000, 123}, {0, 0}, {1700000000, 123}},
        {"overflow saturates", {2147483000, 0}, {1000, 0}, {2147483647, 0}},
        {"overflow by carry", {2147483647, 900000000}, {0, 200000000}, {2147483647, 100000000}},
    };
    for (const Case &c : cases) {
        si_timespec_t out = {-1, -1};
        si_cond_abs_limit(&c.now, &c.limit, &out);
        EXPECT_EQ(out.seconds, c.expected.seconds) << c.what;
        EXPECT_EQ(out.nanoseconds, c.expected.nanoseconds) << c.what;
    }
}

class CondWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dv_si_mutex_init(&m, nullptr), 0);
        ASSERT_EQ(dv_si_cond_init(&c, nullptr), 0);
    }
    void TearDown() override
    {
        dv_si_cond_destroy(&c);
        dv_si_mutex_destroy(&m);
    }
    static si_mutex_t m;
    static si_cond_t c;
};
si_mutex_t CondWaitTest::m;
si_cond_t CondWaitTest::c;

// An absolute limit ms milliseconds from now.
si_timespec_t absoluteIn(long ms)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long ns = now.tv_nsec + ms * 1000000L;
    return {(int32_t)(now.tv_sec + ns / 1000000000L), (int32_t)(ns % 1000000000L)};
}

TEST_F(CondWaitTest, LimitsExpireWithEtime)
{
    struct Case {
        const char *what;
        si_timespec_t limit;
        long absoluteInMs;   // > 0: the limit is made absolute just before the wait
        long minMs, maxMs;
    } cases[] = {
        {"relative 100 ms", {0, 100000000}, 0, 90, 5000},
        {"absolute in 1972", {88000001, 0}, 0, 0, 1000},
        {"absolute now + 150 ms", {0, 0}, 150, 100, 5000},
    };
    for (const Case &cs : cases) {
        si_timespec_t limit = cs.absoluteInMs > 0 ? absoluteIn(cs.absoluteInMs) : cs.limit;
        ASSERT_EQ(dv_si_mutex_lock(&m), 0);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(dv_si_cond_timedwait(&c, &m, &limit), 62) << cs.what;
        long ms = elapsedMs(start);
        EXPECT_GE(ms, cs.minMs) << cs.what;
        EXPECT_LE(ms, cs.maxMs) << cs.what;
        EXPECT_EQ(countRecords(&m, SI_MUTEX), 1) << cs.what << ": record lost across the wait";
        EXPECT_EQ(pthread_mutex_trylock(&m), EBUSY) << cs.what << ": mutex not re-taken";
        ASSERT_EQ(dv_si_mutex_unlock(&m), 0);
    }
}

TEST_F(CondWaitTest, SignalBeforeLimitReturnsZero)
{
    static bool ready;
    ready = false;
    ASSERT_EQ(dv_si_mutex_lock(&m), 0);
    ASSERT_EQ(startThread([] {
                  dv_si_mutex_lock(&m);
                  ready = true;
                  dv_si_cond_signal(&c);
                  dv_si_mutex_unlock(&m);
              }),
              0);
    si_timespec_t limit = {20, 0};
    while (!ready)
        ASSERT_EQ(dv_si_cond_timedwait(&c, &m, &limit), 0);
    ASSERT_EQ(dv_si_mutex_unlock(&m), 0);
    ASSERT_EQ(joinAll(), 0);

    ready = false;
    ASSERT_EQ(dv_si_mutex_lock(&m), 0);
    ASSERT_EQ(startThread([] {
                  dv_si_mutex_lock(&m);
                  ready = true;
                  dv_si_cond_broadcast(&c);
                  dv_si_mutex_unlock(&m);
              }),
              0);
    while (!ready)
        ASSERT_EQ(dv_si_cond_wait(&c, &m), 0);
    ASSERT_EQ(dv_si_mutex_unlock(&m), 0);
    ASSERT_EQ(joinAll(), 0);
}

// A timed-out waiter passes one wake-up on to another waiter.
TEST_F(CondWaitTest, TimeoutPassesWakeUpOn)
{
    static bool waiting;
    static std::atomic<int> wakeUps;
    waiting = false;
    wakeUps = 0;
    ASSERT_EQ(startThread([] {
                  dv_si_mutex_lock(&m);
                  waiting = true;
                  dv_si_cond_wait(&c, &m);
                  wakeUps++;
                  dv_si_mutex_unlock(&m);
              }),
              0);
    // Once the mutex is ours with the flag set, the thread sits in its wait.
    ASSERT_TRUE(waitUntil([] {
        dv_si_mutex_lock(&m);
        bool w = waiting;
        dv_si_mutex_unlock(&m);
        return w;
    }));
    ASSERT_EQ(dv_si_mutex_lock(&m), 0);
    si_timespec_t limit = {0, 10000000};
    EXPECT_EQ(dv_si_cond_timedwait(&c, &m, &limit), ETIME);
    ASSERT_EQ(dv_si_mutex_unlock(&m), 0);
    EXPECT_TRUE(waitUntil([] { return wakeUps == 1; }, 5000));
    if (wakeUps == 0) {
        dv_si_mutex_lock(&m);
        dv_si_cond_broadcast(&c);
        dv_si_mutex_unlock(&m);
    }
    ASSERT_EQ(joinAll(), 0);
}

TEST(Atomic, IncrementDecrement)
{
    si_atomic_t v = 0;
    EXPECT_EQ(dv_si_atomic_increment(&v), 1);
    EXPECT_EQ(dv_si_atomic_increment(&v), 2);
    EXPECT_EQ(dv_si_atomic_decrement(&v), 1);
    EXPECT_EQ(dv_si_atomic_decrement(&v), 0);
    EXPECT_EQ(dv_si_atomic_decrement(&v), -1);
    v = INT32_MAX - 1;
    EXPECT_EQ(dv_si_atomic_increment(&v), INT32_MAX);
}

TEST(Atomic, ConcurrentCountsAreExact)
{
    static si_atomic_t count;
    count = 0;
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(startThread([] {
                      for (int j = 0; j < 20000; j++) {
                          dv_si_atomic_increment(&count);
                          if (j % 2 == 0)
                              dv_si_atomic_decrement(&count);
                      }
                  }),
                  0);
    }
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(count, 4 * 10000);
}

TEST(Atomic, CompareExchange)
{
    int x, y, z;
    si_atomic_ptr_t ref = (si_atomic_ptr_t)&x;
    si_atomic_ptr_t expected = (si_atomic_ptr_t)&x;
    EXPECT_TRUE(dv_si_atomic_cmpxchg(&ref, &expected, (si_atomic_ptr_t)&y));
    EXPECT_EQ(ref, (si_atomic_ptr_t)&y);
    EXPECT_EQ(expected, (si_atomic_ptr_t)&x);

    si_atomic_ptr_t stale = (si_atomic_ptr_t)&x;
    EXPECT_FALSE(dv_si_atomic_cmpxchg(&ref, &stale, (si_atomic_ptr_t)&z));
    EXPECT_EQ(ref, (si_atomic_ptr_t)&y) << "failed exchange changed the target";
    EXPECT_EQ(stale, (si_atomic_ptr_t)&y) << "current value not handed back";

    EXPECT_TRUE(dv_si_atomic_cmpxchg(&ref, &stale, (si_atomic_ptr_t)0));
    EXPECT_EQ(ref, (si_atomic_ptr_t)0);
}

// A lock-free push built on cmpxchg loses nothing under contention.
TEST(Atomic, CompareExchangeUnderContention)
{
    struct Node {
        Node *next;
    };
    static si_atomic_ptr_t head;
    static Node nodes[4][2000];
    head = 0;
    for (int t = 0; t < 4; t++) {
        ASSERT_EQ(startThread([t] {
                      for (Node &n : nodes[t]) {
                          si_atomic_ptr_t seen = __atomic_load_n(&head, __ATOMIC_SEQ_CST);
                          do {
                              n.next = reinterpret_cast<Node *>(seen);
                          } while (!dv_si_atomic_cmpxchg(&head, &seen, (si_atomic_ptr_t)&n));
                      }
                  }),
                  0);
    }
    ASSERT_EQ(joinAll(), 0);
    int count = 0;
    for (Node *n = reinterpret_cast<Node *>(head); n != nullptr; n = n->next)
        count++;
    EXPECT_EQ(count, 4 * 2000);
}

} // namespace
