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

#include "HTTPBenchSupport.h"
#include "WXNLog.h"

namespace {

using httpbench::body;
using httpbench::kBodySize;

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
    static httpbench::KilobyteServer* server = nullptr;
    std::call_once(once, [] {
        signal(SIGPIPE, SIG_IGN);
        WXNLog::Initialize(WXNLog::CIMOMLOG, new httpbench::QuietDestination(), "bench");
        server = new httpbench::KilobyteServer(new qumo::PortData::PortSettings());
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
        _request = httpbench::postRequest();
    }
    ~Client() { ::close(_fd); }

    bool exchange()
    {
        if (::send(_fd, _request.data(), _request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(_request.size()))
            return false;
        return httpbench::readAnswer(_pending, _buffer, sizeof(_buffer),
                                     [this](char* to, size_t size) {
                                         return ::recv(_fd, to, size, 0);
                                     });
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
