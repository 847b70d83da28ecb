// The reply-body stream over real loop-back connections: a body of many
// blocks (sent while the next ones are written) arrives whole and in order
// over TCP and TLS, and a client that leaves stops the writer.
#include <gtest/gtest.h>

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
