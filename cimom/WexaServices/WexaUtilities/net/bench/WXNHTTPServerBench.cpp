// Requests per second of the HTTP server for a 1 KB POST answered with
// 1 KB on kept connections, with 1 and 8 concurrent clients, beside the same
// load against a minimal accept/read/write loop on a raw socket (a thread
// per connection, a fixed answer). items_per_second is requests per second;
// the ratio of the two is the cost of the HTTP layer.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../test/HTTPTestServer.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"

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

// The HTTP server under test, started once for the whole run.
class HttpServer {
public:
    HttpServer()
        : portData("Port0", 0,
                   WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings()),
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

// The baseline: accept, then per connection read a request (head and a
// body of its Content-Length) and write a fixed answer, on a thread each.
class RawServer {
public:
    RawServer()
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        ::listen(_listener, 128);
        socklen_t length = sizeof(at);
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
        _answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                  std::to_string(kBodySize) + "\r\n\r\n" + body();
        std::thread([this] { acceptLoop(); }).detach();
    }
    int port = 0;

private:
    void acceptLoop()
    {
        for (;;) {
            const int connection = ::accept(_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::thread([this, connection] { serve(connection); }).detach();
        }
    }
    void serve(int connection)
    {
        std::string pending;
        char buffer[16384];
        for (;;) {
            const size_t headEnd = pending.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const size_t at = pending.find("Content-Length: ");
                const size_t length = at != std::string::npos && at < headEnd
                                          ? std::stoul(pending.substr(at + 16))
                                          : 0;
                if (pending.size() >= headEnd + 4 + length) {
                    pending.erase(0, headEnd + 4 + length);
                    if (::send(connection, _answer.data(), _answer.size(), MSG_NOSIGNAL) < 0)
                        break;
                    continue;
                }
            }
            const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(n));
        }
        ::close(connection);
    }

    int _listener;
    std::string _answer;
};

int httpPort()
{
    static std::once_flag once;
    static HttpServer* server = nullptr;
    std::call_once(once, [] {
        signal(SIGPIPE, SIG_IGN);
        WXNLog::Initialize(WXNLog::CIMOMLOG, new QuietDestination(), "bench");
        server = new HttpServer();
    });
    return server->port;
}

int rawPort()
{
    static RawServer* server = new RawServer();
    return server->port;
}

// A kept connection that posts 1 KB and reads the whole answer.
class Client {
public:
    explicit Client(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
        _request =
            "POST /bench HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
            "Content-Length: " +
            std::to_string(kBodySize) + "\r\n\r\n" + body();
    }
    ~Client() { ::close(_fd); }

    bool exchange()
    {
        if (::send(_fd, _request.data(), _request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(_request.size()))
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
            const ssize_t n = ::recv(_fd, _buffer, sizeof(_buffer), 0);
            if (n <= 0)
                return false;
            _pending.append(_buffer, static_cast<size_t>(n));
        }
    }

    bool ok = false;

private:
    int _fd;
    std::string _request;
    std::string _pending;
    char _buffer[16384];
};

void run(benchmark::State& state, int port)
{
    Client client(port);
    if (!client.ok) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : state) {
        if (!client.exchange()) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HttpServer(benchmark::State& state) { run(state, httpPort()); }
void BM_RawSocketLoop(benchmark::State& state) { run(state, rawPort()); }

BENCHMARK(BM_HttpServer)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_RawSocketLoop)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
