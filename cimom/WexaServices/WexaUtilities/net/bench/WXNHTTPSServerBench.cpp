// Requests per second of the HTTP server over TLS beside plain HTTP in one
// run: a 1 KB POST answered with 1 KB, on a kept connection and with a new
// connection (and so a new TLS handshake) per request. Both servers run the
// same server code on loop-back ports; the client is the server's own TLS
// socket, so both ends go through the TLS adapter plug-in.
// items_per_second is requests per second.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../test/HTTPTestServer.h"
#include "../test/TlsTestCertificates.h"
#include "ILogDestination.h"
#include "WXNLog.h"
#include "WXNSSLSocket.h"

namespace {

const size_t kBodySize = 1024;

const std::string& body()
{
    static const std::string text(kBodySize, 'b');
    return text;
}

class QuietDestination : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_ERROR; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }
};

// Reads the 1 KB body and answers 1 KB in one Full message.
class KilobyteProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool&, bool&,
                 const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        char buffer[kBodySize];
        int left = request.getContentLength();
        while (left > 0) {
            const int want = left < static_cast<int>(sizeof(buffer)) ? left : sizeof(buffer);
            in.read(buffer, want);
            if (in.gcount() <= 0)
                return;
            left -= static_cast<int>(in.gcount());
        }
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.setContentType("text/plain");
        response.writeResponseTo(out);
        out.markStartOfContent();
        out.write(body().data(), static_cast<std::streamsize>(body().size()));
    }
};

class KilobyteFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new KilobyteProcessor();
    }
};

class Server {
public:
    explicit Server(bool secure)
        : portData("Port0", 0,
                   WXNSmrPtr<qumo::PortData::PortSettings>(
                       new qumo::PortData::PortSettings(secure, false)),
                   qumo::PortData::InterfaceList()),
          portList(1, portData),
          server(filter, "127.0.0.1", portData, portList, factory)
    {
        if (server.start() == 0 && server.waitForNetworkToStart(10000)) {
            port = server.getSocketPort();
            server.setWebServerEvent();
        }
    }

    wxnhttptest::FilterServer filter;
    KilobyteFactory factory;
    qumo::PortData portData;
    std::vector<qumo::PortData> portList;
    WXNHTTPServer server;
    int port = -1;
};

// Both servers and the certificates, made once for the run.
struct Setup {
    Setup()
    {
        signal(SIGPIPE, SIG_IGN);
        WXNLog::Initialize(WXNLog::CIMOMLOG, new QuietDestination(), "bench");
        WXNLog::Initialize(WXNLog::SECURITYLOG, new QuietDestination(), "bench-security");
        certificates.use("a", "a");
        plain.reset(new Server(false));
        secure.reset(new Server(true));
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

WXNSmrPtr<WXNSockAddr> loopback(int port)
{
    return WXNSmrPtr<WXNSockAddr>(new WXNSockAddr("127.0.0.1", port, 0, SOCK_STREAM, 0, true));
}

// A connected client socket, plain or TLS (verifying the server).
std::unique_ptr<WXNSocket> connectTo(int port, bool secure)
{
    std::unique_ptr<WXNSocket> socket;
    if (secure)
        socket.reset(new WXNSSLSocket(loopback(port), 10000, SSL_VER_VERIFY_PEER, true, false));
    else
        socket.reset(new WXNSocket(loopback(port), 10000, 1));
    socket->connect();
    return socket;
}

// Posts 1 KB and reads the whole answer through the socket's interface.
class Exchange {
public:
    Exchange()
        : _request("POST /bench HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                   "Content-Length: " +
                   std::to_string(kBodySize) + "\r\n\r\n" + body())
    {
    }
    bool run(WXNSocket& socket)
    {
        if (socket.put(_request.data(), _request.size()) <= 0)
            return false;
        _pending.clear();
        for (;;) {
            const size_t headEnd = _pending.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const size_t at = _pending.find("Content-Length: ");
                if (at == std::string::npos || at > headEnd)
                    return false;
                const size_t length = std::stoul(_pending.substr(at + 16));
                if (_pending.size() >= headEnd + 4 + length)
                    return _pending.size() == headEnd + 4 + length;
            }
            const int n = socket.get(_buffer, sizeof(_buffer));
            if (n <= 0)
                return false;
            _pending.append(_buffer, static_cast<size_t>(n));
        }
    }

private:
    std::string _request;
    std::string _pending;
    char _buffer[16384];
};

void keptConnection(benchmark::State& state, bool secure)
{
    Setup& s = setup();
    const int port = secure ? s.secure->port : s.plain->port;
    try {
        std::unique_ptr<WXNSocket> socket = connectTo(port, secure);
        Exchange exchange;
        for (auto _ : state) {
            if (!exchange.run(*socket)) {
                state.SkipWithError("exchange failed");
                break;
            }
        }
        socket->closesocket();
    } catch (const WexaBaseException& e) {
        state.SkipWithError(e.getMessage().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void connectionPerRequest(benchmark::State& state, bool secure)
{
    Setup& s = setup();
    const int port = secure ? s.secure->port : s.plain->port;
    Exchange exchange;
    try {
        for (auto _ : state) {
            std::unique_ptr<WXNSocket> socket = connectTo(port, secure);
            const bool ok = exchange.run(*socket);
            socket->closesocket();
            if (!ok) {
                state.SkipWithError("exchange failed");
                break;
            }
        }
    } catch (const WexaBaseException& e) {
        state.SkipWithError(e.getMessage().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Http_KeptConnection(benchmark::State& state) { keptConnection(state, false); }
void BM_Https_KeptConnection(benchmark::State& state) { keptConnection(state, true); }
void BM_Http_ConnectionPerRequest(benchmark::State& state) { connectionPerRequest(state, false); }
void BM_Https_ConnectionPerRequest(benchmark::State& state) { connectionPerRequest(state, true); }

BENCHMARK(BM_Http_KeptConnection)->UseRealTime();
BENCHMARK(BM_Https_KeptConnection)->UseRealTime();
BENCHMARK(BM_Http_ConnectionPerRequest)->UseRealTime();
BENCHMARK(BM_Https_ConnectionPerRequest)->UseRealTime();

}  // namespace
