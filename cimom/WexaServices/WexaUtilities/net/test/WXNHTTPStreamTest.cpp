// The HTTP connection streams over a real loop-back connection: the bytes
// each framing mode puts on the wire, failed and short sends, and how the
// input side keeps pipelined requests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "HTTPSocketPair.h"
#include "WXNHTTPIStream.h"
#include "WXNHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"
#include "WXNNetException.h"

using wxnhttptest::SocketPair;

namespace {

const std::string HEAD = "HTTP/1.1 200 OK\r\n";

std::string body(size_t n)
{
    std::string text(n, 'x');
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

std::string chunk(size_t size, const std::string& data)
{
    char line[16];
    std::snprintf(line, sizeof(line), "%04zX\r\n", size);
    return line + data + "\r\n";
}

// Writes one message: head, start of content, body, reset.
std::string message(WXNGenericHTTPStreamBuf::StreamType type, const std::string& data)
{
    SocketPair pair;
    pair.startReading();
    {
        WXNHTTPOStream out(pair.server, false);
        out.setStreamType(type);
        out << HEAD;
        out.markStartOfContent();
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.reset();
        EXPECT_TRUE(out.good());
    }
    pair.server->closesocket();
    return pair.received();
}

TEST(WxnHttpStream, ChunkedFraming)
{
    const std::string te = "Transfer-encoding: chunked\r\n\r\n";
    EXPECT_EQ(HEAD + te + "000A\r\n" + body(10) + "\r\n0\r\n\r\n",
              message(WXNGenericHTTPStreamBuf::Chunked, body(10)));
    EXPECT_EQ(HEAD + te + "0\r\n\r\n", message(WXNGenericHTTPStreamBuf::Chunked, ""));

    // The first chunk takes the room left after the head, every further
    // full one 4088 bytes.
    const std::string data = body(10000);
    const size_t first = 4094 - HEAD.size() - te.size() - 6;
    const std::string expected = HEAD + te + chunk(first, data.substr(0, first)) +
                                 chunk(4088, data.substr(first, 4088)) +
                                 chunk(10000 - first - 4088, data.substr(first + 4088)) +
                                 "0\r\n\r\n";
    EXPECT_EQ(expected, message(WXNGenericHTTPStreamBuf::Chunked, data));
}

TEST(WxnHttpStream, FullAndNotEncodedFraming)
{
    const std::string data = body(10000);
    EXPECT_EQ(HEAD + "Content-Length: 10000\r\n\r\n" + data,
              message(WXNGenericHTTPStreamBuf::Full, data));
    EXPECT_EQ(HEAD + "Content-Length: 0\r\n\r\n", message(WXNGenericHTTPStreamBuf::Full, ""));
    const std::string big = body(300000);
    EXPECT_EQ(HEAD + "Content-Length: 300000\r\n\r\n" + big,
              message(WXNGenericHTTPStreamBuf::Full, big));
    EXPECT_EQ(HEAD + data, message(WXNGenericHTTPStreamBuf::NotEncoded, data));
}

TEST(WxnHttpStream, MessagesFollowEachOtherOnOneStream)
{
    SocketPair pair;
    pair.startReading();
    {
        WXNHTTPOStream out(pair.server, false);
        const std::string big = body(70000);
        // A large Full body, then a chunked one: chunks keep their width.
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        out << HEAD;
        out.markStartOfContent();
        out << big;
        out.reset();
        out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        out << HEAD;
        out.markStartOfContent();
        out << big;
        out.reset();
        // A flush in the middle of a chunked body sends what is there and
        // goes on with a new chunk; an empty chunk never leaves early.
        out << HEAD;
        out.markStartOfContent();
        out.flush();
        out << "abc";
        out.flush();
        out.flush();
        out << "de";
        out.reset();
    }
    pair.server->closesocket();
    const std::string wire = pair.received();
    const std::string big = body(70000);
    const std::string fullMessage = HEAD + "Content-Length: 70000\r\n\r\n" + big;
    ASSERT_EQ(fullMessage, wire.substr(0, fullMessage.size()));

    // Decode the two chunked messages.
    std::istringstream in(wire.substr(fullMessage.size()));
    for (const std::string& expected : {big, std::string("abcde")}) {
        std::string line;
        std::getline(in, line);
        ASSERT_EQ("HTTP/1.1 200 OK\r", line);
        std::getline(in, line);
        ASSERT_EQ("Transfer-encoding: chunked\r", line);
        std::getline(in, line);
        std::string decoded;
        for (;;) {
            std::getline(in, line);
            if (line == "0\r")
                break;
            // Every data chunk has a four-digit size, never zero.
            ASSERT_EQ(5u, line.size()) << line;
            const size_t size = std::stoul(line, nullptr, 16);
            ASSERT_NE(0u, size);
            std::string data(size, '\0');
            in.read(&data[0], static_cast<std::streamsize>(size));
            decoded += data;
            std::getline(in, line);
            ASSERT_EQ("\r", line);
        }
        std::getline(in, line);
        EXPECT_EQ("\r", line);
        EXPECT_EQ(expected, decoded);
    }
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(wire.size() - fullMessage.size()));
}

// A writer may end its message itself, ahead of the server's own end: that
// one then finds nothing to send, and the next message follows cleanly.
TEST(WxnHttpStream, AMessageEndedTwiceEndsOnce)
{
    const std::string data = body(10000);
    const std::string te = "Transfer-encoding: chunked\r\n\r\n";
    const size_t first = 4094 - HEAD.size() - te.size() - 6;
    const std::string chunked = HEAD + te + chunk(first, data.substr(0, first)) +
                                chunk(4088, data.substr(first, 4088)) +
                                chunk(10000 - first - 4088, data.substr(first + 4088)) +
                                "0\r\n\r\n";
    const struct {
        WXNGenericHTTPStreamBuf::StreamType type;
        std::string wire;
    } cases[] = {
        {WXNGenericHTTPStreamBuf::Chunked, chunked},
        {WXNGenericHTTPStreamBuf::Full, HEAD + "Content-Length: 10000\r\n\r\n" + data},
        {WXNGenericHTTPStreamBuf::NotEncoded, HEAD + data},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        pair.startReading();
        {
            WXNHTTPOStream out(pair.server, false);
            for (int i = 0; i < 2; ++i) {
                out.setStreamType(c.type);
                out << HEAD;
                out.markStartOfContent();
                out << data;
                out.reset();
                out.reset();
            }
            EXPECT_TRUE(out.good());
        }
        pair.server->closesocket();
        EXPECT_EQ(c.wire + c.wire, pair.received()) << "stream type " << c.type;
    }
}

// A socket whose every send takes only a few bytes; a vectored send goes
// on until every piece is gone, as the socket's own does.
class DribblingSocket : public WXNSocket {
public:
    explicit DribblingSocket(WXNSocket& real) : WXNSocket(real) {}
    int put(const char* buffer, size_t size) override
    {
        ++sends;
        return WXNSocket::put(buffer, size < 7 ? size : 7);
    }
    void putv(const struct iovec* pieces, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const char* bytes = static_cast<const char*>(pieces[i].iov_base);
            size_t left = pieces[i].iov_len;
            while (left > 0) {
                const int sent = put(bytes, left);
                ASSERT_GT(sent, 0);
                bytes += sent;
                left -= static_cast<size_t>(sent);
            }
        }
    }
    int sends = 0;
};

// A socket that counts its sends and passes every byte on.
class CountingSocket : public WXNSocket {
public:
    explicit CountingSocket(WXNSocket& real) : WXNSocket(real) {}
    int put(const char* buffer, size_t size) override
    {
        ++sends;
        return WXNSocket::put(buffer, size);
    }
    void putv(const struct iovec* pieces, int count) override
    {
        ++sends;
        WXNSocket::putv(pieces, count);
    }
    int sends = 0;
};

// The data of a chunked body, or "<bad: ...>" when its framing is wrong. Every
// data chunk must carry a four-digit size and the body end exactly where the
// wire does.
std::string decodeChunked(const std::string& wire)
{
    std::string decoded;
    size_t at = 0;
    for (;;) {
        const size_t lineEnd = wire.find("\r\n", at);
        if (lineEnd == std::string::npos)
            return "<bad: no size line at " + std::to_string(at) + ">";
        const std::string line = wire.substr(at, lineEnd - at);
        at = lineEnd + 2;
        if (line == "0")
            break;
        if (line.size() != 4 || line.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return "<bad: size line '" + line + "'>";
        const size_t size = std::stoul(line, nullptr, 16);
        if (size == 0 || wire.compare(at + size, 2, "\r\n") != 0)
            return "<bad: chunk of " + line + " at " + std::to_string(at) + ">";
        decoded.append(wire, at, size);
        at += size + 2;
    }
    if (wire.compare(at, std::string::npos, "\r\n") != 0)
        return "<bad: ending '" + wire.substr(at) + "'>";
    return decoded;
}

// Large runs mixed with small ones: the bytes are those a run-by-run window
// would send (chunked: a valid body of four-digit chunks), and they leave in
// a few large sends rather than one per 4 KB window.
TEST(WxnHttpStream, LargeRunsMixedWithSmallOnes)
{
    // 0 stands for a flush (a Full message holds its body through it).
    const std::vector<size_t> mixed = {32768, 7, 4094, 0, 16384, 1, 65536, 16383, 100,
                                       70000, 0, 32768, 32768, 3000, 200000, 65535, 5};
    const std::vector<size_t> blocks(40, 32768);
    // Runs of a send's size or more leave from the writer's memory.
    const std::vector<size_t> largeBlocks = {32768, 262144, 262144, 3, 262144, 131072, 0,
                                             262144, 1048576, 70};
    // A megabyte is 17 chunks: each such run leaves in one send of its own.
    const std::vector<size_t> megabyteBlocks = {32768, 1048576, 1048576, 1048576, 1048576, 70};
    const struct {
        WXNGenericHTTPStreamBuf::StreamType type;
        const std::vector<size_t>* runs;
        int maxSends;
        const char* label;
    } rows[] = {
        {WXNGenericHTTPStreamBuf::Chunked, &mixed, 20, "chunked, mixed"},
        {WXNGenericHTTPStreamBuf::Chunked, &blocks, 20, "chunked, 32 KB blocks"},
        {WXNGenericHTTPStreamBuf::Chunked, &largeBlocks, 10, "chunked, 256 KB blocks"},
        {WXNGenericHTTPStreamBuf::Chunked, &megabyteBlocks, 5, "chunked, 1 MB blocks"},
        {WXNGenericHTTPStreamBuf::NotEncoded, &mixed, 20, "not encoded, mixed"},
        {WXNGenericHTTPStreamBuf::NotEncoded, &blocks, 20, "not encoded, 32 KB blocks"},
        {WXNGenericHTTPStreamBuf::Full, &mixed, 1, "full, mixed"},
    };
    for (const auto& row : rows) {
        std::string data;
        for (size_t run : *row.runs)
            data += body(run);
        SocketPair pair;
        pair.startReading();
        CountingSocket counting(*pair.server);
        {
            WXNHTTPOStream out(&counting, false);
            out.setStreamType(row.type);
            out << HEAD;
            out.markStartOfContent();
            counting.sends = 0;
            size_t at = 0;
            for (size_t run : *row.runs) {
                if (run == 0 && row.type != WXNGenericHTTPStreamBuf::Full)
                    out.flush();
                out.write(data.data() + at, static_cast<std::streamsize>(run));
                at += run;
            }
            out.reset();
            EXPECT_TRUE(out.good()) << row.label;
        }
        pair.server->closesocket();
        const std::string wire = pair.received();
        EXPECT_LE(counting.sends, row.maxSends) << row.label;
        if (row.type == WXNGenericHTTPStreamBuf::Chunked) {
            const std::string head = HEAD + "Transfer-encoding: chunked\r\n\r\n";
            ASSERT_EQ(head, wire.substr(0, head.size())) << row.label;
            const std::string decoded = decodeChunked(wire.substr(head.size()));
            EXPECT_EQ(data.size(), decoded.size()) << row.label << ": " << decoded.substr(0, 80);
            EXPECT_TRUE(data == decoded) << row.label;
        } else if (row.type == WXNGenericHTTPStreamBuf::Full) {
            EXPECT_TRUE(HEAD + "Content-Length: " + std::to_string(data.size()) + "\r\n\r\n" +
                            data ==
                        wire)
                << row.label;
        } else {
            EXPECT_TRUE(HEAD + data == wire) << row.label;
        }
    }
}

// A Full body past the window is held in blocks until its length is known:
// the head, the length and every byte leave in order in one vectored send,
// whatever the runs it was written in, and the next message on the stream
// (a chunked one between) finds the window as before.
TEST(WxnHttpStream, FullBodiesHeldInBlocksLeaveWholeInOneSend)
{
    // The window after the head and the room kept for the length line.
    const size_t room = 4094 - HEAD.size() - 40;
    const struct {
        size_t size;
        size_t run;  // 0: one write
        const char* label;
    } rows[] = {
        {room, 0, "the window full"},
        {room + 1, 0, "one byte past the window"},
        {room + 1, 1, "one byte past the window, a byte at a time"},
        {65536, 1000, "a block's size in runs of 1000"},
        {65536 + room, 0, "the window and a block, one write"},
        {65536 + room + 1, 7, "past the first block in runs of 7"},
        {1048576 + 7, 65536, "a megabyte in runs of a block"},
        {1048576 + 7, 262144, "a megabyte in runs of four blocks"},
        {(16u << 20) + 3, 262144, "16 MB in runs of four blocks"},
    };
    for (const auto& row : rows) {
        const std::string data = body(row.size);
        const std::string small = body(100);
        SocketPair pair;
        pair.startReading();
        CountingSocket counting(*pair.server);
        int sends = 0;
        {
            WXNHTTPOStream out(&counting, false);
            out.setStreamType(WXNGenericHTTPStreamBuf::Full);
            out << HEAD;
            out.markStartOfContent();
            const size_t run = row.run == 0 ? data.size() : row.run;
            for (size_t at = 0; at < data.size(); at += run)
                out.write(data.data() + at,
                          static_cast<std::streamsize>(std::min(run, data.size() - at)));
            out.reset();
            sends = counting.sends;
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
            out << HEAD;
            out.markStartOfContent();
            out << small;
            out.reset();
            out.setStreamType(WXNGenericHTTPStreamBuf::Full);
            out << HEAD;
            out.markStartOfContent();
            out << data;
            out.reset();
            EXPECT_TRUE(out.good()) << row.label;
        }
        pair.server->closesocket();
        const std::string full =
            HEAD + "Content-Length: " + std::to_string(data.size()) + "\r\n\r\n" + data;
        const std::string chunked = HEAD + "Transfer-encoding: chunked\r\n\r\n" +
                                    chunk(small.size(), small) + "0\r\n\r\n";
        const std::string wire = pair.received();
        EXPECT_EQ(1, sends) << row.label;
        EXPECT_EQ(2 * full.size() + chunked.size(), wire.size()) << row.label;
        EXPECT_TRUE(full + chunked + full == wire) << row.label;
    }
}

// A Full body held in blocks and given up: nothing of it leaves, later
// writes are refused, and the blocks are not leaked.
TEST(WxnHttpStream, AnAbandonedFullBodySendsNothing)
{
    SocketPair pair;
    pair.startReading();
    {
        WXNHTTPOStream out(pair.server, false);
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        out << HEAD;
        out.markStartOfContent();
        out << body(300000);
        out.abandonMessage();
        out << body(100000);
        EXPECT_TRUE(out.bad());
        out.clear();
        EXPECT_NO_THROW(out.reset());
    }
    pair.server->closesocket();
    EXPECT_EQ("", pair.received());
}

// A large run that follows a nearly full window, and one that ends the body.
TEST(WxnHttpStream, LargeRunAtTheEdgesOfTheWindow)
{
    const std::string te = "Transfer-encoding: chunked\r\n\r\n";
    const size_t room = 4094 - HEAD.size() - te.size() - 6;
    for (size_t before : {room - 7, room - 8, room - 1, room, size_t(0)}) {
        const std::string data = body(before + 20000);
        SocketPair pair;
        pair.startReading();
        {
            WXNHTTPOStream out(pair.server, false);
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
            out << HEAD;
            out.markStartOfContent();
            out.write(data.data(), static_cast<std::streamsize>(before));
            out.write(data.data() + before, 20000);
            out.reset();
            EXPECT_TRUE(out.good()) << before;
        }
        pair.server->closesocket();
        const std::string wire = pair.received();
        ASSERT_EQ(HEAD + te, wire.substr(0, HEAD.size() + te.size())) << before;
        EXPECT_TRUE(data == decodeChunked(wire.substr(HEAD.size() + te.size()))) << before;
    }
}

// A body in the window leaves through put, whose short sends the buffer
// continues; one held in blocks leaves through putv, which sends every
// piece whole itself.
TEST(WxnHttpStream, ShortSendsAreContinued)
{
    for (size_t size : {size_t(3000), size_t(5000)}) {
        SocketPair pair;
        pair.startReading();
        DribblingSocket dribbling(*pair.server);
        const std::string data = body(size);
        {
            WXNHTTPOStream out(&dribbling, false);
            out.setStreamType(WXNGenericHTTPStreamBuf::Full);
            out << HEAD;
            out.markStartOfContent();
            out << data;
            out.reset();
            EXPECT_TRUE(out.good()) << size;
        }
        pair.server->closesocket();
        EXPECT_EQ(HEAD + "Content-Length: " + std::to_string(size) + "\r\n\r\n" + data,
                  pair.received())
            << size;
        EXPECT_GT(dribbling.sends, static_cast<int>(size / 7)) << size;
    }
}

TEST(WxnHttpStream, AFailedSendRefusesEveryLaterWrite)
{
    SocketPair pair;
    pair.closeClient(true);
    WXNHTTPOStream out(pair.server, false);
    out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    const std::string data = body(100000);
    for (int i = 0; i < 100 && out.good(); ++i)
        out << data << std::flush;
    EXPECT_TRUE(out.bad());
    out.clear();
    out << "x";
    EXPECT_TRUE(out.bad());
    // Ending a message on the dead stream sends nothing and raises nothing.
    out.clear();
    out.setStreamType(WXNGenericHTTPStreamBuf::Full);
    out.markStartOfContent();
    EXPECT_NO_THROW(out.reset());
}

TEST(WxnHttpStream, AnOwningOutputStreamClosesTheConnection)
{
    SocketPair pair;
    const int fd = pair.server->getSocket();
    pair.closeClient(true);
    {
        WXNHTTPOStream out(pair.release(), true);
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        out << HEAD;
        out.markStartOfContent();
        out << body(100000);
        // Destroyed with the body waiting and the peer gone.
    }
    EXPECT_EQ(-1, ::fcntl(fd, F_GETFD));
}

// Reads one request the way the worker does.
std::string serveOne(WXNHTTPIStream& in, std::string* payload)
{
    WXNHTTPRequest request;
    if (request.readRequestFrom(in, false) != WXN_HTTP_ERROR_UNKNOWN)
        return "<end>";
    const int length = request.getContentLength();
    if (request.getTransferEncoding() != nullptr && length <= 0)
        in.setStreamType(WXNGenericHTTPStreamBuf::Chunked, -1);
    else if (length > 0)
        in.setStreamType(WXNGenericHTTPStreamBuf::Full, length);
    else
        in.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded, -1);
    in.markStartOfContent();
    if (payload != nullptr) {
        std::ostringstream out;
        WXNHTTPUtil::readPayload(request, in, out);
        *payload = out.str();
    }
    in.reset();
    return std::string(request.getUri().data(), request.getUri().length());
}

TEST(WxnHttpStream, PipelinedRequestsSurviveTheReset)
{
    SocketPair pair;
    WXNHTTPIStream in(pair.server, false);
    pair.send("POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello"
              "POST /2 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
              "3\r\nabc\r\n0\r\n\r\n"
              "POST /3 HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nskip"
              "POST /4 HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
              "2\r\nzz\r\n0\r\nTrailer: t\r\n\r\n"
              "GET /5 HTTP/1.1\r\nHost: h\r\n\r\n");
    std::string payload;
    EXPECT_EQ("/1", serveOne(in, &payload));
    EXPECT_EQ("hello", payload);
    EXPECT_EQ("/2", serveOne(in, &payload));
    EXPECT_EQ("abc", payload);
    // Bodies nobody read are stepped over.
    EXPECT_EQ("/3", serveOne(in, nullptr));
    EXPECT_EQ("/4", serveOne(in, nullptr));
    EXPECT_EQ("/5", serveOne(in, &payload));
    EXPECT_EQ("", payload);
    pair.closeClient();
    EXPECT_EQ("<end>", serveOne(in, nullptr));
}

TEST(WxnHttpStream, AnUnreadBodyTooLargeToStepOverEndsTheInput)
{
    SocketPair pair;
    WXNHTTPIStream in(pair.server, false);
    pair.send("POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 1000000\r\n\r\n" + body(1000) +
              "GET /2 HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ("/1", serveOne(in, nullptr));
    EXPECT_EQ("<end>", serveOne(in, nullptr));
}

TEST(WxnHttpStream, LargeBodiesAndConnectionQuestions)
{
    SocketPair pair;
    WXNHTTPIStream in(pair.server, false);
    WXNHTTPOStream out(pair.server, false);
    const std::string data = body(200000);
    pair.send("POST /big HTTP/1.1\r\nHost: h\r\nContent-Length: 200000\r\n\r\n" + data);
    std::string payload;
    EXPECT_EQ("/big", serveOne(in, &payload));
    EXPECT_EQ(data, payload);
    EXPECT_TRUE(in.isLoopback());
    EXPECT_FALSE(in.isSecure());
    EXPECT_EQ(pair.server, in.getSocket());
    WXNString address;
    WXNString port;
    out.getServerAddressString(address, port);
    EXPECT_EQ("127.0.0.1", std::string(address.data()));
    EXPECT_EQ(std::to_string(pair.server->getSockPort()), std::string(port.data()));
    out.getPeerAddressString(address, port);
    EXPECT_EQ("127.0.0.1", std::string(address.data()));
    EXPECT_THROW(WXNHTTPIStream(nullptr, false), WXNNetException);
}

}  // namespace
