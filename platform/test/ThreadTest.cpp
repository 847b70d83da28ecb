// Threads, thread-specific data and per-thread lock tables.
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dv_si_mutex.h"
#include "dv_si_rwlock.h"
#include "dv_si_thread.h"
#include "thread/si_thread_internal.h"
#include "threads_test_util.h"

using namespace threads_test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

void *fakeLock(int i)
{
    return reinterpret_cast<void *>((uintptr_t)0x10000 + 16u * (uintptr_t)i);
}

std::string fmtPtr(const char *fmt, const void *p)
{
    char buf[128];
    snprintf(buf, sizeof buf, fmt, p);
    return buf;
}

// Works on the main thread's own table and leaves it empty afterwards.
class LockTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = dv_si_thread_getLockTable();
        ASSERT_NE(t, nullptr) << "the initialising thread has no lock table";
        ASSERT_EQ(t->magic, SI_LOCKTABLE_MAGIC);
        ASSERT_EQ(t->last, -1) << "main thread holds locks before the test";
    }
    void TearDown() override
    {
        if (t != nullptr) {
            memset(t->locks, 0, sizeof t->locks);
            t->last = -1;
        }
    }
    std::vector<void *> liveLocks() const
    {
        std::vector<void *> v;
        for (int i = 0; i <= t->last; i++)
            if (t->locks[i].type != SI_EMPTYLOCK)
                v.push_back(t->locks[i].lock);
        return v;
    }
    si_lockTable_t *t = nullptr;
};

TEST_F(LockTableTest, MainTableIdentifiesThread)
{
    EXPECT_EQ(t->id, dv_si_thread_self());
    EXPECT_EQ(t->osid, (int)dv_si_thread_self());
    EXPECT_FALSE(si_thread_holdingLocks());
}

TEST_F(LockTableTest, TwoHundredSequentialAndNestedLocksNeverFill)
{
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; i++) {
        si_thread_recordLock(fakeLock(i), SI_MUTEX);
        ASSERT_EQ(t->last, 0) << "lock " << i;
        si_thread_releaseLock(fakeLock(i));
        ASSERT_EQ(t->last, -1) << "lock " << i;
    }
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 100; i++)
            si_thread_recordLock(fakeLock(i), SI_READLOCK);
        ASSERT_EQ(t->last, 99);
        for (int i = 99; i >= 0; i--)
            si_thread_releaseLock(fakeLock(i));
        ASSERT_EQ(t->last, -1);
    }
    EXPECT_THAT(testing::internal::GetCapturedStderr(), Not(HasSubstr("lock table full")));
}

TEST_F(LockTableTest, FullTableLogsAndLeavesLockTaken)
{
    for (int i = 0; i < SI_LOCKTABLE_ENTRIES; i++)
        si_thread_recordLock(fakeLock(i), SI_MUTEX);
    ASSERT_EQ(t->last, 127);
    si_lockTable_t before = *t;

    si_mutex_t m;
    ASSERT_EQ(dv_si_mutex_init(&m, nullptr), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dv_si_mutex_lock(&m), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("MISC-E-Thread lock table full, 128 entries\n"));
    EXPECT_EQ(memcmp(&before, t, sizeof before), 0) << "the 129th lock was recorded";
    EXPECT_EQ(pthread_mutex_trylock(&m), EBUSY) << "the lock itself must be held";

    EXPECT_EQ(dv_si_mutex_unlock(&m), 0);
    EXPECT_EQ(memcmp(&before, t, sizeof before), 0);
    EXPECT_EQ(pthread_mutex_trylock(&m), 0);
    pthread_mutex_unlock(&m);
    dv_si_mutex_destroy(&m);
}

TEST_F(LockTableTest, CompactionSqueezesHolesAndKeepsOrder)
{
    const si_locktype_t kinds[] = {SI_MUTEX, SI_READLOCK, SI_WRITELOCK, SI_TINY_MUTEX};
    for (int i = 0; i < SI_LOCKTABLE_ENTRIES; i++)
        si_thread_recordLock(fakeLock(i), kinds[i % 4]);
    const int holes[] = {0, 1, 3, 10, 11, 12, 64, 100, 126};
    for (int h : holes)
        si_thread_releaseLock(fakeLock(h));
    ASSERT_EQ(t->last, 127) << "releases below the top leave last alone";

    si_thread_recordLock(fakeLock(500), SI_WRITELOCK);

    ASSERT_EQ(t->last, 127 - 9 + 1);
    int pos = 0;
    for (int i = 0; i < SI_LOCKTABLE_ENTRIES; i++) {
        if (std::find(std::begin(holes), std::end(holes), i) != std::end(holes))
            continue;
        EXPECT_EQ(t->locks[pos].lock, fakeLock(i)) << "entry " << pos;
        EXPECT_EQ(t->locks[pos].type, kinds[i % 4]) << "entry " << pos;
        pos++;
    }
    EXPECT_EQ(t->locks[pos].lock, fakeLock(500));
    EXPECT_EQ(t->locks[pos].type, SI_WRITELOCK);
    EXPECT_EQ(pos, t->last);
    for (int i = t->last + 1; i < SI_LOCKTABLE_ENTRIES; i++) {
        EXPECT_EQ(t->locks[i].type, SI_EMPTYLOCK) << "entry " << i;
        EXPECT_EQ(t->locks[i].lock, nullptr) << "entry " << i;
    }
}

TEST_F(LockTableTest, ReleaseOutOfOrderLeavesHoles)
{
    void *a = fakeLock(1), *b = fakeLock(2), *c = fakeLock(3);
    si_thread_recordLock(a, SI_MUTEX);
    si_thread_recordLock(b, SI_READLOCK);
    si_thread_recordLock(c, SI_TINY_MUTEX);
    si_lockTable_t before = *t;

    si_thread_releaseLock(fakeLock(99));
    EXPECT_EQ(memcmp(&before, t, sizeof before), 0) << "unknown address changed the table";

    si_thread_releaseLock(b);
    EXPECT_EQ(t->last, 2);
    EXPECT_EQ(t->locks[1].type, SI_EMPTYLOCK);
    EXPECT_EQ(t->locks[1].lock, nullptr);
    EXPECT_EQ(t->locks[0].lock, a);
    EXPECT_EQ(t->locks[2].lock, c);

    si_thread_releaseLock(c);
    EXPECT_EQ(t->last, 1) << "the top entry goes, the hole below stays";
    EXPECT_TRUE(si_thread_holdingLocks());

    si_thread_releaseLock(a);
    EXPECT_FALSE(si_thread_holdingLocks());
}

TEST_F(LockTableTest, RecursiveRecordsReleaseNewestFirst)
{
    void *a = fakeLock(1), *b = fakeLock(2);
    si_thread_recordLock(a, SI_MUTEX);
    si_thread_recordLock(b, SI_MUTEX);
    si_thread_recordLock(a, SI_MUTEX);
    si_thread_releaseLock(a);
    EXPECT_EQ(t->last, 1);
    EXPECT_EQ(t->locks[0].lock, a);
    si_thread_releaseLock(a);
    EXPECT_EQ(t->last, 1);
    EXPECT_EQ(t->locks[0].type, SI_EMPTYLOCK);
    EXPECT_EQ(liveLocks(), std::vector<void *>{b});
}

TEST_F(LockTableTest, UpgradeRewritesNewestRecordOnly)
{
    void *x = fakeLock(7);
    si_thread_recordLock(x, SI_READLOCK);
    si_thread_recordLock(fakeLock(8), SI_MUTEX);
    si_thread_recordLock(x, SI_READLOCK);
    si_thread_upgradeLock(x, SI_READLOCK);
    EXPECT_EQ(t->locks[2].type, SI_WRITELOCK);
    EXPECT_EQ(t->locks[0].type, SI_READLOCK);
    si_lockTable_t before = *t;
    si_thread_upgradeLock(fakeLock(9), SI_WRITELOCK);
    EXPECT_EQ(memcmp(&before, t, sizeof before), 0);
}

TEST(LockTableDump, Format)
{
    static int m1, r1, w1, tn1;
    si_lockTable_t full;
    memset(&full, 0, sizeof full);
    full.magic = SI_LOCKTABLE_MAGIC;
    full.id = 42;
    full.osid = 43;
    full.last = 5;
    full.locks[0] = {SI_MUTEX, &m1};
    full.locks[2] = {SI_READLOCK, &r1};
    full.locks[3] = {SI_WRITELOCK, &w1};
    full.locks[4] = {SI_TINY_MUTEX, &tn1};
    // Entries above last are never printed.
    full.locks[6] = {SI_MUTEX, &m1};

    si_lockTable_t holes = full;
    for (auto &e : holes.locks)
        e = {SI_EMPTYLOCK, nullptr};
    si_lockTable_t empty = holes;
    empty.last = -1;
    si_lockTable_t dead = full;
    dead.magic = SI_LOCKTABLE_DEAD_MAGIC;

    std::string longName(150, 'n');
    std::string body = fmtPtr("    MUTEX       %p\n", &m1) +
                       fmtPtr("    READLOCK    %p\n", &r1) +
                       fmtPtr("    WRITELOCK   %p\n", &w1) +
                       fmtPtr("    TINY_MUTEX  %p\n", &tn1);
    struct Case {
        const char *what;
        si_lockTable_t *table;
        const char *name;
        std::string expected;
    } cases[] = {
        {"all kinds", &full, "si_thread_t 42", "Thread 42 (43)  si_thread_t 42\n" + body},
        {"null name", &full, nullptr, "Thread 42 (43)  \n" + body},
        {"long name", &full, longName.c_str(),
         "Thread 42 (43)  " + std::string(99, 'n') + "\n" + body},
        {"only holes", &holes, "h", "Thread 42 (43)  h\n    none\n"},
        {"empty", &empty, "e", "Thread 42 (43)  e\n    none\n"},
        {"freed", &dead, "d", ""},
        {"null table", nullptr, "x", ""},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        dv_si_thread_dump_locktable(c.table, c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Ending threads

enum class Held { Mutex, Tiny, Read, Write };

struct HeldCase {
    Held kind;
    const char *line;
};

// The panics of the death tests need no core files.
void noCoreFiles()
{
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Runs in the death-test child: a thread takes a lock of the kind and ends.
void endThreadHolding(Held which)
{
    noCoreFiles();
    static si_mutex_t m;
    static si_tiny_mutex_t tiny;
    static si_rwlock_t rw;
    static Held kind;
    dv_si_mutex_init(&m, nullptr);
    dv_si_tiny_mutex_init(&tiny, nullptr);
    dv_si_rw_init(&rw, nullptr);
    kind = which;
    startThread([] {
        switch (kind) {
        case Held::Mutex: dv_si_mutex_lock(&m); break;
        case Held::Tiny: dv_si_tiny_mutex_lock(&tiny); break;
        case Held::Read: dv_si_rw_rdlock(&rw); break;
        case Held::Write: dv_si_rw_wrlock(&rw); break;
        }
    });
    joinAll();
    fprintf(stderr, "thread ended normally\n");
    _exit(0);
}

const char *heldWord(Held kind)
{
    static const char *const names[] = {"Mutex", "TinyMutex", "ReadLock", "WriteLock"};
    return names[(int)kind];
}

void PrintTo(const HeldCase &c, std::ostream *os)
{
    *os << heldWord(c.kind);
}

std::string heldName(const ::testing::TestParamInfo<HeldCase> &info)
{
    return heldWord(info.param.kind);
}

class ThreadExitDeathTest : public ::testing::TestWithParam<HeldCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(ThreadExitDeathTest, ExitHoldingLockPanicsWithDump)
{
    const HeldCase c = GetParam();
    std::string pattern = std::string("MISC-F-Thread exit while holding at least one lock") +
                          ".*Thread -?[0-9]+ \\(-?[0-9]+\\)  si_thread_t -?[0-9]+\n" +
                          c.line + "0x[0-9a-f]+\n";
    EXPECT_DEATH(endThreadHolding(c.kind), pattern);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThreadExitDeathTest,
                         ::testing::Values(HeldCase{Held::Mutex, "    MUTEX       "},
                                           HeldCase{Held::Tiny, "    TINY_MUTEX  "},
                                           HeldCase{Held::Read, "    READLOCK    "},
                                           HeldCase{Held::Write, "    WRITELOCK   "}),
                         heldName);

class ThreadDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void exitMainWithKeyValue()
{
    si_thread_key_t key;
    dv_si_thread_keycreate(&key, [](void *) { fprintf(stderr, "KEY DESTRUCTOR RAN\n"); });
    static int value;
    dv_si_thread_setspecific(key, &value);
    dv_si_thread_exit(reinterpret_cast<void *>((intptr_t)7));
}

TEST_F(ThreadDeathTest, MainThreadExitEndsProcessWithoutDestructors)
{
    EXPECT_EXIT(exitMainWithKeyValue(), ::testing::ExitedWithCode(7),
                Not(HasSubstr("KEY DESTRUCTOR RAN")));
}

void exitMainHoldingMutex()
{
    noCoreFiles();
    static si_mutex_t m;
    dv_si_mutex_init(&m, nullptr);
    dv_si_mutex_lock(&m);
    dv_si_thread_exit(nullptr);
}

TEST_F(ThreadDeathTest, MainThreadExitHoldingLockPanics)
{
    EXPECT_DEATH(exitMainHoldingMutex(),
                 "Thread exit while holding at least one lock.*    MUTEX       0x");
}

void waitWithHeldCount()
{
    si_thread_count_hold();
    si_timespec_t limit = {0, 20000000};
    _exit(dv_si_thread_waitexit(&limit) == ETIME ? 0 : 1);
}

TEST_F(ThreadDeathTest, CountHoldKeepsWaiterWaiting)
{
    EXPECT_EXIT(waitWithHeldCount(), ::testing::ExitedWithCode(0), "");
}

// Exits 0 when the shared attributes and a new thread have the stack size.
void checkStackSize(size_t expected)
{
    size_t attrSize = 0;
    pthread_attr_getstacksize(si_thread_shared_attr(), &attrSize);
    static std::atomic<size_t> threadSize{0};
    startThread([] {
        pthread_attr_t a;
        size_t s = 0;
        if (pthread_getattr_np(pthread_self(), &a) == 0) {
            pthread_attr_getstacksize(&a, &s);
            pthread_attr_destroy(&a);
        }
        threadSize = s;
    });
    joinAll();
    fprintf(stderr, "sizes %zu %zu\n", attrSize, threadSize.load());
    _exit(attrSize == expected && threadSize.load() >= expected ? 0 : 1);
}

// DV_STACK_MIN is read at start-up, so each case runs in a fresh process.
TEST_F(ThreadDeathTest, StackMinIsTakenOrIgnored)
{
    struct Case {
        const char *value;
        size_t size;
        const char *log;
    } cases[] = {
        {"4096", 4194304, ""},
        {"2048", 2097152, ""},
        {"1024", 2097152,
         "DV_STACK_MIN value of 1048576 bytes is less then default of 2097152; ignored"},
        {"0", 2097152, "DV_STACK_MIN value of 0 bytes is less then default of 2097152; ignored"},
        {nullptr, 2097152, ""},
    };
    for (const Case &c : cases) {
        if (c.value != nullptr)
            setenv("DV_STACK_MIN", c.value, 1);
        else
            unsetenv("DV_STACK_MIN");
        EXPECT_EXIT(checkStackSize(c.size), ::testing::ExitedWithCode(0), HasSubstr(c.log))
            << "DV_STACK_MIN=" << (c.value ? c.value : "(unset)");
    }
    unsetenv("DV_STACK_MIN");
}

// ---------------------------------------------------------------------------
// Starting threads and waiting for them

TEST(ThreadCreate, ArgumentFaults)
{
    auto entry = [](void *) -> void * { return nullptr; };
    int reserved;
    si_thread_t id = 5;
    EXPECT_EQ(dv_si_thread_create(&id, &reserved, entry, nullptr), EFAULT);
    EXPECT_EQ(id, -1);
    id = 5;
    EXPECT_EQ(dv_si_thread_create(&id, nullptr, nullptr, nullptr), EFAULT);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(dv_si_thread_create(nullptr, nullptr, entry, nullptr), EFAULT);
    si_timespec_t none = {0, 0};
    EXPECT_EQ(dv_si_thread_waitexit(&none), 0) << "a failed start left a count behind";
}

TEST(ThreadCreate, NewThreadHasOwnTableAndIdentifier)
{
    struct Seen {
        si_thread_t self = 0;
        si_lockTable_t table;
        bool hadTable = false;
        bool detached = false;
    };
    static Seen seen;
    si_thread_t id = -1;
    ASSERT_EQ(startThread(
                  [] {
                      seen.self = dv_si_thread_self();
                      si_lockTable_t *t = dv_si_thread_getLockTable();
                      seen.hadTable = t != nullptr;
                      if (t != nullptr)
                          seen.table = *t;
                      pthread_attr_t a;
                      int state = 0;
                      if (pthread_getattr_np(pthread_self(), &a) == 0) {
                          pthread_attr_getdetachstate(&a, &state);
                          pthread_attr_destroy(&a);
                      }
                      seen.detached = state == PTHREAD_CREATE_DETACHED;
                  },
                  &id),
              0);
    ASSERT_EQ(joinAll(), 0);
    EXPECT_NE(id, -1);
    EXPECT_TRUE(dv_si_thread_equal(id, seen.self));
    EXPECT_FALSE(dv_si_thread_equal(id, dv_si_thread_self()));
    ASSERT_TRUE(seen.hadTable);
    EXPECT_EQ(seen.table.magic, SI_LOCKTABLE_MAGIC);
    EXPECT_EQ(seen.table.id, id);
    EXPECT_EQ(seen.table.osid, (int)id);
    EXPECT_EQ(seen.table.last, -1);
    EXPECT_NE(seen.table.id, dv_si_thread_getLockTable()->id);
    EXPECT_TRUE(seen.detached);
    EXPECT_EQ(dv_si_thread_yield(), 0);
}

TEST(ThreadWaitExit, ReturnsAtOnceWithoutThreads)
{
    auto start = std::chrono::steady_clock::now();
    si_timespec_t limit = {5, 0};
    EXPECT_EQ(dv_si_thread_waitexit(&limit), 0);
    EXPECT_EQ(dv_si_thread_waitexit(nullptr), 0);
    EXPECT_LT(elapsedMs(start), 1000);
}

TEST(ThreadWaitExit, TimesOutWhileThreadRunsThenSucceeds)
{
    static Gate gate;
    ASSERT_EQ(startThread([] { gate.wait(); }), 0);
    auto start = std::chrono::steady_clock::now();
    si_timespec_t shortLimit = {0, 50000000};
    EXPECT_EQ(dv_si_thread_waitexit(&shortLimit), 62);
    EXPECT_GE(elapsedMs(start), 40);
    gate.open();
    EXPECT_EQ(joinAll(), 0);
}

TEST(ThreadWaitExit, WaitsForEveryThread)
{
    const int kThreads = 8;
    static std::atomic<int> finished{0};
    finished = 0;
    for (int i = 0; i < kThreads; i++) {
        ASSERT_EQ(startThread([i] {
                      sleepMs(i % 3);
                      finished++;
                  }),
                  0);
    }
    EXPECT_EQ(dv_si_thread_waitexit(nullptr), 0);
    EXPECT_EQ(finished.load(), kThreads);
}

std::atomic<bool> afterExit{false};

void *exitEarly(void *)
{
    dv_si_thread_exit(nullptr);
    afterExit = true;
    return nullptr;
}

TEST(ThreadWaitExit, ExplicitExitInsideThreadIsCounted)
{
    si_thread_t id;
    ASSERT_EQ(dv_si_thread_create(&id, nullptr, exitEarly, nullptr), 0);
    EXPECT_EQ(joinAll(), 0);
    EXPECT_FALSE(afterExit.load());
}

// ---------------------------------------------------------------------------
// Thread-specific data

struct DestructorLog {
    std::mutex m;
    std::vector<std::string> calls;
    bool tableAlive = true;
    void add(const std::string &s)
    {
        std::lock_guard<std::mutex> g(m);
        calls.push_back(s);
        si_lockTable_t *t = dv_si_thread_getLockTable();
        if (t == nullptr || t->magic != SI_LOCKTABLE_MAGIC)
            tableAlive = false;
    }
};

DestructorLog dlog;
si_mutex_t destructorMutex;

TEST(ThreadKeys, DestructorsRunNewestKeyFirstForSetValues)
{
    ASSERT_EQ(dv_si_mutex_init(&destructorMutex, nullptr), 0);
    si_thread_key_t k1, k2, k3, k4;
    ASSERT_EQ(dv_si_thread_keycreate(&k1, [](void *v) {
                  dlog.add(std::string("k1:") + static_cast<const char *>(v));
              }),
              0);
    ASSERT_EQ(dv_si_thread_keycreate(&k2, nullptr), 0);
    ASSERT_EQ(dv_si_thread_keycreate(&k3, [](void *v) {
                  // A destructor may still take tracked locks.
                  dv_si_mutex_lock(&destructorMutex);
                  dlog.add(std::string("k3:") + static_cast<const char *>(v));
                  dv_si_mutex_unlock(&destructorMutex);
              }),
              0);
    ASSERT_EQ(dv_si_thread_keycreate(&k4, [](void *) { dlog.add("k4"); }), 0);

    static si_thread_key_t keys[4];
    keys[0] = k1;
    keys[1] = k2;
    keys[2] = k3;
    keys[3] = k4;
    static char a[] = "a", b[] = "b", c[] = "c";
    static std::atomic<bool> roundTrip{false};
    ASSERT_EQ(startThread([] {
                  dv_si_thread_setspecific(keys[0], a);
                  dv_si_thread_setspecific(keys[1], b);
                  dv_si_thread_setspecific(keys[2], c);
                  roundTrip = dv_si_thread_getspecific(keys[0]) == a &&
                              dv_si_thread_getspecific(keys[3]) == nullptr;
              }),
              0);
    ASSERT_EQ(joinAll(), 0);
    EXPECT_TRUE(roundTrip.load());
    EXPECT_EQ(dlog.calls, (std::vector<std::string>{"k3:c", "k1:a"}));
    EXPECT_TRUE(dlog.tableAlive) << "the lock table went before newer keys' values";

    // The main thread's own values stay untouched by other threads' ends.
    EXPECT_EQ(dv_si_thread_getspecific(k1), nullptr);
    static char mine[] = "m";
    EXPECT_EQ(dv_si_thread_setspecific(k1, mine), 0);
    EXPECT_EQ(dv_si_thread_getspecific(k1), mine);
    EXPECT_EQ(dv_si_thread_setspecific(k1, nullptr), 0);
    dv_si_mutex_destroy(&destructorMutex);
}

} // namespace
