// Reader-writer locks: queue order, writer preference, upgrades, records.
#include <errno.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_rwlock.h"
#include "dv_si_thread.h"
#include "rwlock/si_rwlock_internal.h"
#include "threads_test_util.h"

using namespace threads_test;

namespace {

class EventLog {
public:
    void add(const std::string &e)
    {
        std::lock_guard<std::mutex> g(m_);
        events_.push_back(e);
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> g(m_);
        return events_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_);
        events_.clear();
    }

private:
    std::mutex m_;
    std::vector<std::string> events_;
};

int countRecords(void *lock, si_locktype_t type)
{
    si_lockTable_t *t = dv_si_thread_getLockTable();
    int n = 0;
    for (int i = 0; t != nullptr && i <= t->last; i++)
        if (t->locks[i].lock == lock && t->locks[i].type == type)
            n++;
    return n;
}

class RwLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rw = dv_si_rwlock_empty_lock_extern;
        ASSERT_EQ(dv_si_rw_init(&rw, nullptr), 0);
        events.clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(joinAll(), 0);
        if (rw.magic == SI_RWLOCK_MAGIC) {
            EXPECT_EQ(dv_si_rw_destroy(&rw), 0);
        }
    }
    static si_rw_state_t state()
    {
        si_rw_state_t s;
        memset(&s, 0, sizeof s);
        EXPECT_EQ(si_rw_get_state(&rw, &s), 0);
        return s;
    }
    static bool queued(int n)
    {
        return waitUntil([n] { return state().queued == n; });
    }
    static si_rwlock_t rw;
    static EventLog events;
};
si_rwlock_t RwLockTest::rw;
EventLog RwLockTest::events;

TEST_F(RwLockTest, HandleFaults)
{
    EXPECT_EQ(dv_si_rwlock_empty_lock_extern.val, nullptr);
    EXPECT_EQ(dv_si_rwlock_empty_lock_extern.magic, 0);

    EXPECT_EQ(dv_si_rw_init(&rw, nullptr), EEXIST);
    EXPECT_EQ(dv_si_rw_init(nullptr, nullptr), EFAULT);
    int dummy;
    si_rwlock_t other = dv_si_rwlock_empty_lock_extern;
    EXPECT_EQ(dv_si_rw_init(&other, &dummy), EFAULT);
    EXPECT_EQ(other.magic, 0);

    si_rwlock_t empty = dv_si_rwlock_empty_lock_extern;
    si_rwlock_t wrongMagic = rw;
    wrongMagic.magic = 0x1234;
    for (si_rwlock_t *h : {static_cast<si_rwlock_t *>(nullptr), &empty, &wrongMagic}) {
        EXPECT_EQ(dv_si_rw_rdlock(h), EFAULT);
        EXPECT_EQ(dv_si_rw_wrlock(h), EFAULT);
        EXPECT_EQ(dv_si_rw_upgrade(h), EFAULT);
        EXPECT_EQ(dv_si_rw_unlock(h), EFAULT);
        EXPECT_EQ(dv_si_rw_destroy(h), EFAULT);
    }
}

TEST_F(RwLockTest, DestroyWhileHeldIsBusyAndHarmless)
{
    ASSERT_EQ(dv_si_rw_rdlock(&rw), 0);
    EXPECT_EQ(dv_si_rw_destroy(&rw), EBUSY);
    EXPECT_EQ(rw.magic, SI_RWLOCK_MAGIC);
    EXPECT_EQ(dv_si_rw_rdlock(&rw), 0) << "lock unusable after a refused destroy";
    EXPECT_EQ(state().readers, 2);
    EXPECT_EQ(dv_si_rw_unlock(&rw), 0);
    EXPECT_EQ(dv_si_rw_unlock(&rw), 0);

    ASSERT_EQ(dv_si_rw_wrlock(&rw), 0);
    EXPECT_EQ(dv_si_rw_destroy(&rw), EBUSY);
    EXPECT_EQ(dv_si_rw_unlock(&rw), 0);

    EXPECT_EQ(dv_si_rw_destroy(&rw), 0);
    EXPECT_EQ(rw.val, nullptr);
    EXPECT_EQ(rw.magic, 0);
    EXPECT_EQ(dv_si_rw_rdlock(&rw), EFAULT);
    // A destroyed handle can be initialised again.
    EXPECT_EQ(dv_si_rw_init(&rw, nullptr), 0);
}

TEST_F(RwLockTest, RecordsFollowTheHolds)
{
    ASSERT_EQ(dv_si_rw_rdlock(&rw), 0);
    EXPECT_EQ(countRecords(&rw, SI_READLOCK), 1);
    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    EXPECT_EQ(countRecords(&rw, SI_READLOCK), 0);

    ASSERT_EQ(dv_si_rw_wrlock(&rw), 0);
    EXPECT_EQ(countRecords(&rw, SI_WRITELOCK), 1);
    si_rw_state_t s = state();
    EXPECT_TRUE(s.writer);
    EXPECT_EQ(s.readers, 0);
    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    EXPECT_EQ(countRecords(&rw, SI_WRITELOCK), 0);

    // The only reader upgrades at once; its record turns into a write record.
    ASSERT_EQ(dv_si_rw_rdlock(&rw), 0);
    ASSERT_EQ(dv_si_rw_upgrade(&rw), 0);
    EXPECT_EQ(countRecords(&rw, SI_READLOCK), 0);
    EXPECT_EQ(countRecords(&rw, SI_WRITELOCK), 1);
    s = state();
    EXPECT_TRUE(s.writer);
    EXPECT_FALSE(s.upgrader);
    EXPECT_EQ(s.readers, 0);
    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    s = state();
    EXPECT_FALSE(s.writer);
    EXPECT_EQ(s.readers, 0);
    EXPECT_FALSE(si_thread_holdingLocks());
}

// A waiting writer holds back later readers; it runs once the reader ahead
// of it leaves, and the reader queued behind it follows.
TEST_F(RwLockTest, WaitingWriterQueuesLaterReaders)
{
    ASSERT_EQ(dv_si_rw_rdlock(&rw), 0);
    ASSERT_EQ(startThread([] {
                  dv_si_rw_wrlock(&rw);
                  si_rw_state_t s = state();
                  events.add("W queued=" + std::to_string(s.queued) +
                             " readers=" + std::to_string(s.readers));
                  dv_si_rw_unlock(&rw);
              }),
              0);
    ASSERT_TRUE(queued(1));
    ASSERT_EQ(startThread([] {
                  dv_si_rw_rdlock(&rw);
                  events.add("R2 records=" + std::to_string(countRecords(&rw, SI_READLOCK)));
                  dv_si_rw_unlock(&rw);
              }),
              0);
    ASSERT_TRUE(queued(2)) << "a reader went past a waiting writer";
    si_rw_state_t s = state();
    EXPECT_EQ(s.readers, 1);
    EXPECT_EQ(s.queuedWriters, 1);
    EXPECT_TRUE(events.get().empty());

    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(events.get(), (std::vector<std::string>{"W queued=1 readers=0", "R2 records=1"}));
}

// Releasing a write lock admits every reader at the head of the queue
// together; the writer behind them stays queued until they have all left.
TEST_F(RwLockTest, WriteUnlockAdmitsLeadingReadersTogether)
{
    static Gate release;
    static std::atomic<int> granted;
    granted = 0;
    ASSERT_EQ(dv_si_rw_wrlock(&rw), 0);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(startThread([] {
                      dv_si_rw_rdlock(&rw);
                      granted++;
                      release.wait();
                      events.add("R");
                      dv_si_rw_unlock(&rw);
                  }),
                  0);
        ASSERT_TRUE(queued(i + 1));
    }
    ASSERT_EQ(startThread([] {
                  dv_si_rw_wrlock(&rw);
                  events.add("W2");
                  dv_si_rw_unlock(&rw);
              }),
              0);
    ASSERT_TRUE(queued(4));

    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    ASSERT_TRUE(waitUntil([] { return granted == 3; }));
    si_rw_state_t s = state();
    EXPECT_EQ(s.readers, 3);
    EXPECT_TRUE(s.writer) << "the queued writer must keep new readers out";
    EXPECT_EQ(s.queued, 1);
    EXPECT_EQ(s.queuedWriters, 1);

    release.open();
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(events.get(), (std::vector<std::string>{"R", "R", "R", "W2"}));
}

TEST_F(RwLockTest, SecondUpgradeIsBusyAndKeepsReadHold)
{
    static Gate holding;
    ASSERT_EQ(dv_si_rw_rdlock(&rw), 0);
    ASSERT_EQ(startThread([] {
                  dv_si_rw_rdlock(&rw);
                  holding.open();
                  dv_err_t rc = dv_si_rw_upgrade(&rw);
                  events.add("A upgrade " + std::to_string(rc) + " write records=" +
                             std::to_string(countRecords(&rw, SI_WRITELOCK)));
                  dv_si_rw_unlock(&rw);
              }),
              0);
    holding.wait();
    ASSERT_TRUE(waitUntil([] { return state().upgrader && state().queued == 1; }));

    EXPECT_EQ(dv_si_rw_upgrade(&rw), EBUSY);
    EXPECT_EQ(countRecords(&rw, SI_READLOCK), 1);
    EXPECT_EQ(state().readers, 1) << "the refused upgrader lost its read hold";
    EXPECT_TRUE(events.get().empty());

    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(events.get(), (std::vector<std::string>{"A upgrade 0 write records=1"}));
    si_rw_state_t s = state();
    EXPECT_FALSE(s.upgrader);
    EXPECT_FALSE(s.writer);
    EXPECT_EQ(s.readers, 0);
}

// A pending upgrade goes ahead of a writer that queued earlier.
TEST_F(RwLockTest, UpgradeJumpsTheQueue)
{
    static Gate holding, goUpgrade;
    ASSERT_EQ(dv_si_rw_rdlock(&rw), 0);
    ASSERT_EQ(startThread([] {
                  dv_si_rw_rdlock(&rw);
                  holding.open();
                  goUpgrade.wait();
                  dv_si_rw_upgrade(&rw);
                  events.add("U");
                  dv_si_rw_unlock(&rw);
              }),
              0);
    holding.wait();
    ASSERT_EQ(startThread([] {
                  dv_si_rw_wrlock(&rw);
                  events.add("W");
                  dv_si_rw_unlock(&rw);
              }),
              0);
    ASSERT_TRUE(queued(1));
    goUpgrade.open();
    ASSERT_TRUE(queued(2));
    EXPECT_TRUE(state().upgrader);

    ASSERT_EQ(dv_si_rw_unlock(&rw), 0);
    ASSERT_EQ(joinAll(), 0);
    EXPECT_EQ(events.get(), (std::vector<std::string>{"U", "W"}));
}

TEST_F(RwLockTest, ReadersShareWritersExclude)
{
    static long value;
    static std::atomic<int> readersInside, maxReadersInside, bad;
    value = 0;
    readersInside = 0;
    maxReadersInside = 0;
    bad = 0;
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(startThread([] {
                      for (int j = 0; j < 300; j++) {
                          dv_si_rw_wrlock(&rw);
                          if (readersInside != 0)
                              bad++;
                          long v = value;
                          dv_si_thread_yield();
                          value = v + 1;
                          dv_si_rw_unlock(&rw);
                      }
                  }),
                  0);
        ASSERT_EQ(startThread([] {
                      for (int j = 0; j < 300; j++) {
                          dv_si_rw_rdlock(&rw);
                          int inside = ++readersInside;
                          int seen = maxReadersInside;
                          while (inside > seen && !maxReadersInside.compare_exchange_weak(seen, inside)) {
                          }
                          long before = value;
                          dv_si_thread_yield();
                          if (value != before)
                              bad++;
                          readersInside--;
                          dv_si_rw_unlock(&rw);
                      }
                  }),
                  0);
    }
    ASSERT_EQ(joinAll(60), 0);
    EXPECT_EQ(value, 900);
    EXPECT_EQ(bad.load(), 0);
    si_rw_state_t s = state();
    EXPECT_EQ(s.readers, 0);
    EXPECT_FALSE(s.writer);
    EXPECT_EQ(s.queued, 0);
}

} // namespace
