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

#include "HTTPBenchSupport.h"
#include "../test/TlsTestCertificates.h"
#include "WXNLog.h"
#include "WXNSSLSocket.h"

namespace {

using Server = httpbench::KilobyteServer;

// Both servers and the certificates, made once for the run.
struct Setup {
    Setup()
    {
        signal(SIGPIPE, SIG_IGN);
        WXNLog::Initialize(WXNLog::CIMOMLOG, new httpbench::QuietDestination(), "bench");
        WXNLog::Initialize(WXNLog::SECURITYLOG, new httpbench::QuietDestination(), "bench-security");
        certificates.use("a", "a");
        plain.reset(new Server(new qumo::PortData::PortSettings(false, false)));
        secure.reset(new Server(new qumo::PortData::PortSettings(true, false)));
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
        : _request(httpbench::postRequest())
    {
    }
    bool run(WXNSocket& socket)
    {
        if (socket.put(_request.data(), _request.size()) <= 0)
            return false;
        return httpbench::readAnswer(_pending, _buffer, sizeof(_buffer),
                                     [&socket](char* to, size_t size) {
                                         return socket.get(to, static_cast<int>(size));
                                     });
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
