// The sender of a reply's blocks: every block reaches the target whole and in
// order, a failing target stops the writer with its own exception, a
// sending thread serves one reply after another (also after a failed one)
// and is taken only while a processor is free for it, and released large
// blocks are kept for the next reply, up to a bound.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "CIMXMLBlockSender.h"
#include "PinnedProcessors.h"
#include "WXNNetException.h"

namespace {

using cimxmlpa::CIMXMLBlockSender;

// The kernel's id of the calling thread: never that of an ended thread of
// the test (a thread id of the library may be given out again).
long threadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Collects what it is given; fails as told once more than room bytes came.
class Target : public std::streambuf {
public:
    enum Mode { TAKES_ALL, THROWS, TAKES_NOTHING };
    explicit Target(Mode mode = TAKES_ALL, size_t room = static_cast<size_t>(-1))
        : _mode(mode), _room(room)
    {
    }
    std::string bytes;
    // The threads that gave it bytes, in order, each once per run.
    std::vector<long> senders;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (senders.empty() || senders.back() != threadId())
            senders.push_back(threadId());
        if (_mode != TAKES_ALL && bytes.size() + static_cast<size_t>(n) > _room) {
            if (_mode == THROWS)
                throw WXNNetException("send : connection reset", 104);
            return 0;
        }
        bytes.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    Mode _mode;
    size_t _room;
};

// Fills the writer's block with length bytes of the running text.
void fill(CIMXMLBlockSender& sender, size_t length, std::string& expected)
{
    char* block = sender.block();
    for (size_t i = 0; i < length; ++i) {
        block[i] = static_cast<char>('a' + (expected.size() % 23));
        expected += block[i];
    }
}

TEST(CIMXMLBlockSender, HandsEveryBlockOverInOrder)
{
    const struct {
        size_t blockSize;
        size_t blocks;
        int submits;
        const char* label;
    } rows[] = {
        {64, 2, 500, "two small blocks, many hand-overs"},
        {1000, 4, 300, "four blocks"},
        {4096, 1, 50, "one block asked for: two are kept"},
        {262144, 2, 12, "mapped blocks"},
    };
    for (const auto& row : rows) {
        Target target;
        std::string expected;
        {
            CIMXMLBlockSender sender(target, CIMXMLBlockSender::newBlock(row.blockSize),
                                     row.blockSize, row.blockSize, row.blocks);
            EXPECT_TRUE(sender.threaded()) << row.label;
            for (int i = 0; i < row.submits; ++i) {
                // Full and part-full blocks, and now and then an empty one.
                const size_t length = i % 7 == 3 ? 0 : row.blockSize - static_cast<size_t>(i) % 5;
                fill(sender, length, expected);
                sender.submit(length);
                EXPECT_EQ(row.blockSize, sender.blockSize()) << row.label;
            }
            sender.drain();
            EXPECT_TRUE(expected == target.bytes) << row.label;
            // The writer's block may be enlarged; it is sent like any other.
            sender.enlargeBlock(row.blockSize * 3);
            EXPECT_EQ(row.blockSize * 3, sender.blockSize()) << row.label;
            fill(sender, row.blockSize * 3, expected);
            sender.submit(row.blockSize * 3);
            fill(sender, 10, expected);
            sender.submit(10);
        }
        // The destructor lets the thread send what is queued.
        EXPECT_EQ(expected.size(), target.bytes.size()) << row.label;
        EXPECT_TRUE(expected == target.bytes) << row.label;
    }
}

TEST(CIMXMLBlockSender, AFailingTargetStopsTheWriterWithItsException)
{
    const struct {
        Target::Mode mode;
        size_t room;
        int code;
        const char* label;
    } rows[] = {
        {Target::THROWS, 0, 104, "refuses the first block"},
        {Target::THROWS, 5000, 104, "breaks after some blocks"},
        {Target::TAKES_NOTHING, 5000, 0, "stops taking bytes"},
    };
    for (const auto& row : rows) {
        Target target(row.mode, row.room);
        std::string expected;
        CIMXMLBlockSender sender(target, CIMXMLBlockSender::newBlock(256), 256, 256, 3);
        // The failure reaches the writer at a later hand-over or at drain.
        int code = -1;
        try {
            for (int i = 0; i < 10000; ++i) {
                fill(sender, 256, expected);
                sender.submit(256);
            }
            sender.drain();
        } catch (const WXNNetException& e) {
            code = e.getCode();
        }
        EXPECT_EQ(row.code, code) << row.label;
        // Only whole blocks arrived, in order; the failure stays.
        EXPECT_LE(target.bytes.size(), row.room) << row.label;
        EXPECT_TRUE(expected.compare(0, target.bytes.size(), target.bytes) == 0) << row.label;
        EXPECT_THROW(sender.submit(10), WXNNetException) << row.label;
        EXPECT_THROW(sender.drain(), WXNNetException) << row.label;
    }
}

// One reply: submits blocks of blockSize (the last one part-full) until
// length bytes were queued, then drains; false when the target failed.
bool writeReply(Target& target, size_t blockSize, size_t length, std::string& expected,
                bool& threaded)
{
    CIMXMLBlockSender sender(target, CIMXMLBlockSender::newBlock(blockSize), blockSize, blockSize);
    threaded = sender.threaded();
    try {
        size_t queued = 0;
        while (queued < length) {
            const size_t piece = length - queued < blockSize ? length - queued : blockSize;
            fill(sender, piece, expected);
            sender.submit(piece);
            queued += piece;
        }
        sender.drain();
    } catch (const WXNNetException&) {
        return false;
    }
    return true;
}

TEST(CIMXMLBlockSender, OneSendingThreadServesRepliesInTurn)
{
    const struct {
        Target::Mode mode;
        size_t room;
        bool sent;
        const char* label;
    } rows[] = {
        {Target::TAKES_ALL, static_cast<size_t>(-1), true, "first reply"},
        {Target::TAKES_ALL, static_cast<size_t>(-1), true, "second reply"},
        {Target::THROWS, 20000, false, "the client goes away mid-reply"},
        {Target::TAKES_ALL, static_cast<size_t>(-1), true, "the reply after the failed one"},
        {Target::TAKES_NOTHING, 0, false, "refused at once"},
        {Target::TAKES_ALL, static_cast<size_t>(-1), true, "and again a whole one"},
    };
    long sendingThread = 0;
    for (const auto& row : rows) {
        Target target(row.mode, row.room);
        std::string expected;
        bool threaded = false;
        EXPECT_EQ(row.sent, writeReply(target, 4096, 100000, expected, threaded)) << row.label;
        EXPECT_TRUE(threaded) << row.label;
        if (row.sent) {
            EXPECT_TRUE(expected == target.bytes) << row.label;
        } else {
            // Whole blocks in order up to the failure, nothing after it.
            EXPECT_LE(target.bytes.size(), row.room) << row.label;
            EXPECT_EQ(0u, target.bytes.size() % 4096) << row.label;
            EXPECT_TRUE(expected.compare(0, target.bytes.size(), target.bytes) == 0) << row.label;
        }
        // Every block of these replies, one after another, went out on one
        // thread, not the writer's.
        for (const long id : target.senders) {
            if (sendingThread == 0)
                sendingThread = id;
            EXPECT_EQ(sendingThread, id) << row.label;
            EXPECT_NE(threadId(), id) << row.label;
        }
    }
    EXPECT_NE(0, sendingThread);
}

// The last block of a reply leaves from the writer's own thread, after
// every queued block; the writer's block stays its own, and a failure of
// the target reaches the writer there too.
TEST(CIMXMLBlockSender, TheLastBlockLeavesFromTheWriterAfterTheQueuedOnes)
{
    Target target;
    std::string expected;
    {
        CIMXMLBlockSender sender(target, CIMXMLBlockSender::newBlock(1000), 1000, 1000);
        ASSERT_TRUE(sender.threaded());
        for (int i = 0; i < 20; ++i) {
            fill(sender, 1000, expected);
            sender.submit(1000);
        }
        fill(sender, 123, expected);
        sender.sendLast(123);
        EXPECT_TRUE(expected == target.bytes);
        ASSERT_EQ(2u, target.senders.size());
        EXPECT_NE(threadId(), target.senders[0]);
        EXPECT_EQ(threadId(), target.senders[1]);
        // More may follow, through the sending thread again.
        fill(sender, 1000, expected);
        sender.submit(1000);
        fill(sender, 7, expected);
        sender.sendLast(7);
    }
    EXPECT_TRUE(expected == target.bytes);
    ASSERT_EQ(4u, target.senders.size());
    EXPECT_EQ(target.senders[0], target.senders[2]);
    EXPECT_EQ(threadId(), target.senders[3]);

    // Refused on the sending thread, and refused for the last block only.
    for (const size_t room : {size_t(0), size_t(4500)}) {
        Target failing(Target::THROWS, room);
        std::string sent;
        CIMXMLBlockSender sender(failing, CIMXMLBlockSender::newBlock(1000), 1000, 1000);
        int code = -1;
        try {
            for (int i = 0; i < 4; ++i) {
                fill(sender, 1000, sent);
                sender.submit(1000);
            }
            fill(sender, 1000, sent);
            sender.sendLast(1000);
        } catch (const WXNNetException& e) {
            code = e.getCode();
        }
        EXPECT_EQ(104, code) << room;
        EXPECT_LE(failing.bytes.size(), room) << room;
        EXPECT_TRUE(sent.compare(0, failing.bytes.size(), failing.bytes) == 0) << room;
    }
}

// Sent from the writer's thread, each block has reached the target when
// submit returns, and so has a failure; no pooled block is taken.
TEST(CIMXMLBlockSender, FromTheWritersThreadEachBlockLeavesAtItsSubmit)
{
    Target target;
    std::string expected;
    const size_t pooled = CIMXMLBlockSender::pooledBytes();
    {
        CIMXMLBlockSender sender(target, CIMXMLBlockSender::newBlock(1000), 1000, 262144,
                                 CIMXMLBlockSender::DEFAULT_BLOCKS,
                                 CIMXMLBlockSender::Sending::WritersThread);
        EXPECT_FALSE(sender.threaded());
        EXPECT_EQ(pooled, CIMXMLBlockSender::pooledBytes());
        for (int i = 0; i < 20; ++i) {
            fill(sender, 1000 - static_cast<size_t>(i), expected);
            sender.submit(1000 - static_cast<size_t>(i));
            EXPECT_TRUE(expected == target.bytes) << i;
            EXPECT_EQ(1000u, sender.blockSize()) << i;
        }
        sender.enlargeBlock(5000);
        fill(sender, 5000, expected);
        sender.submit(5000);
        fill(sender, 9, expected);
        sender.sendLast(9);
        EXPECT_TRUE(expected == target.bytes);
    }
    EXPECT_EQ(std::vector<long>({threadId()}), target.senders);

    Target failing(Target::THROWS, 2500);
    std::string sent;
    CIMXMLBlockSender sender(failing, CIMXMLBlockSender::newBlock(1000), 1000, 1000,
                             CIMXMLBlockSender::DEFAULT_BLOCKS,
                             CIMXMLBlockSender::Sending::WritersThread);
    int failedAt = -1;
    for (int i = 0; i < 5 && failedAt < 0; ++i) {
        fill(sender, 1000, sent);
        try {
            sender.submit(1000);
        } catch (const WXNNetException& e) {
            EXPECT_EQ(104, e.getCode());
            failedAt = i;
        }
    }
    EXPECT_EQ(2, failedAt);
    EXPECT_TRUE(sent.substr(0, 2000) == failing.bytes);
}

// Writers at once, and a sender made while another is alive on the same
// writer thread: each reply has a sending thread of its own for as long as
// it is written, and every byte arrives in order.
TEST(CIMXMLBlockSender, RepliesAtOnceEachHaveTheirOwnSendingThread)
{
    const int writers = 4;
    std::vector<Target> targets(writers);
    std::vector<std::string> expected(writers);
    std::vector<long> writerIds(writers, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&targets, &expected, &writerIds, w] {
            writerIds[w] = threadId();
            for (int reply = 0; reply < 5; ++reply) {
                bool threaded = false;
                EXPECT_TRUE(writeReply(targets[w], 1000, 30000 + 777 * static_cast<size_t>(w),
                                       expected[w], threaded));
                EXPECT_TRUE(threaded);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int w = 0; w < writers; ++w) {
        EXPECT_EQ(5u * (30000 + 777 * static_cast<size_t>(w)), targets[w].bytes.size()) << w;
        EXPECT_TRUE(expected[w] == targets[w].bytes) << w;
        ASSERT_FALSE(targets[w].senders.empty()) << w;
        for (const long id : targets[w].senders)
            EXPECT_NE(writerIds[w], id) << w;
    }

    Target outer;
    Target inner;
    std::string outerExpected;
    std::string innerExpected;
    {
        CIMXMLBlockSender first(outer, CIMXMLBlockSender::newBlock(512), 512, 512);
        EXPECT_TRUE(first.threaded());
        fill(first, 512, outerExpected);
        first.submit(512);
        first.drain();
        bool threaded = false;
        EXPECT_TRUE(writeReply(inner, 512, 5000, innerExpected, threaded));
        EXPECT_TRUE(threaded);
        fill(first, 100, outerExpected);
        first.submit(100);
        first.drain();
    }
    EXPECT_TRUE(outerExpected == outer.bytes);
    EXPECT_TRUE(innerExpected == inner.bytes);
    ASSERT_EQ(1u, outer.senders.size());
    ASSERT_EQ(1u, inner.senders.size());
    EXPECT_NE(outer.senders.front(), inner.senders.front());
    EXPECT_NE(threadId(), inner.senders.front());
}

// A sender that waits for a processor free for its thread takes one while
// the senders alive leave two of the thread's processors unclaimed (one
// that sends from its writer's thread claims one, one with a thread two);
// otherwise its writer sends. Either way every byte arrives in order.
TEST(CIMXMLBlockSender, ASendingThreadOnlyWhileAProcessorIsFreeForIt)
{
    typedef CIMXMLBlockSender::Sending Sending;
    const struct {
        int processors;
        // Senders alive at once before the one looked at, and how they send.
        std::vector<Sending> alive;
        bool threaded;
        const char* label;
    } rows[] = {
        {1, {}, false, "one processor: the writer's alone"},
        {2, {}, true, "two processors, no other reply"},
        {2, {Sending::WritersThread}, false, "two processors, one busy writer"},
        {2, {Sending::WhenFree}, false, "two processors, a reply with its thread"},
        {4, {Sending::WhenFree}, true, "four processors, a reply with its thread"},
        {4, {Sending::WhenFree, Sending::WritersThread}, false, "four, three claimed"},
        {4, {Sending::WritersThread, Sending::WritersThread}, true, "four, two writers"},
        {4, {Sending::WhenFree, Sending::WhenFree}, false, "four, two with their threads"},
    };
    const size_t claimedBefore = CIMXMLBlockSender::claimedProcessors();
    for (const auto& row : rows) {
        cxatest::PinnedProcessors pinned(row.processors);
        if (!pinned.ok) {
            std::cout << "skipped, fewer than " << row.processors << " processors: " << row.label
                      << "\n";
            continue;
        }
        std::vector<Target> aliveTargets(row.alive.size());
        std::vector<std::unique_ptr<CIMXMLBlockSender> > alive;
        for (size_t i = 0; i < row.alive.size(); ++i)
            alive.emplace_back(new CIMXMLBlockSender(aliveTargets[i], CIMXMLBlockSender::newBlock(512),
                                                     512, 512, CIMXMLBlockSender::DEFAULT_BLOCKS,
                                                     row.alive[i]));
        Target target;
        std::string expected;
        {
            CIMXMLBlockSender sender(target, CIMXMLBlockSender::newBlock(1000), 1000, 1000,
                                     CIMXMLBlockSender::DEFAULT_BLOCKS, Sending::WhenFree);
            EXPECT_EQ(row.threaded, sender.threaded()) << row.label;
            for (int i = 0; i < 30; ++i) {
                fill(sender, 1000, expected);
                sender.submit(1000);
            }
            fill(sender, 10, expected);
            sender.sendLast(10);
        }
        EXPECT_TRUE(expected == target.bytes) << row.label;
        // Threaded: the blocks went out on another thread, the last one on
        // the writer's; else every one on the writer's.
        const std::vector<long> writerOnly(1, threadId());
        EXPECT_EQ(!row.threaded, target.senders == writerOnly) << row.label;
        alive.clear();
        // Every claim was given back with its sender.
        EXPECT_EQ(claimedBefore, CIMXMLBlockSender::claimedProcessors()) << row.label;
    }
}

// A released mapped block serves the next request of its size; small blocks
// never wait in the pool, and the pool gives back what exceeds its bound.
TEST(CIMXMLBlockSender, ReleasedLargeBlocksAreReusedWithinABound)
{
    const size_t large = 262144;
    char* address = nullptr;
    // Earlier blocks of this program may wait in the pool already.
    size_t before = 0;
    {
        CIMXMLBlockSender::Block block = CIMXMLBlockSender::newBlock(large);
        before = CIMXMLBlockSender::pooledBytes();
        address = block.get();
        std::memset(address, 'x', large);
    }
    EXPECT_EQ(before + large, CIMXMLBlockSender::pooledBytes());
    {
        CIMXMLBlockSender::Block again = CIMXMLBlockSender::newBlock(large);
        EXPECT_EQ(address, again.get());
        EXPECT_EQ(before, CIMXMLBlockSender::pooledBytes());
        // A block of another size is not handed out for it.
        CIMXMLBlockSender::Block other = CIMXMLBlockSender::newBlock(large + 4096);
        EXPECT_NE(address, other.get());
    }
    { CIMXMLBlockSender::Block small = CIMXMLBlockSender::newBlock(4096); }
    EXPECT_EQ(before + large + large + 4096, CIMXMLBlockSender::pooledBytes());

    // Many released at once: the pool keeps no more than its bound, and the
    // odd size, the oldest, made room for them.
    std::vector<CIMXMLBlockSender::Block> blocks;
    const size_t count = CIMXMLBlockSender::POOLED_BYTES / large + 4;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(CIMXMLBlockSender::newBlock(large));
    blocks.clear();
    EXPECT_EQ(CIMXMLBlockSender::POOLED_BYTES / large * large, CIMXMLBlockSender::pooledBytes());
    // Larger than the whole pool: straight back to the system.
    { CIMXMLBlockSender::Block huge = CIMXMLBlockSender::newBlock(2 * CIMXMLBlockSender::POOLED_BYTES); }
    EXPECT_EQ(CIMXMLBlockSender::POOLED_BYTES / large * large, CIMXMLBlockSender::pooledBytes());
}

}  // namespace
