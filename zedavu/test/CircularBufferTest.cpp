// The broadcast ring: lost-entry counts, blocking readers, closing, the
// wrap of the 32-bit counter and many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CI_CircularBuffer.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Sequence_U.h"
#include "CI_String.h"

namespace {

// Counted objects are released with detach, never deleted.
struct Detach {
    void operator()(CI_RefCounted_PRIVATE_* p) const { p->detach(); }
};

// Reaches the counter so the wrap can be tested without 2^32 additions.
template <class T>
class TestBuffer : public CI_CircularBuffer<T> {
public:
    explicit TestBuffer(unsigned int size) : CI_CircularBuffer<T>(size) {}
    void setNext(unsigned int n) { this->_next = n; }
    unsigned int added() const { return this->_next; }
};

using StrBuffer = std::unique_ptr<CI_CircularBuffer<CI_String>, Detach>;
StrBuffer makeBuffer(unsigned int size)
{
    return StrBuffer(new CI_CircularBuffer<CI_String>(size));
}

std::vector<std::string> contents(const CI_Sequence_U<CI_String>& seq)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < seq.size(); ++i)
        out.push_back(std::string(seq[i].data(), seq[i].length()));
    return out;
}

CI_String entry(int i)
{
    return CI_String(("e" + std::to_string(i)).c_str());
}

bool getThrowsClosed(CI_CircularBuffer<CI_String>& b, unsigned int& pos,
                     CI_Sequence_U<CI_String>& seq, unsigned int& missed)
{
    try {
        b.get(pos, seq, missed);
    } catch (const CI_ExWarningCI_EOBJCLOSED& e) {
        return e.getCode() == CI_EOBJCLOSED;
    }
    return false;
}

TEST(CircularBufferTest, SlowReaderIsToldWhatItMissed)
{
    struct Case {
        unsigned int size;
        int adds;
        unsigned int startPos;
        std::vector<std::string> want;
        unsigned int wantMissed, wantPos;
    } cases[] = {
        {3, 5, 0, {"e2", "e3", "e4"}, 2, 5},
        {3, 3, 0, {"e0", "e1", "e2"}, 0, 3},
        {3, 5, 3, {"e3", "e4"}, 0, 5},
        {1, 4, 1, {"e3"}, 2, 4},
        {5, 2, 1, {"e1"}, 0, 2},
    };
    for (const Case& c : cases) {
        StrBuffer b = makeBuffer(c.size);
        for (int i = 0; i < c.adds; ++i)
            b->add(entry(i));
        unsigned int pos = c.startPos, missed = 99;
        CI_Sequence_U<CI_String> seq;
        b->get(pos, seq, missed);
        std::string name = "size " + std::to_string(c.size) + ", " + std::to_string(c.adds) +
                           " added, reader at " + std::to_string(c.startPos);
        EXPECT_EQ(contents(seq), c.want) << name;
        EXPECT_EQ(missed, c.wantMissed) << name;
        EXPECT_EQ(pos, c.wantPos) << name;
    }
}

TEST(CircularBufferTest, ReadersAreIndependentAndEntriesAppend)
{
    StrBuffer b = makeBuffer(4);
    unsigned int posA = 0, posB = 0, missed = 0;
    CI_Sequence_U<CI_String> seqA, seqB;
    seqA.addhi(CI_String("old"));
    b->add(entry(0));
    b->add(entry(1));
    b->get(posA, seqA, missed);
    EXPECT_EQ(contents(seqA), (std::vector<std::string>{"old", "e0", "e1"}));
    b->add(entry(2));
    b->get(posA, seqA, missed);
    b->get(posB, seqB, missed);
    EXPECT_EQ(contents(seqA), (std::vector<std::string>{"old", "e0", "e1", "e2"}));
    EXPECT_EQ(contents(seqB), (std::vector<std::string>{"e0", "e1", "e2"}));
    EXPECT_EQ(posA, 3u);
    EXPECT_EQ(posB, 3u);
}

TEST(CircularBufferTest, ReaderAtTheEndWaitsForTheNextEntry)
{
    StrBuffer b = makeBuffer(2);
    b->add(entry(0));
    std::atomic<bool> done{false};
    CI_Sequence_U<CI_String> seq;
    unsigned int pos = 1, missed = 99;
    std::thread reader([&] {
        b->get(pos, seq, missed);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load()) << "get returned with nothing new";
    b->add(entry(1));
    reader.join();
    EXPECT_EQ(contents(seq), (std::vector<std::string>{"e1"}));
    EXPECT_EQ(missed, 0u);
    EXPECT_EQ(pos, 2u);
}

TEST(CircularBufferTest, ClosedBufferDrainsThenFails)
{
    StrBuffer b = makeBuffer(4);
    b->add(entry(0));
    b->add(entry(1));
    EXPECT_FALSE(b->isClosed());
    b->close();
    EXPECT_TRUE(b->isClosed());

    unsigned int pos = 0, missed = 99;
    CI_Sequence_U<CI_String> seq;
    b->get(pos, seq, missed);
    EXPECT_EQ(contents(seq), (std::vector<std::string>{"e0", "e1"}));
    EXPECT_TRUE(getThrowsClosed(*b, pos, seq, missed)) << "must fail without blocking";
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(seq.size(), 2u);

    // add fails and stores nothing: a reader at the end still finds nothing.
    try {
        b->add(entry(2));
        ADD_FAILURE() << "add on a closed buffer";
    } catch (const CI_ExWarning& e) {
        EXPECT_EQ(e.getCode(), CI_EOBJCLOSED);
    }
    EXPECT_TRUE(getThrowsClosed(*b, pos, seq, missed));
    EXPECT_EQ(seq.size(), 2u);
}

TEST(CircularBufferTest, CloseWakesWaitingReaders)
{
    StrBuffer b = makeBuffer(2);
    std::atomic<int> closedSeen{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            unsigned int pos = 0, missed = 0;
            CI_Sequence_U<CI_String> seq;
            if (getThrowsClosed(*b, pos, seq, missed))
                ++closedSeen;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    b->close();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(closedSeen.load(), 3);
}

TEST(CircularBufferTest, CounterWrapsAndPositionsFollow)
{
    // A capacity dividing 2^32 keeps every sequence number in its own slot
    // across the wrap.
    std::unique_ptr<TestBuffer<int>, Detach> b(new TestBuffer<int>(4));
    b->setNext(UINT_MAX - 1);
    unsigned int slow = UINT_MAX - 2, fast = UINT_MAX, missed = 99;
    for (int i = 1; i <= 5; ++i)
        b->add(i);
    EXPECT_EQ(b->added(), 3u);

    CI_Sequence_U<int> seq;
    b->get(slow, seq, missed);
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0], 2);
    EXPECT_EQ(seq[3], 5);
    EXPECT_EQ(missed, 2u);
    EXPECT_EQ(slow, 3u);

    CI_Sequence_U<int> seq2;
    b->get(fast, seq2, missed);
    ASSERT_EQ(seq2.size(), 4u);
    EXPECT_EQ(seq2[0], 2);
    EXPECT_EQ(missed, 0u);
    EXPECT_EQ(fast, 3u);
}

TEST(CircularBufferTest, SizeZeroIsAnAssertion)
{
    try {
        CI_CircularBuffer<CI_String>* b = new CI_CircularBuffer<CI_String>(0);
        b->detach();
        ADD_FAILURE() << "no exception";
    } catch (const CI_ExFatal& e) {
        EXPECT_EQ(e.getCode(), CI_EASSERTFAIL);
        EXPECT_EQ(std::string(e.getArg(1).data()), "_size > 0");
        EXPECT_NE(e.getLine(), 0u);
    }
}

TEST(CircularBufferTest, ManyWritersAndReaders)
{
    constexpr int kWriters = 4, kPerWriter = 2000, kReaders = 3;
    std::unique_ptr<CI_CircularBuffer<int>, Detach> b(new CI_CircularBuffer<int>(64));
    std::vector<std::thread> threads;
    std::vector<long> received(kReaders), lost(kReaders);
    std::vector<bool> ordered(kReaders, true);
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            unsigned int pos = 0, missed = 0;
            std::vector<int> last(kWriters, -1);
            for (;;) {
                CI_Sequence_U<int> seq;
                try {
                    b->get(pos, seq, missed);
                } catch (const CI_ExWarning&) {
                    break;
                }
                lost[r] += missed;
                for (size_t i = 0; i < seq.size(); ++i) {
                    int w = seq[i] / kPerWriter, n = seq[i] % kPerWriter;
                    if (n <= last[w])
                        ordered[r] = false;
                    last[w] = n;
                }
                received[r] += static_cast<long>(seq.size());
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; n < kPerWriter; ++n)
                b->add(w * kPerWriter + n);
        });
    }
    for (std::thread& t : writers)
        t.join();
    b->close();
    for (std::thread& t : threads)
        t.join();
    for (int r = 0; r < kReaders; ++r) {
        EXPECT_EQ(received[r] + lost[r], kWriters * kPerWriter) << "reader " << r;
        EXPECT_TRUE(ordered[r]) << "reader " << r << " saw a writer's entries out of order";
    }
}

}  // namespace
