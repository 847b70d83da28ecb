// A large chunked reply through the HTTP server, over plain TCP and over
// TLS: written in a mix of small and large runs, it reaches a client on a
// loop-back port as a valid chunked body holding exactly the bytes written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HTTPChunkedFetch.h"
#include "HTTPTestServer.h"
#include "TlsTestCertificates.h"
#include "WXNHTTPChunkedBody.h"
#include "socket_test_support.h"

namespace {

// Runs the reply is written in; 0 stands for a flush.
const std::vector<size_t>& runs()
{
    static const std::vector<size_t> sizes = {
        32768, 32768, 5, 4094, 16384, 0, 65536, 16383, 1, 70000, 32768, 3000, 131072, 65535, 9};
    return sizes;
}

const std::string& replyBody()
{
    static const std::string text = [] {
        size_t total = 0;
        for (size_t run : runs())
            total += run;
        std::string t(total, 'x');
        for (size_t i = 0; i < total; ++i)
            t[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
        return t;
    }();
    return text;
}

class LargeReplyProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream&, WXNGenericHTTPOStream& out, WXNHTTPRequest&,
                 WXNHTTPResponse& response, bool&, bool&, const qumo::PortData&,
                 const std::vector<qumo::PortData>&) override
    {
        out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        response.setContentType("text/plain");
        response.writeResponseTo(out);
        out.markStartOfContent();
        const std::string& data = replyBody();
        size_t at = 0;
        for (size_t run : runs()) {
            if (run == 0)
                out.flush();
            out.write(data.data() + at, static_cast<std::streamsize>(run));
            at += run;
        }
    }
};

class LargeReplyFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new LargeReplyProcessor();
    }
};

typedef wxnhttptest::BasicTestServer<LargeReplyFactory> LargeReplyServer;

}  // namespace

TEST(WXNHTTPLargeReply, ArrivesWholeAsAChunkedBodyOverTcpAndTls)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    for (bool secure : {false, true}) {
        const char* label = secure ? "TLS" : "TCP";
        LargeReplyServer server("127.0.0.1", secure);
        ASSERT_GT(server.port, 0) << label;
        std::string error;
        const std::string wire = wxnhttptest::fetchChunked(server.port, secure, "/large", error);
        EXPECT_EQ("", error) << label;

        const size_t headEnd = wire.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, headEnd) << label;
        const std::string head = wire.substr(0, headEnd + 4);
        EXPECT_EQ(0u, head.find("HTTP/1.1 200")) << label << ": " << head;
        EXPECT_NE(std::string::npos, head.find("\r\nTransfer-encoding: chunked\r\n")) << label;
        std::istringstream in(wire.substr(headEnd + 4));
        std::ostringstream decoded;
        try {
            EXPECT_EQ(replyBody().size(),
                      WXNHTTPChunkedBody::transfer(in, &decoded, WXNHTTPChunkedBody::MaxBodySize))
                << label;
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << label << ": " << e.getMessage().data();
        }
        EXPECT_TRUE(decoded.str() == replyBody()) << label;
        EXPECT_EQ(std::char_traits<char>::eof(), in.peek()) << label << ": bytes after the body";
    }
}
