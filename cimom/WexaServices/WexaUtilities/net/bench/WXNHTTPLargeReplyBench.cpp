// One 15 MB reply per request through the HTTP server on a kept loop-back
// connection, plain and over TLS, in four forms of the same bytes:
//   Chunked32K    chunked, written in 32 KB runs (as the CIM-XML writer does)
//   Chunked4K     chunked, written in 4 KB runs: every window leaves in its
//                 own 4 KB chunk and send, the way every run used to
//   ContentLength the baseline: one Full message with a Content-Length
//   Static        a Content-Length head and the body as written, 32 KB runs,
//                 as a static file is served
// The client reads the whole reply and checks its framing and length.
// bytes_per_second counts body bytes.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HTTPBenchSupport.h"
#include "../test/TlsTestCertificates.h"
#include "WXNLog.h"
#include "WXNSSLSocket.h"

namespace {

const size_t kReplySize = 15 * 1024 * 1024;

const std::string& replyBody()
{
    static const std::string text = [] {
        std::string t(kReplySize, 'x');
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<char>('a' + i % 26);
        return t;
    }();
    return text;
}

class LargeReplyProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream&, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool&, bool&,
                 const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        const WXNString& uri = request.getUri();
        const std::string path(uri.data(), uri.length());
        size_t run = 32768;
        if (path == "/chunked4k") {
            run = 4096;
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        } else if (path == "/chunked32k") {
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        } else if (path == "/full") {
            out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        } else {
            out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
            response.setContentLength64(static_cast<int64_t>(kReplySize));
        }
        response.setContentType("text/plain");
        response.writeResponseTo(out);
        out.markStartOfContent();
        const std::string& data = replyBody();
        for (size_t at = 0; at < data.size(); at += run)
            out.write(data.data() + at, static_cast<std::streamsize>(
                                            run < data.size() - at ? run : data.size() - at));
    }
};

class LargeReplyFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new LargeReplyProcessor();
    }
};

typedef wxnhttptest::BasicTestServer<LargeReplyFactory> Server;

struct Setup {
    Setup()
    {
        signal(SIGPIPE, SIG_IGN);
        WXNLog::Initialize(WXNLog::CIMOMLOG, new httpbench::QuietDestination(), "bench");
        WXNLog::Initialize(WXNLog::SECURITYLOG, new httpbench::QuietDestination(),
                           "bench-security");
        certificates.use("a", "a");
        replyBody();
        plain.reset(new Server("127.0.0.1", new qumo::PortData::PortSettings(false, false)));
        secure.reset(new Server("127.0.0.1", new qumo::PortData::PortSettings(true, false)));
    }
    tlstest::Certificates certificates;
    std::unique_ptr<Server> plain;
    std::unique_ptr<Server> secure;
};

Setup& setup()
{
    static Setup* made = new Setup();
    return *made;
}

// Reads one reply, counting its body bytes without keeping them: the head,
// then either Content-Length bytes or a chunked body up to its last chunk.
// False when the connection ends first or the framing is not the expected.
class ReplyReader {
public:
    bool read(WXNSocket& socket, bool chunked)
    {
        std::string head;
        size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos) {
            const int got = socket.get(_buffer.data(), _buffer.size());
            if (got <= 0)
                return false;
            head.append(_buffer.data(), static_cast<size_t>(got));
            headEnd = head.find("\r\n\r\n");
        }
        const size_t held = head.size() - headEnd - 4;
        const bool isChunked = head.find("Transfer-encoding: chunked") < headEnd;
        if (isChunked != chunked)
            return false;
        if (!chunked) {
            const size_t at = head.find("Content-Length: ");
            if (at > headEnd || std::stoul(head.substr(at + 16)) != kReplySize)
                return false;
            size_t left = kReplySize - held;
            while (left > 0) {
                const size_t want = left < _buffer.size() ? left : _buffer.size();
                const int got = socket.get(_buffer.data(), want);
                if (got <= 0)
                    return false;
                left -= static_cast<size_t>(got);
            }
            return true;
        }
        // The chunk framing was checked by the tests; here only its end.
        static const char end[] = "\r\n0\r\n\r\n";
        const size_t endLength = sizeof(end) - 1;
        std::string tail = head.substr(headEnd + 4);
        if (tail.size() > endLength)
            tail.erase(0, tail.size() - endLength);
        while (tail != end) {
            const int got = socket.get(_buffer.data(), _buffer.size());
            if (got <= 0)
                return false;
            const size_t n = static_cast<size_t>(got);
            const size_t keep = n < endLength ? n : endLength;
            tail.append(_buffer.data() + n - keep, keep);
            if (tail.size() > endLength)
                tail.erase(0, tail.size() - endLength);
        }
        return true;
    }

private:
    std::vector<char> _buffer = std::vector<char>(262144);
};

void fetch(benchmark::State& state, const char* path, bool chunked, bool secure)
{
    Setup& s = setup();
    const int port = secure ? s.secure->port : s.plain->port;
    const std::string request =
        std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    try {
        WXNSmrPtr<WXNSockAddr> address(new WXNSockAddr("127.0.0.1", port, 0, SOCK_STREAM, 0, true));
        std::unique_ptr<WXNSocket> socket;
        if (secure)
            socket.reset(new WXNSSLSocket(address, 10000, SSL_VER_VERIFY_PEER, true, false));
        else
            socket.reset(new WXNSocket(address, 10000, 1));
        socket->connect();
        ReplyReader reader;
        for (auto _ : state) {
            socket->put(request.data(), request.size());
            if (!reader.read(*socket, chunked)) {
                state.SkipWithError("reply cut or unframed");
                break;
            }
        }
        socket->closesocket();
    } catch (const WexaBaseException& e) {
        state.SkipWithError(e.getMessage().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReplySize));
}

void BM_Http_Chunked32K(benchmark::State& state) { fetch(state, "/chunked32k", true, false); }
void BM_Http_Chunked4K(benchmark::State& state) { fetch(state, "/chunked4k", true, false); }
void BM_Http_ContentLength(benchmark::State& state) { fetch(state, "/full", false, false); }
void BM_Http_Static(benchmark::State& state) { fetch(state, "/static", false, false); }
void BM_Https_Chunked32K(benchmark::State& state) { fetch(state, "/chunked32k", true, true); }
void BM_Https_Chunked4K(benchmark::State& state) { fetch(state, "/chunked4k", true, true); }
void BM_Https_ContentLength(benchmark::State& state) { fetch(state, "/full", false, true); }

BENCHMARK(BM_Http_Chunked32K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Http_Chunked4K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Http_ContentLength)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Http_Static)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Https_Chunked32K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Https_Chunked4K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Https_ContentLength)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
