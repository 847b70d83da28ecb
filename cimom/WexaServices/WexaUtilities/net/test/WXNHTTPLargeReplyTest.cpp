// A large chunked reply through the HTTP server, over plain TCP and over
// TLS: written in a mix of small and large runs, or partly handed over as
// runs to send at once, it reaches a client on a loop-back port as a valid
// chunked body holding exactly the bytes written.
#include <gtest/gtest.h>

#include <sys/uio.h>

#include <cstring>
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

// Letters in a pattern of step as long as the runs together, so that a
// run sent twice, lost or out of place shows.
std::string patterned(const std::vector<size_t>& sizes, size_t step)
{
    size_t total = 0;
    for (size_t run : sizes)
        total += run;
    std::string t(total, 'x');
    for (size_t i = 0; i < total; ++i)
        t[i] = static_cast<char>('a' + (i * step + i / 26) % 26);
    return t;
}

const std::string& replyBody()
{
    static const std::string text = patterned(runs(), 7);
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

// A server whose every request is answered by a Processor of its own.
template <class Processor>
class ProcessorFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override { return new Processor(); }
};

typedef wxnhttptest::BasicTestServer<ProcessorFactory<LargeReplyProcessor> > LargeReplyServer;

// Runs handed over at once (sendRuns): an empty one, short ones, one of
// exactly a chunk, longer ones of several chunks, more chunks in all than
// one send frames.
const std::vector<size_t>& sentRuns()
{
    static const std::vector<size_t> sizes = {0,     7,      131072, 65535, 65536, 1,     0,   200000,
                                              40000, 131072, 3,      90000, 16383, 70000, 131072};
    return sizes;
}

// Written around the runs.
const char* const Before = "before the runs;";
const char* const After = ";after the runs";

const std::string& runsBody()
{
    static const std::string text = std::string(Before) + patterned(sentRuns(), 11) + After;
    return text;
}

// Asked to send runs before the body begins, the stream refuses and sends
// nothing; then the body: bytes written, the runs sent, bytes written.
class RunsReplyProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream&, WXNGenericHTTPOStream& out, WXNHTTPRequest&,
                 WXNHTTPResponse& response, bool&, bool&, const qumo::PortData&,
                 const std::vector<qumo::PortData>&) override
    {
        out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        response.setContentType("text/plain");
        const std::string& body = runsBody();
        const size_t before = std::strlen(Before);
        std::vector<struct iovec> runs;
        size_t at = before;
        for (size_t run : sentRuns()) {
            struct iovec piece;
            piece.iov_base = const_cast<char*>(body.data() + at);
            piece.iov_len = run;
            runs.push_back(piece);
            at += run;
        }
        // (Refused: the body has not begun. A refusal that sent anything
        // would break the head; one that did not refuse, the body.)
        const bool early = out.sendRuns(runs.data(), runs.size());
        response.writeResponseTo(out);
        out.markStartOfContent();
        out.write(body.data(), static_cast<std::streamsize>(before));
        if (early || !out.sendRuns(runs.data(), runs.size()))
            out << "sendRuns was " << (early ? "not refused" : "refused");
        out.write(body.data() + at, static_cast<std::streamsize>(body.size() - at));
    }
};

typedef wxnhttptest::BasicTestServer<ProcessorFactory<RunsReplyProcessor> > RunsReplyServer;

// wire is a chunked reply whose body is body.
void expectChunkedBody(const char* label, const std::string& wire, const std::string& body)
{
    const size_t headEnd = wire.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, headEnd) << label;
    const std::string head = wire.substr(0, headEnd + 4);
    EXPECT_EQ(0u, head.find("HTTP/1.1 200")) << label << ": " << head;
    EXPECT_NE(std::string::npos, head.find("\r\nTransfer-encoding: chunked\r\n")) << label;
    std::istringstream in(wire.substr(headEnd + 4));
    std::ostringstream decoded;
    try {
        EXPECT_EQ(body.size(), WXNHTTPChunkedBody::transfer(in, &decoded, WXNHTTPChunkedBody::MaxBodySize))
            << label;
    } catch (const WexaBaseException& e) {
        ADD_FAILURE() << label << ": " << e.getMessage().data();
    }
    EXPECT_TRUE(decoded.str() == body) << label << ": " << decoded.str().substr(0, 200);
    EXPECT_EQ(std::char_traits<char>::eof(), in.peek()) << label << ": bytes after the body";
}

// What a Server answers for path, fetched over TCP and over TLS, is body
// as a chunked message.
template <class Server>
void expectArrivesWholeOverTcpAndTls(const char* path, const std::string& body)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    for (bool secure : {false, true}) {
        const char* label = secure ? "TLS" : "TCP";
        Server server("127.0.0.1", secure);
        ASSERT_GT(server.port, 0) << label;
        std::string error;
        const std::string wire = wxnhttptest::fetchChunked(server.port, secure, path, error);
        EXPECT_EQ("", error) << label;
        expectChunkedBody(label, wire, body);
    }
}

}  // namespace

TEST(WXNHTTPLargeReply, ArrivesWholeAsAChunkedBodyOverTcpAndTls)
{
    expectArrivesWholeOverTcpAndTls<LargeReplyServer>("/large", replyBody());
}

TEST(WXNHTTPLargeReply, RunsSentAtOnceArriveWholeAsAChunkedBodyOverTcpAndTls)
{
    expectArrivesWholeOverTcpAndTls<RunsReplyServer>("/runs", runsBody());
}
