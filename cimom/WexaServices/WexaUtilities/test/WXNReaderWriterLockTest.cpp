// The polling reader-writer lock and its guard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WXNReaderWriterLock.h"
#include "WXNReaderWriterLockGuard.h"

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Runs f on a new thread and gives its result.
template <class F>
auto onOtherThread(F f) -> decltype(f())
{
    return std::async(std::launch::async, f).get();
}

// A bounded write attempt from another thread; releases at once on success.
bool writerCanGetIn(WXNReaderWriterLock& rw, uint32_t polls = 5)
{
    return onOtherThread([&] {
        bool got = rw.getWriteLock(polls);
        if (got)
            rw.releaseWriteLock();
        return got;
    });
}

bool waitUntil(const std::atomic<bool>& flag, milliseconds limit)
{
    auto end = Clock::now() + limit;
    while (!flag && Clock::now() < end)
        std::this_thread::sleep_for(milliseconds(2));
    return flag;
}

// A new reader on its own thread; it blocks while a writer holds the lock
// (a writer probe would block unboundedly on the write section instead).
class ReaderProbe {
public:
    explicit ReaderProbe(WXNReaderWriterLock& rw)
        : _thread([this, &rw] {
              rw.getReadLock();
              rw.releaseReadLock();
              _done = true;
          })
    {
    }
    ~ReaderProbe() { _thread.join(); }
    bool doneWithin(milliseconds limit) { return waitUntil(_done, limit); }

private:
    std::atomic<bool> _done{false};
    std::thread _thread;
};

}  // namespace

TEST(WxnReaderWriterLock, ReentrantReadsCountedPerThread)
{
    WXNReaderWriterLock rw;
    rw.getReadLock();
    rw.getReadLock();
    rw.getReadLock();
    rw.releaseReadLock();
    rw.releaseReadLock();
    EXPECT_FALSE(writerCanGetIn(rw)) << "record dropped before the last release";
    rw.releaseReadLock();
    EXPECT_TRUE(writerCanGetIn(rw)) << "record kept after the last release";
    // The thread is no reader any more, so it may write.
    EXPECT_NO_THROW(rw.getWriteLock());
    rw.releaseWriteLock();
}

TEST(WxnReaderWriterLock, ReleaseByNonReaderChangesNothing)
{
    WXNReaderWriterLock rw;
    rw.getReadLock();
    onOtherThread([&] {
        rw.releaseReadLock();
        return 0;
    });
    EXPECT_FALSE(writerCanGetIn(rw));
    rw.releaseReadLock();
    rw.releaseReadLock();   // one too many: ignored
    EXPECT_TRUE(writerCanGetIn(rw));
}

TEST(WxnReaderWriterLock, ReaderMayNotUpgrade)
{
    WXNReaderWriterLock rw;
    rw.getReadLock();
    try {
        rw.getWriteLock();
        FAIL() << "upgrade should raise";
    } catch (WXNLockException& e) {
        EXPECT_EQ(std::string(e.getType().data()), "LOCK");
        EXPECT_EQ(std::string(e.getMessage().data()), "Reader trying to acquire write lock");
        EXPECT_EQ(std::string(e.getWhere().data()), "WXNReaderWriterLockGuard::getWriteLock");
        EXPECT_EQ(e.getCode(), 0);
    }
    EXPECT_FALSE(rw.getWriteLock(3));
    rw.releaseReadLock();
    // The refused requests left the write lock free.
    EXPECT_TRUE(writerCanGetIn(rw));
}

TEST(WxnReaderWriterLock, BoundedWriteTimesOutAndLeavesLockFree)
{
    WXNReaderWriterLock rw;
    rw.getReadLock();
    auto start = Clock::now();
    EXPECT_FALSE(writerCanGetIn(rw, 50));
    EXPECT_GE(Clock::now() - start, milliseconds(45));
    // A new reader needs the write section: it must be free again.
    EXPECT_TRUE(onOtherThread([&] {
        rw.getReadLock();
        rw.releaseReadLock();
        return true;
    }));
    rw.releaseReadLock();
}

TEST(WxnReaderWriterLock, ReadersShare)
{
    WXNReaderWriterLock rw;
    std::atomic<int> inside{0};
    std::atomic<bool> bothInside{false};
    auto reader = [&] {
        WXNReaderWriterLockGuard g(rw, WXNLOCKTYPE_READER, true);
        inside.fetch_add(1);
        auto end = Clock::now() + std::chrono::seconds(5);
        while (inside.load() < 2 && Clock::now() < end)
            std::this_thread::sleep_for(milliseconds(1));
        if (inside.load() == 2)
            bothInside = true;
        // Stay until the other has seen us too.
        std::this_thread::sleep_for(milliseconds(20));
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    EXPECT_TRUE(bothInside.load());
}

TEST(WxnReaderWriterLock, WritersExcludeReadersAndWriters)
{
    WXNReaderWriterLock rw;
    long value = 0;    // guarded by rw only
    std::atomic<int> writers{0};
    std::atomic<int> readers{0};
    std::atomic<bool> fault{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                WXNReaderWriterLockGuard g(rw, WXNLOCKTYPE_WRITER, true);
                if (writers.fetch_add(1) != 0 || readers.load() != 0)
                    fault = true;
                ++value;
                writers.fetch_sub(1);
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                WXNReaderWriterLockGuard g(rw, WXNLOCKTYPE_READER, true);
                readers.fetch_add(1);
                if (writers.load() != 0)
                    fault = true;
                volatile long seen = value;
                (void)seen;
                readers.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(fault.load());
    EXPECT_EQ(value, 600);
}

TEST(WxnReaderWriterLock, WaitingWriterBlocksNewReadersOnly)
{
    WXNReaderWriterLock rw;
    rw.getReadLock();   // this thread is the established reader

    std::atomic<bool> writerIn{false}, writerDone{false}, newReaderIn{false};
    std::atomic<bool> releaseWriter{false};
    std::thread writer([&] {
        rw.getWriteLock();
        writerIn = true;
        while (!releaseWriter)
            std::this_thread::sleep_for(milliseconds(1));
        rw.releaseWriteLock();
        writerDone = true;
    });
    std::this_thread::sleep_for(milliseconds(200));   // the writer now waits
    std::thread newReader([&] {
        rw.getReadLock();
        newReaderIn = true;
        rw.releaseReadLock();
    });
    EXPECT_FALSE(waitUntil(newReaderIn, milliseconds(100)))
        << "a new reader got past a waiting writer";

    // The established reader reads again without blocking.
    auto start = Clock::now();
    rw.getReadLock();
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_FALSE(writerIn.load());

    rw.releaseReadLock();
    EXPECT_FALSE(waitUntil(writerIn, milliseconds(30))) << "writer in while still read";
    rw.releaseReadLock();
    EXPECT_TRUE(waitUntil(writerIn, std::chrono::seconds(5)));
    EXPECT_FALSE(waitUntil(newReaderIn, milliseconds(30))) << "reader in while written";
    releaseWriter = true;
    EXPECT_TRUE(waitUntil(newReaderIn, std::chrono::seconds(5)));
    writer.join();
    newReader.join();
    EXPECT_TRUE(writerDone.load());
}

TEST(WxnReaderWriterLock, WriterReentersAndMayRead)
{
    WXNReaderWriterLock rw;
    rw.getWriteLock();
    EXPECT_TRUE(rw.getWriteLock(1));
    rw.getReadLock();
    EXPECT_THROW(rw.getWriteLock(), WXNLockException);
    rw.releaseReadLock();
    rw.releaseWriteLock();
    ReaderProbe probe(rw);
    EXPECT_FALSE(probe.doneWithin(milliseconds(50))) << "one write take is still held";
    rw.releaseWriteLock();
    EXPECT_TRUE(probe.doneWithin(std::chrono::seconds(5)));
}

TEST(WxnReaderWriterLockGuard, ReleasesOnExceptionAndByHand)
{
    WXNReaderWriterLock rw;
    const WXNLOCKTYPE types[] = {WXNLOCKTYPE_READER, WXNLOCKTYPE_WRITER};
    for (WXNLOCKTYPE type : types) {
        SCOPED_TRACE(type == WXNLOCKTYPE_READER ? "reader" : "writer");
        std::unique_ptr<ReaderProbe> probe;
        try {
            WXNReaderWriterLockGuard g(rw, type, true);
            EXPECT_EQ(g.whichLockType(), type);
            if (type == WXNLOCKTYPE_READER) {
                EXPECT_FALSE(writerCanGetIn(rw));
            } else {
                probe.reset(new ReaderProbe(rw));
                EXPECT_FALSE(probe->doneWithin(milliseconds(50)));
            }
            throw std::runtime_error("boom");
        } catch (std::runtime_error&) {
        }
        if (probe) {
            EXPECT_TRUE(probe->doneWithin(std::chrono::seconds(5)));
        }
        probe.reset();
        EXPECT_TRUE(writerCanGetIn(rw));

        WXNReaderWriterLockGuard g(rw, type, false);
        EXPECT_TRUE(writerCanGetIn(rw));
        g.getLock();
        g.getLock();   // held once only
        g.releaseLock();
        EXPECT_TRUE(writerCanGetIn(rw));
        g.releaseLock();
    }
}

TEST(WxnReaderWriterLockGuard, UnknownTypeLocksAndReleasesNothing)
{
    WXNReaderWriterLock rw;
    rw.getWriteLock();
    {
        WXNReaderWriterLockGuard g(rw, static_cast<WXNLOCKTYPE>(7), true);
        EXPECT_EQ(g.whichLockType(), static_cast<WXNLOCKTYPE>(7));
    }
    // The guard did not make this thread a reader ...
    EXPECT_TRUE(rw.getWriteLock(1));
    rw.releaseWriteLock();
    // ... nor release this thread's write lock.
    ReaderProbe probe(rw);
    EXPECT_FALSE(probe.doneWithin(milliseconds(50)));
    rw.releaseWriteLock();
    EXPECT_TRUE(probe.doneWithin(std::chrono::seconds(5)));
}
