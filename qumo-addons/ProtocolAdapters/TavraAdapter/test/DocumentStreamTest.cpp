// The document buffer: text written in pieces of any size across its
// blocks reads back whole and in order (str, writeTo, tellp), written bytes
// read back and are overwritten in place by offset across block ends,
// another buffer's text is appended by taking its blocks, its blocks go
// back to the pool for the next document, and a document sent while it is
// written hands its full blocks on as a listener asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DocumentBlockPool.h"
#include "DocumentBuffer.h"
#include "DocumentStream.h"

namespace {

using tavra::writer::DocumentBlockPool;
using tavra::writer::DocumentStream;

const std::size_t Block = DocumentBlockPool::BLOCK_SIZE;

// count bytes of a pattern that shows misplaced or repeated runs.
std::string pattern(std::size_t from, std::size_t count)
{
    std::string s(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        s[i] = static_cast<char>('a' + (from + i) * 7 % 26);
    return s;
}

// The direct appends writers use: pieces of every small length and runs of
// blanks, in and across block ends, read back as written.
TEST(DocumentStream, DirectPiecesAndBlanksReadBackInOrder)
{
    for (std::size_t lead : {std::size_t(0), Block - 70, Block - 9, Block - 1}) {
        DocumentStream stream;
        tavra::writer::DocumentBuffer& buffer = stream.document();
        std::string expected = pattern(0, lead);
        buffer.put(expected.data(), expected.size());
        for (std::size_t n = 0; n <= 70; ++n) {
            const std::string text = pattern(expected.size(), n);
            buffer.put(text.data(), text.size());
            buffer.putBlanks(n % 40);
            buffer.put('|');
            expected += text + std::string(n % 40, ' ') + "|";
        }
        EXPECT_EQ(expected.size(), stream.size()) << lead;
        EXPECT_TRUE(expected == stream.str()) << lead;
    }
}

TEST(DocumentStream, PiecesAcrossBlocksReadBackInOrder)
{
    const struct {
        const char* name;
        std::vector<std::size_t> pieces;  // 1: written with put
    } cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"a block but one", {Block - 1}},
        {"exactly a block", {Block}},
        {"a block and one", {Block + 1}},
        {"bytes up to a boundary then a run", {Block - 3, 1, 1, 1, 2 * Block + 5}},
        {"many small pieces", std::vector<std::size_t>(3000, 77)},
        {"a run of several blocks", {3 * Block + 11}},
    };
    for (const auto& c : cases) {
        DocumentStream stream;
        std::string expected;
        for (std::size_t piece : c.pieces) {
            const std::string text = pattern(expected.size(), piece);
            if (piece == 1)
                stream.put(text[0]);
            else
                stream.write(text.data(), static_cast<std::streamsize>(text.size()));
            expected += text;
        }
        EXPECT_TRUE(stream.good()) << c.name;
        EXPECT_EQ(expected.size(), stream.size()) << c.name;
        EXPECT_EQ(static_cast<std::streamoff>(expected.size()), static_cast<std::streamoff>(stream.tellp()))
            << c.name;
        EXPECT_TRUE(stream.str() == expected) << c.name;
        std::ostringstream sent;
        stream.writeTo(sent);
        EXPECT_TRUE(sent.str() == expected) << c.name;
    }
}

TEST(DocumentStream, WrittenBytesReadBackAndAreOverwrittenInPlace)
{
    DocumentStream stream;
    const std::string text = pattern(0, 2 * Block + 100);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    const struct {
        const char* name;
        std::size_t at;
        std::size_t count;
    } cases[] = {
        {"nothing", 5, 0},
        {"the first byte", 0, 1},
        {"inside a block", 10, 19},
        {"across the first block end", Block - 7, 19},
        {"a whole block and more", Block - 1, Block + 2},
        {"up to the end", text.size() - 19, 19},
    };
    std::string expected = text;
    for (const auto& c : cases) {
        EXPECT_EQ(expected.substr(c.at, c.count), stream.read(c.at, c.count)) << c.name;
        const std::string over(c.count, '#');
        stream.overwrite(c.at, over.data(), over.size());
        expected.replace(c.at, c.count, over);
        EXPECT_TRUE(stream.str() == expected) << c.name;
    }
    // Written bytes only: nothing beyond the end is read or written.
    EXPECT_THROW(stream.read(text.size() - 1, 2), std::out_of_range);
    EXPECT_THROW(stream.overwrite(text.size() + 1, "x", 1), std::out_of_range);
    EXPECT_EQ(text.size(), stream.size());
}

TEST(DocumentStream, FullBlocksAreHandedOnAsTheyFillAndAreThenGone)
{
    // A listener that hands on, at each full block, the blocks before a
    // limit (a text still to be filled in further on).
    struct Sender : tavra::writer::DocumentBuffer::BlockListener {
        DocumentStream& stream;
        std::size_t limit;
        std::string sent;
        std::vector<std::size_t> calls;  // the size at each call
        Sender(DocumentStream& stream, std::size_t limit) : stream(stream), limit(limit) {}
        void blockFilled() noexcept override
        {
            calls.push_back(stream.size());
            stream.document().releaseBefore(limit, [this](const struct iovec* runs, std::size_t count) {
                for (std::size_t i = 0; i < count; ++i)
                    sent.append(static_cast<const char*>(runs[i].iov_base), runs[i].iov_len);
            });
        }
    };
    const std::string text = pattern(0, 5 * Block + 300);
    {
        DocumentStream stream;
        // Up to the middle of the fourth block: three blocks may go.
        Sender sender(stream, 3 * Block + Block / 2);
        stream.document().setListener(&sender);
        for (std::size_t at = 0; at < text.size(); at += 1000)
            stream.write(text.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(1000, text.size() - at)));
        // Told at each full block, before the next one began.
        EXPECT_EQ((std::vector<std::size_t>{Block, 2 * Block, 3 * Block, 4 * Block, 5 * Block}), sender.calls);
        // Never the block being written, nor one reaching past the limit.
        EXPECT_TRUE(sender.sent == text.substr(0, 3 * Block));
        EXPECT_EQ(3 * Block, stream.document().released());
        EXPECT_EQ(text.size(), stream.size());
        // What is left is what follows, for the rest of the answer.
        EXPECT_TRUE(stream.str() == text.substr(3 * Block));
        std::string pieces;
        stream.eachBlock([&pieces](const char* bytes, std::size_t count) { pieces.append(bytes, count); });
        EXPECT_TRUE(pieces == text.substr(3 * Block));
        // The bytes handed on are gone; the others are read and written.
        EXPECT_THROW(stream.read(3 * Block - 1, 1), std::out_of_range);
        EXPECT_THROW(stream.overwrite(0, "x", 1), std::out_of_range);
        EXPECT_EQ(text.substr(3 * Block, 5), stream.read(3 * Block, 5));
        stream.overwrite(3 * Block, "#", 1);
        EXPECT_EQ("#", stream.read(3 * Block, 1));
        // A send that throws: the blocks are given up all the same.
        EXPECT_THROW(stream.document().releaseBefore(
                         stream.size(), [](const struct iovec*, std::size_t) { throw std::runtime_error("gone"); }),
                     std::runtime_error);
        EXPECT_EQ(5 * Block, stream.document().released());
        stream.document().setListener(nullptr);
    }
    // Every block went back to the pool once: none is kept twice.
    std::vector<char*> back;
    while (DocumentBlockPool::kept() != 0)
        back.push_back(DocumentBlockPool::take());
    std::vector<char*> distinct = back;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(back.size(), distinct.size());
    EXPECT_FALSE(back.empty());
    for (char* block : back)
        DocumentBlockPool::give(block);
}

TEST(DocumentStream, AppendedTextJoinsUncopiedAndWritingGoesOn)
{
    // Buffers of partly filled blocks joined in any order: the text reads
    // back whole, is read and overwritten across every join, and writing
    // goes on into the last block taken over.
    const struct {
        const char* name;
        std::vector<std::size_t> parts;  // the length of each appended buffer
    } cases[] = {
        {"into an empty buffer", {0, 5}},
        {"an empty one appended", {7, 0, 3}},
        {"short ones", {3, 4, 5}},
        {"across blocks", {Block + 10, 2 * Block - 1, 17, Block}},
        {"whole blocks", {Block, Block}},
    };
    for (const auto& c : cases) {
        DocumentStream stream;
        std::string expected;
        for (std::size_t part : c.parts) {
            DocumentStream other;
            const std::string text = pattern(expected.size(), part);
            other.write(text.data(), static_cast<std::streamsize>(text.size()));
            stream.append(other);
            expected += text;
            EXPECT_EQ(0u, other.size()) << c.name;
        }
        stream << "tail";
        expected += "tail";
        EXPECT_EQ(expected.size(), stream.size()) << c.name;
        EXPECT_TRUE(stream.str() == expected) << c.name;
        std::ostringstream sent;
        stream.writeTo(sent);
        EXPECT_TRUE(sent.str() == expected) << c.name;
        // Every join, and a stretch across all of them.
        std::size_t join = 0;
        for (std::size_t part : c.parts) {
            join += part;
            const std::size_t from = join < 3 ? 0 : join - 3;
            const std::size_t count = std::min<std::size_t>(6, expected.size() - from);
            EXPECT_EQ(expected.substr(from, count), stream.read(from, count)) << c.name << " at " << join;
            const std::string over(count, '#');
            stream.overwrite(from, over.data(), count);
            expected.replace(from, count, over);
        }
        EXPECT_TRUE(stream.str() == expected) << c.name;
        EXPECT_TRUE(stream.read(0, expected.size()) == expected) << c.name;
    }
}

TEST(DocumentStream, FormattedOutputAndSeekingBack)
{
    DocumentStream stream;
    stream << "n=" << 42 << ' ' << std::string("x&y");
    EXPECT_EQ("n=42 x&y", stream.str());
    // Only the put position can be read; nothing is rewritten.
    stream.seekp(0);
    EXPECT_TRUE(stream.fail());
}

TEST(DocumentStream, BlocksAreKeptForTheNextDocumentUpToTheBound)
{
    // Blocks are taken from the pool first; other tests may have left some.
    const std::size_t before = DocumentBlockPool::kept();
    {
        DocumentStream stream;
        const std::string text = pattern(0, 3 * Block);
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::size_t kept = before > 3 ? before : 3;
    EXPECT_EQ(kept, DocumentBlockPool::kept());
    {
        DocumentStream stream;
        stream.put('x');
        EXPECT_EQ(kept - 1, DocumentBlockPool::kept());
    }
    EXPECT_EQ(kept, DocumentBlockPool::kept());
    {
        DocumentStream stream;
        const std::string text = pattern(0, (DocumentBlockPool::MAX_KEPT + 4) * Block);
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        EXPECT_EQ(0u, DocumentBlockPool::kept());
    }
    EXPECT_EQ(DocumentBlockPool::MAX_KEPT, DocumentBlockPool::kept());
}

}  // namespace
