// Socket streams over a loopback connection: write buffering in halves,
// sending what waits on destruction (also to a reset peer), line reading,
// chunk-size lines and the de-chunked body, large writes and end of stream.
#include <gtest/gtest.h>

#include <poll.h>

#include <memory>
#include <string>

#include "WXNNetException.h"
#include "WXNSocketIStream.h"
#include "WXNSocketOStream.h"
#include "WXNSocketStreamBuf.h"
#include "socket_test_support.h"

using sockettest::Pair;

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

// Nothing arrives on sock within ms.
bool silent(WXNSocket& sock, int ms)
{
    try {
        sock.wait(ms);
    } catch (const WXNNetException&) {
        return true;
    }
    return false;
}

// The server end of a connection whose client sent data and closed.
struct Sent {
    explicit Sent(const std::string& data) : p("127.0.0.1")
    {
        if (!data.empty())
            p.client->put(data.data(), data.size());
        p.client->closesocket();
        p.client.reset();
    }
    Pair p;
};

// Byte by byte, so that what came before a failure is kept.
std::string readRest(std::istream& in)
{
    std::string all;
    char c;
    while (in.get(c))
        all += c;
    return all;
}

}  // namespace

TEST(WXNSocketStream, WritesInHalvesAndSendsWhatWaitsOnDestruction)
{
    sockettest::logs();
    Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    std::unique_ptr<WXNSocketOStream> out(new WXNSocketOStream(p.client.get()));
    const std::string half(4094, 'h');
    out->write(half.data(), half.size());
    EXPECT_TRUE(silent(*p.server, 200));
    out->put('+');
    EXPECT_EQ(half, sockettest::readAll(*p.server, half.size()));
    EXPECT_TRUE(silent(*p.server, 200));
    *out << "123456789";
    out.reset();
    EXPECT_EQ("+123456789", sockettest::readAll(*p.server, 10));
    EXPECT_TRUE(silent(*p.server, 100));

    // A large write arrives whole.
    std::string large(1 << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i % 251);
    std::string received;
    {
        WXNSocketOStream big(p.client.get());
        big.write(large.data(), large.size());
        big.flush();
        EXPECT_TRUE(big.good());
        received = sockettest::readAll(*p.server, large.size());
    }
    EXPECT_TRUE(received == large);
}

TEST(WXNSocketStream, DestructionAfterAResetIsLoggedNotThrown)
{
    sockettest::Recorder* log = sockettest::logs().server;
    Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    p.server->setShutdownAbortive();
    p.server->closesocket();
    p.server.reset();
    struct pollfd hup = {p.client->getSocket(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&hup, 1, 5000));
    log->clear();
    {
        WXNSocketOStream out(p.client.get());
        out << "0123456789";
    }
    bool logged = false;
    for (const auto& line : log->lines())
        logged = logged || line.source == "WebServer";
    EXPECT_TRUE(logged);
}

TEST(WXNSocketStream, ReadsLines)
{
    sockettest::logs();
    struct Case {
        const char* data;
        std::vector<std::string> lines;
    } const cases[] = {
        {"abc\r\ndef", {"abc", "def", ""}},
        {"abc\rdef", {"abc", "def", ""}},
        {"abc\n", {"abc", ""}},
        {"\r\n\nx", {"", "", "x", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Sent sent(c.data);
        WXNSocketStreamBuf buf(sent.p.server.get());
        for (const std::string& expected : c.lines)
            EXPECT_EQ(expected, s(buf.readLine()));
    }
}

TEST(WXNSocketStream, ChunkedBodies)
{
    sockettest::logs();
    std::string big;
    std::string bigBody;
    for (int i = 0; i < 5; ++i) {
        const std::string piece(5000 + i, static_cast<char>('a' + i));
        char size[16];
        snprintf(size, sizeof(size), "%x", static_cast<unsigned>(piece.size()));
        big += std::string(size) + "\r\n" + piece + "\r\n";
        bigBody += piece;
    }
    big += "0\r\n\r\n";
    struct Case {
        std::string data;
        std::string body;
        bool complete;
    } const cases[] = {
        {"1a3\r\n" + std::string(0x1a3, 'x') + "\r\n0\r\n\r\n", std::string(419, 'x'), true},
        {"1A3;name=value\r\n" + std::string(0x1a3, 'y') + "\r\n0\r\n\r\n", std::string(419, 'y'),
         true},
        {"0x5\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: x\r\n\r\nNEXT", "hello world", true},
        {"0\r\n\r\n", "", true},
        {big, bigBody, true},
        {"10\r\nabc", "abc", true},                 // cut short by the peer: end of data
        {"3\r\nabcXY\r\n", "abc", false},           // no CRLF after the data
        {"3\r\nabc\r\nzz\r\n", "abc", false},       // a size line without a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 20));
        Sent sent(c.data);
        WXNSocketIStream in(sent.p.server.get());
        in.readChunkLength();
        EXPECT_EQ(c.body, readRest(in));
        EXPECT_EQ(c.complete, !in.bad());
    }

    // A first line that holds no size is refused at once.
    Sent bad("zz\r\n");
    WXNSocketIStream in(bad.p.server.get());
    try {
        in.readChunkLength();
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(3, e.GetErrorCode());
    }

    // Headers read through the stream first, then the body.
    Sent framed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n<a/>\r\n0\r\n\r\n");
    WXNSocketIStream response(framed.p.server.get());
    std::string line;
    while (std::getline(response, line) && line != "\r") {
    }
    response.readChunkLength();
    EXPECT_EQ("<a/>", readRest(response));
}

TEST(WXNSocketStream, InputEndsAndUnreadInputIsDropped)
{
    sockettest::logs();
    Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    p.client->put("abcdef", 6);
    {
        WXNSocketIStream in(p.server.get());
        EXPECT_EQ(WXNSocketStreamBuf::Full, in.getStreamType());
        in.setStreamType(WXNSocketStreamBuf::NotEncoded, 0);
        EXPECT_EQ(WXNSocketStreamBuf::NotEncoded, in.getStreamType());
        EXPECT_EQ('a', in.get());
    }
    // Dropping the rest sent nothing back.
    EXPECT_TRUE(silent(*p.client, 200));

    p.client->put("xy", 2);
    p.client->closesocket();
    p.client.reset();
    WXNSocketIStream in(p.server.get());
    EXPECT_EQ("xy", readRest(in));
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.bad());
}

TEST(WXNSocketStream, ReceiveTimeOutMarksTheStreamBad)
{
    sockettest::logs();
    Pair p("127.0.0.1", 200);
    ASSERT_NE(nullptr, p.server);
    WXNSocketIStream in(p.server.get());
    EXPECT_EQ(std::char_traits<char>::eof(), in.get());
    EXPECT_TRUE(in.bad());
    in.clear();
    in.exceptions(std::ios::badbit);
    EXPECT_THROW(in.get(), WXNNetException);
}
