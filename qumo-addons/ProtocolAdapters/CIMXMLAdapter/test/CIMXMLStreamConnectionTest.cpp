// The reply-body stream over real loop-back connections: a body of many
// blocks (sent while the next ones are written) arrives whole and in order
// over TCP and TLS, a client that leaves stops the writer, and the writer's
// next replies still arrive whole, a reply written in pieces that its
// writers flush leaves whole at its end (counted whole when framed by its
// length), and a reply given up never reads as a whole one.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "CIMXMLStream.h"
#include "HTTPSocketPair.h"
#include "HTTPChunkedFetch.h"
#include "HTTPTestServer.h"
#include "TlsTestCertificates.h"
#include "WXNHTTPChunkedBody.h"
#include "WXNHTTPOStream.h"
#include "WXNNetException.h"
#include "socket_test_support.h"

namespace {

using cimxmlpa::CIMXMLStream;

// Writes the body the tests expect: markup, escaped text, numbers, a run
// longer than a block and a reservation larger than one.
void writeBody(CIMXMLStream& out)
{
    const std::string text = "a<b & \"c\"\td";
    const std::string longRun(300000, 'L');
    for (int i = 0; i < 12000; ++i) {
        out.append("<VALUE NAME=\"");
        out.appendDecimal(static_cast<uint64_t>(i) * 7919u);
        out.append("\">");
        out.appendEscaped(text.data(), text.size(), 1 + i % 2);
        out << i << "</VALUE>\n";
        if (i == 5000)
            out.append(longRun.data(), longRun.size());
        if (i == 9000) {
            out.reserve(600000);
            out.append("<RESERVED/>");
        }
    }
}

const std::string& expectedBody()
{
    static const std::string body = [] {
        CIMXMLStream memory;
        writeBody(memory);
        return memory.str();
    }();
    return body;
}

class BodyProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream&, WXNGenericHTTPOStream& out, WXNHTTPRequest&,
                 WXNHTTPResponse& response, bool&, bool&, const qumo::PortData&,
                 const std::vector<qumo::PortData>&) override
    {
        out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        response.setContentType("application/xml");
        response.writeResponseTo(out);
        out.markStartOfContent();
        CIMXMLStream body(out);
        writeBody(body);
        body.flushOut();
    }
};

class BodyFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override { return new BodyProcessor(); }
};

typedef wxnhttptest::BasicTestServer<BodyFactory> BodyServer;

}  // namespace

TEST(CIMXMLStreamConnection, ALongBodyArrivesWholeOverTcpAndTls)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    ASSERT_GT(expectedBody().size(), 1000000u);
    for (bool secure : {false, true}) {
        const char* label = secure ? "TLS" : "TCP";
        BodyServer server("127.0.0.1", secure);
        ASSERT_GT(server.port, 0) << label;
        std::string error;
        const std::string wire = wxnhttptest::fetchChunked(server.port, secure, "/body", error);
        EXPECT_EQ("", error) << label;

        const size_t headEnd = wire.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, headEnd) << label;
        EXPECT_EQ(0u, wire.find("HTTP/1.1 200")) << label;
        std::istringstream in(wire.substr(headEnd + 4));
        std::ostringstream decoded;
        try {
            WXNHTTPChunkedBody::transfer(in, &decoded, WXNHTTPChunkedBody::MaxBodySize);
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << label << ": " << e.getMessage().data();
        }
        EXPECT_EQ(expectedBody().size(), decoded.str().size()) << label;
        EXPECT_TRUE(decoded.str() == expectedBody()) << label;
    }
}

TEST(CIMXMLStreamConnection, AClientThatLeavesStopsTheWriter)
{
    const struct {
        bool chunked;
        bool flushEach;
        const char* label;
    } rows[] = {
        {true, false, "chunked"},
        {false, false, "not encoded"},
        {true, true, "chunked, flushed now and then"},
    };
    const std::string piece(50000, 'p');
    for (const auto& row : rows) {
        wxnhttptest::SocketPair pair;
        ASSERT_NE(nullptr, pair.server) << row.label;
        pair.closeClient(true);
        WXNHTTPOStream out(pair.server, false);
        out.setStreamType(row.chunked ? WXNGenericHTTPStreamBuf::Chunked
                                      : WXNGenericHTTPStreamBuf::NotEncoded);
        out << "HTTP/1.1 200 OK\r\n";
        out.markStartOfContent();
        bool stopped = false;
        {
            CIMXMLStream body(out);
            try {
                // Far more than the connection can hold: the failure must come.
                for (int i = 0; i < 2000; ++i) {
                    body.append(piece.data(), piece.size());
                    if (row.flushEach && i % 50 == 49)
                        body.flushOut();
                }
                body.flushOut();
            } catch (const WXNNetException&) {
                stopped = true;
            }
            // The failure stays: later hand-overs are refused too.
            EXPECT_THROW(
                {
                    body.append(piece.data(), piece.size());
                    body.append(piece.data(), piece.size());
                    body.flushOut();
                },
                WXNNetException)
                << row.label;
        }
        EXPECT_TRUE(stopped) << row.label;
    }
}

// Replies written one after another by one thread, whose blocks one sending
// thread hands on for all of them: each arrives whole, also after a reply
// whose client went away in the middle.
TEST(CIMXMLStreamConnection, AWritersRepliesArriveWholeAfterAClientLeft)
{
    for (const bool leaves : {false, true, false, true, false}) {
        wxnhttptest::SocketPair pair;
        ASSERT_NE(nullptr, pair.server);
        if (leaves)
            pair.closeClient(true);
        else
            pair.startReading();
        bool stopped = false;
        {
            // The stream owns the server end: it closes it when it goes.
            WXNHTTPOStream out(pair.release(), true);
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
            out << "HTTP/1.1 200 OK\r\n";
            out.markStartOfContent();
            CIMXMLStream body(out);
            try {
                writeBody(body);
                body.flushOut();
                out.reset();
            } catch (const WXNNetException&) {
                stopped = true;
            }
        }
        EXPECT_EQ(leaves, stopped);
        if (leaves)
            continue;
        const std::string wire = pair.received();
        const size_t headEnd = wire.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, headEnd);
        std::istringstream in(wire.substr(headEnd + 4));
        std::ostringstream decoded;
        try {
            WXNHTTPChunkedBody::transfer(in, &decoded, WXNHTTPChunkedBody::MaxBodySize);
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << e.getMessage().data();
        }
        EXPECT_EQ(expectedBody().size(), decoded.str().size());
        EXPECT_TRUE(decoded.str() == expectedBody());
    }
}

namespace {

// Everything the client end receives until the server end is gone; reset
// tells whether it ended with a reset rather than an orderly close.
std::string receiveToEnd(int client, bool& reset)
{
    std::string data;
    char buffer[65536];
    reset = false;
    for (;;) {
        pollfd p = {client, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return data;
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            reset = n < 0 && errno == ECONNRESET;
            return data;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

TEST(CIMXMLStreamConnection, AnAbandonedReplyIsNeverEnded)
{
    const struct {
        WXNGenericHTTPStreamBuf::StreamType type;
        const char* label;
    } rows[] = {
        {WXNGenericHTTPStreamBuf::Chunked, "chunked"},
        {WXNGenericHTTPStreamBuf::Full, "with a length"},
        {WXNGenericHTTPStreamBuf::NotEncoded, "not encoded"},
    };
    const std::string piece(1000, 'p');
    for (const auto& row : rows) {
        wxnhttptest::SocketPair pair;
        ASSERT_NE(nullptr, pair.server) << row.label;
        {
            // The stream owns the server end: it closes it when it goes.
            WXNHTTPOStream out(pair.release(), true);
            out.setStreamType(row.type);
            out << "HTTP/1.1 200 OK\r\n";
            out.markStartOfContent();
            CIMXMLStream body(out, 256);
            // Enough for the sending thread to take part.
            for (int i = 0; i < 100; ++i)
                body.append(piece.data(), piece.size());
            body.abandon();
            EXPECT_TRUE(out.bad()) << row.label;
            // What follows goes nowhere and fails nothing.
            body.append("<AFTER/>");
            EXPECT_NO_THROW(body.flushOut()) << row.label;
            EXPECT_NO_THROW(out.reset()) << row.label;
        }
        bool reset = false;
        const std::string wire = receiveToEnd(pair.client, reset);
        EXPECT_TRUE(reset) << row.label << ": the connection ended in order";
        EXPECT_EQ(std::string::npos, wire.find("<AFTER/>")) << row.label;
        // No last chunk, no length: nothing says the body is whole.
        EXPECT_EQ(std::string::npos, wire.find("\r\n0\r\n\r\n")) << row.label;
        EXPECT_EQ(std::string::npos, wire.find("Content-Length")) << row.label;
        if (row.type == WXNGenericHTTPStreamBuf::Full) {
            EXPECT_EQ("", wire) << row.label;
        } else {
            EXPECT_EQ(0u, wire.find("HTTP/1.1 200 OK")) << row.label;
        }
    }
}

// A reply written in pieces, each flushed by its own writer (the message's
// start, its body, a direct write after them): nothing leaves before the end
// of the message, which sends the whole reply, counted whole when it is
// framed by its length.
TEST(CIMXMLStreamConnection, AReplyWrittenInPiecesLeavesWholeAtItsEnd)
{
    const std::string body = "<HEAD/><BODY/><MORE/><TRAILER/>";
    const struct {
        WXNGenericHTTPStreamBuf::StreamType type;
        std::string wire;
    } rows[] = {
        {WXNGenericHTTPStreamBuf::Full,
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body},
        {WXNGenericHTTPStreamBuf::Chunked,
         "HTTP/1.1 200 OK\r\nTransfer-encoding: chunked\r\n\r\n001F\r\n" + body + "\r\n0\r\n\r\n"},
    };
    for (const auto& row : rows) {
        wxnhttptest::SocketPair pair;
        ASSERT_NE(nullptr, pair.server);
        {
            WXNHTTPOStream out(pair.release(), true);
            out.setStreamType(row.type);
            out << "HTTP/1.1 200 OK\r\n";
            out.markStartOfContent();
            {
                CIMXMLStream head(out, 4096);
                head.append("<HEAD/>");
                head.flushOut();
            }
            {
                CIMXMLStream reply(out);
                reply.append("<BODY/>");
                reply << std::flush;
                reply.append("<MORE/>");
                reply.flushOut();
            }
            out << "<TRAILER/>";
            pollfd waiting = {pair.client, POLLIN, 0};
            EXPECT_EQ(0, ::poll(&waiting, 1, 100))
                << "stream type " << row.type << ": a piece left before the end of the message";
            out.reset();
        }
        bool reset = false;
        EXPECT_EQ(row.wire, receiveToEnd(pair.client, reset)) << "stream type " << row.type;
    }
}
