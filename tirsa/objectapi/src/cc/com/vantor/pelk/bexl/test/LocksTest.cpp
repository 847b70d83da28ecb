// Critical sections, holders, conditions and the reader/writer lock's
// grant order.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/mt/CondSem.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/ReaderWriterLock.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/mt/SysMutexCondSem.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace mt = com::vantor::pelk::bexl::mt;
namespace sys = com::vantor::pelk::bexl::sys;

namespace {

TEST(CriticalSection, RecursiveNeedsAsManyReleases)
{
    mt::CriticalSection cs(true);
    cs.acquire();
    cs.acquire();
    auto othersTry = [&cs] {
        bool got = false;
        std::thread([&] {
            got = cs.request();
            if (got)
                cs.release();
        }).join();
        return got;
    };
    EXPECT_FALSE(othersTry());
    cs.release();
    EXPECT_FALSE(othersTry());
    cs.release();
    EXPECT_TRUE(othersTry());

    mt::CriticalSection plain;
    EXPECT_TRUE(plain.request());
    EXPECT_TRUE(plain.release(std::nothrow));
}

TEST(MutexHolder, AdoptsReleasesAndMoves)
{
    // c is taken last, under b, so that the locks keep one order.
    mt::CriticalSection a, b, c;
    {
        mt::MutexHolder<mt::CriticalSection> holder(a.acquire());
        EXPECT_FALSE(a.request());
    }
    EXPECT_TRUE(a.request());
    a.release();
    {
        mt::MutexHolder<mt::CriticalSection> holder(a.acquire());
        EXPECT_EQ(&a, holder.release(false));
        EXPECT_FALSE(a.request());  // still locked
        a.release();
    }
    {
        mt::MutexHolder<mt::CriticalSection> holder(a.acquire());
        EXPECT_EQ(&a, holder.release(true));
        EXPECT_TRUE(a.request());
        a.release();
    }
    {
        mt::MutexHolder<mt::CriticalSection> target(a.acquire());
        mt::MutexHolder<mt::CriticalSection> source(b.acquire());
        target = source;
        EXPECT_TRUE(a.request());  // the target's lock went back
        a.release();
        EXPECT_EQ(nullptr, source.release(false));
        mt::MutexHolder<mt::CriticalSection> moved(target);
        EXPECT_EQ(nullptr, target.release(false));
        EXPECT_FALSE(b.request());
        EXPECT_EQ(&b, moved.reset(c.acquire(), true));
        EXPECT_TRUE(b.request());
        b.release();
        EXPECT_FALSE(c.request());
    }
    EXPECT_TRUE(a.request());
    a.release();
    EXPECT_TRUE(c.request());
    c.release();
}

TEST(CondSem, WaitsAndTimeOuts)
{
    mt::SysMutexCondSem pair;
    {
        mt::MutexHolder<mt::MutexOps> held(pair.sync.acquire());
        EXPECT_FALSE(pair.sig.wait(0));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(pair.sig.wait(1500));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(1400));
        EXPECT_LT(waited, std::chrono::milliseconds(5000));
    }
    bool ready = false;
    std::thread signaller([&] {
        mt::MutexHolder<mt::MutexOps> held(pair.sync.acquire());
        ready = true;
        pair.sig.broadcast();
    });
    {
        mt::MutexHolder<mt::MutexOps> held(pair.sync.acquire());
        while (!ready)
            EXPECT_TRUE(pair.sig.wait(mt::CondSem::WAIT_FOREVER));
    }
    signaller.join();

    mt::CondSem own(nullptr, true);
    {
        mt::MutexHolder<mt::CondSem> held(own.acquire());
        EXPECT_FALSE(own.wait(1));
        own.signal();
    }
    EXPECT_TRUE(own.request());
    own.release();
    try {
        mt::CondSem none(nullptr, false);
        FAIL() << "a condition without a lock";
    } catch (const sys::system_error& e) {
        EXPECT_EQ(22, e.error());
    }
}

// Grant order of the reader/writer lock. Each thread records its grant; the
// test moves on only when a thread is asleep inside its lock request (its
// kernel state), so no sleep decides the order.
class GrantLog {
public:
    void add(const std::string& who)
    {
        std::lock_guard<std::mutex> g(_m);
        _order.push_back(who);
    }
    std::vector<std::string> order()
    {
        std::lock_guard<std::mutex> g(_m);
        return _order;
    }

private:
    std::mutex _m;
    std::vector<std::string> _order;
};

// A thread that takes the lock one way, records it, waits for its gate and
// releases.
class Party {
public:
    enum How { READ, WRITE, READ_THEN_UPGRADE };

    Party(const std::string& name, mt::ReaderWriterLock& rw, GrantLog& log, How how)
        : _name(name), _thread([this, &rw, &log, how] {
              _tid = static_cast<pid_t>(::syscall(SYS_gettid));
              _requesting = true;
              if (how == WRITE)
                  rw.acquireForWrite();
              else
                  rw.acquireForRead();
              log.add(_name);
              if (how == READ_THEN_UPGRADE) {
                  waitGate();
                  _requesting = true;
                  try {
                      rw.upgradeToWrite();
                      log.add(_name + " upgraded");
                  } catch (const sys::system_error& e) {
                      log.add(_name + " refused " + std::to_string(e.error()));
                  }
              }
              _holding = true;
              waitGate();
              rw.release();
          })
    {
    }
    ~Party() { _thread.join(); }

    void open() { _gate.fetch_add(1); }
    // Until the thread sleeps inside a lock request.
    bool blocked()
    {
        for (int i = 0; i < 200000; ++i) {
            if (_requesting && _tid != 0 && state() == 'S')
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    bool holding() const { return _holding; }

private:
    void waitGate()
    {
        const int seen = _passed++;
        _requesting = false;
        while (_gate.load() <= seen)
            std::this_thread::yield();
    }
    char state() const
    {
        std::ifstream in("/proc/self/task/" + std::to_string(_tid) + "/stat");
        std::string line;
        std::getline(in, line);
        const std::string::size_type paren = line.rfind(')');
        return paren == std::string::npos || paren + 2 >= line.size() ? '?' : line[paren + 2];
    }

    std::string _name;
    std::atomic<pid_t> _tid{0};
    std::atomic<bool> _requesting{false};
    std::atomic<bool> _holding{false};
    std::atomic<int> _gate{0};
    int _passed = 0;
    std::thread _thread;
};

bool until(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000000; ++i) {
        if (condition())
            return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(ReaderWriterLock, WaitingWriterGoesBeforeLaterReader)
{
    mt::ReaderWriterLock rw;
    GrantLog log;
    {
        Party r1("r1", rw, log, Party::READ);
        ASSERT_TRUE(until([&] { return log.order().size() == 1; }));
        Party r2("r2", rw, log, Party::READ);
        ASSERT_TRUE(until([&] { return log.order().size() == 2; }));
        Party w("w", rw, log, Party::WRITE);
        ASSERT_TRUE(w.blocked());
        Party r3("r3", rw, log, Party::READ);
        ASSERT_TRUE(r3.blocked());
        EXPECT_EQ(2u, log.order().size());
        r1.open();
        r2.open();
        ASSERT_TRUE(until([&] { return log.order().size() == 3; }));
        w.open();
        r3.open();
    }
    const std::vector<std::string> expected = {"r1", "r2", "w", "r3"};
    EXPECT_EQ(expected, log.order());
}

TEST(ReaderWriterLock, UpgradeGoesBeforeQueuedWriterAndASecondOneFails)
{
    mt::ReaderWriterLock rw;
    GrantLog log;
    {
        Party up("up", rw, log, Party::READ_THEN_UPGRADE);
        ASSERT_TRUE(until([&] { return log.order().size() == 1; }));
        Party other("other", rw, log, Party::READ_THEN_UPGRADE);
        ASSERT_TRUE(until([&] { return log.order().size() == 2; }));
        Party w("w", rw, log, Party::WRITE);
        ASSERT_TRUE(w.blocked());
        up.open();  // asks for the upgrade while "other" still reads
        ASSERT_TRUE(up.blocked());
        other.open();  // a second upgrade: refused at once
        ASSERT_TRUE(until([&] { return other.holding(); }));
        other.open();  // gives up its read share: the upgrade is granted
        ASSERT_TRUE(until([&] { return up.holding(); }));
        up.open();
        w.open();
    }
    const std::vector<std::string> expected = {"up", "other", "other refused 16",
                                               "up upgraded", "w"};
    EXPECT_EQ(expected, log.order());
}

}  // namespace
