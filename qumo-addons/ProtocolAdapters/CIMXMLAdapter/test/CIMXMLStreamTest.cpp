// The reply-body stream: escaping as the shared encoder does it, block
// hand-over to the target (from a sending thread or the writer's, in the
// same runs), and connection failures reaching the writer.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CIMUtil.h"
#include "CIMXMLStream.h"
#include "RunRecorder.h"
#include "WXNNetException.h"

namespace {

using cimxmlpa::CIMXMLStream;
using cxatest::RunRecorder;
using cxatest::threadId;

std::string escaped(const std::string& in, int times)
{
    CIMXMLStream out;
    out.appendEscaped(in.data(), in.size(), times);
    return out.str();
}

std::string sharedEncoder(const std::string& in)
{
    const WXNString encoded = CIMUtil::xmlEncode(WXNString(in.c_str()));
    return encoded.isNull() ? std::string() : std::string(encoded.data(), encoded.length());
}

TEST(CIMXMLStream, EscapesAsTheSharedEncoder)
{
    struct Case {
        const char* name;
        std::string in;
        std::string once;
        bool likeEncoder;  // byte for byte what CIMUtil::xmlEncode gives
    };
    const Case cases[] = {
        {"plain", "abc", "abc", true},
        {"empty", "", "", true},
        {"markup", "a<b>c&d\"e", "a&lt;b&gt;c&amp;d&quot;e", true},
        {"white space", "\t\n\r", "&#9;&#10;&#13;", true},
        {"control bytes dropped", "a\x01\x1f" "b", "ab", true},
        // XML allows DEL; the shared encoder drops it.
        {"DEL kept", "a\x7f" "b", "a\x7f" "b", false},
        {"UTF-8 passes", "caf\xc3\xa9", "caf\xc3\xa9", true},
        {"ends at NUL", std::string("ab\0<d", 5), "ab", true},
        {"long clean run", std::string(5000, 'x') + "&", std::string(5000, 'x') + "&amp;", true},
        // The encoder writes &apos; only beside another special character.
        {"apostrophe", "it's <", "it's &lt;", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.once, escaped(c.in, 1)) << c.name;
        if (c.likeEncoder) {
            EXPECT_EQ(sharedEncoder(c.in), c.once) << c.name;
        }
        // A second level escapes the first level's text once more.
        EXPECT_EQ(escaped(c.once, 1), escaped(c.in, 2)) << c.name;
        EXPECT_EQ(c.in.substr(0, c.in.find('\0')), escaped(c.in, 0)) << c.name;
    }
}

TEST(CIMXMLStream, HandsFullBlocksToTheTarget)
{
    std::ostringstream target;
    std::string expected;
    {
        CIMXMLStream out(target, 256);
        for (int i = 0; i < 200; ++i) {
            out.append("<VALUE>");
            out.appendDecimal(static_cast<uint64_t>(i) * 1000003u);
            out.appendDecimal(static_cast<int64_t>(-i));
            out << "</VALUE>" << i << '\n';
            expected += "<VALUE>" + std::to_string(i * 1000003ull) + std::to_string(-i) +
                        "</VALUE>" + std::to_string(i) + "\n";
        }
        const std::string big(1000, 'b');
        out.append(big.data(), big.size());
        out.append("pending");
        expected += big + "pending";
        EXPECT_EQ(expected.size(), out.bytesWritten());
        out.flushOut();
        EXPECT_EQ(expected, target.str());
        out.append("tail");
        expected += "tail";
    }
    // The destructor hands over the rest.
    EXPECT_EQ(expected, target.str());
}

TEST(CIMXMLStream, BlocksLeaveInTheSameRunsFromEitherThread)
{
    // Blocks of 256 bytes, then 2048: short bodies, bodies that take a
    // sender, one append longer than a block, and a long escaped value.
    const std::string big(5000, 'b');
    const std::string markup(3000, '<');
    const struct {
        const char* name;
        int items;
        bool bigAppend;
    } cases[] = {
        {"within the first block", 3, false},
        {"one large block", 40, false},
        {"many large blocks", 2000, false},
        {"a long append among them", 2000, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> runsBy[2];
        std::vector<long> sendersBy[2];
        const cimxmlpa::CIMXMLBlockSender::Sending sendings[2] = {
            cimxmlpa::CIMXMLBlockSender::Sending::OwnThread,
            cimxmlpa::CIMXMLBlockSender::Sending::WritersThread};
        std::string expected;
        for (int way = 0; way < 2; ++way) {
            RunRecorder recorder;
            std::ostream target(&recorder);
            expected.clear();
            {
                CIMXMLStream out(target, sendings[way], 256);
                for (int i = 0; i < c.items; ++i) {
                    out.append("<VALUE>");
                    out.appendDecimal(static_cast<uint64_t>(i) * 7919u);
                    out << "</VALUE>\n";
                    expected += "<VALUE>" + std::to_string(i * 7919ull) + "</VALUE>\n";
                    if (c.bigAppend && i == c.items / 2) {
                        out.append(big.data(), big.size());
                        out.appendEscaped(markup.data(), markup.size(), 1);
                        expected += big;
                        for (size_t k = 0; k < markup.size(); ++k)
                            expected += "&lt;";
                    }
                }
                out.flushOut();
            }
            EXPECT_TRUE(expected == recorder.bytes()) << c.name << ", way " << way;
            runsBy[way] = recorder.runs;
            sendersBy[way] = recorder.senders;
        }
        EXPECT_TRUE(runsBy[0] == runsBy[1]) << c.name << ": " << runsBy[0].size() << " runs against "
                                            << runsBy[1].size();
        // From the writer's thread every run is the writer's; with a thread
        // of its own the long bodies' middle runs are not.
        EXPECT_EQ(std::vector<long>(sendersBy[1].size(), threadId()), sendersBy[1]) << c.name;
        const bool othersSent =
            sendersBy[0] != std::vector<long>(sendersBy[0].size(), threadId());
        EXPECT_EQ(c.items >= 2000, othersSent) << c.name;
    }
}

// A connection that breaks after a number of bytes, or takes none.
class BrokenConnection : public std::streambuf {
public:
    enum Mode { THROWS, TAKES_NOTHING, SYNC_FAILS };
    BrokenConnection(Mode mode, size_t taken) : _mode(mode), _room(taken) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        if (_mode == SYNC_FAILS)
            return n;
        if (static_cast<size_t>(n) <= _room) {
            _room -= static_cast<size_t>(n);
            return n;
        }
        if (_mode == THROWS)
            throw WXNNetException("connection reset", 104);
        return 0;
    }
    int sync() override { return _mode == SYNC_FAILS ? -1 : 0; }

private:
    Mode _mode;
    size_t _room;
};

TEST(CIMXMLStream, ConnectionFailuresReachTheWriter)
{
    // Longer than the first block and the larger one after it together.
    const std::string payload(256 * (1 + CIMXMLStream::LARGE_BLOCK_FACTOR) + 1000, 'x');
    struct Case {
        const char* name;
        BrokenConnection::Mode mode;
        std::function<void(CIMXMLStream&)> write;
    };
    const Case cases[] = {
        {"append, reset", BrokenConnection::THROWS,
         [&](CIMXMLStream& out) { out.append(payload.data(), payload.size()); }},
        {"<<, reset", BrokenConnection::THROWS, [&](CIMXMLStream& out) { out << payload; }},
        {"escaped, reset", BrokenConnection::THROWS,
         [&](CIMXMLStream& out) { out.appendEscaped(payload.data(), payload.size(), 1); }},
        {"append, nothing taken", BrokenConnection::TAKES_NOTHING,
         [&](CIMXMLStream& out) { out.append(payload.data(), payload.size()); }},
        {"flush refused", BrokenConnection::SYNC_FAILS,
         [&](CIMXMLStream& out) { out.append("abc"); out.flushOut(); }},
        {"std flush refused", BrokenConnection::SYNC_FAILS,
         [&](CIMXMLStream& out) { out << "abc" << std::flush; }},
    };
    for (const Case& c : cases) {
        BrokenConnection connection(c.mode, 300);
        std::ostream target(&connection);
        CIMXMLStream out(target, 256);
        EXPECT_THROW(c.write(out), WXNNetException) << c.name;
    }
}

TEST(CIMXMLStream, MemoryModeMarksAndCountsEscapedInput)
{
    CIMXMLStream out;
    out.append("<A>");
    out.reserve(16);
    const size_t mark = out.mark();
    out.append("<VALUE>");
    out.truncate(mark);
    out.escaping(2) << "x&" << 5;
    EXPECT_EQ(3u, out.escapingInput());
    out.escaping(1) << "";
    EXPECT_EQ(0u, out.escapingInput());
    // Growth keeps what was written.
    const std::string big(100000, 'z');
    out.append(big.data(), big.size());
    EXPECT_EQ("<A>x&amp;amp;5" + big, out.str());
}

}  // namespace
