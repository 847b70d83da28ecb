// Helpers of the socket tests: recorded server and HTTP-trace logs, and a
// connected TCP pair over a loopback address made of WXNSockets.
#ifndef WXN_SOCKET_TEST_SUPPORT_H
#define WXN_SOCKET_TEST_SUPPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WXNLog.h"
#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"

namespace sockettest {

// Records what is logged to one log; lines may come from several threads.
class Recorder : public qumo::log::ILogDestination {
public:
    struct Line {
        std::string source;
        Severity severity;
        std::string text;
    };

    void log(const char* providerName, Severity severity, uint32_t, const char* msg) override
    {
        std::lock_guard<std::mutex> lock(_mu);
        _lines.push_back({providerName ? providerName : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }

    std::vector<Line> lines()
    {
        std::lock_guard<std::mutex> lock(_mu);
        return _lines;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_mu);
        _lines.clear();
    }
    bool contains(const std::string& text)
    {
        for (const Line& l : lines()) {
            if (l.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    std::mutex _mu;
    std::vector<Line> _lines;
};

// The server log and the HTTP trace log of this process, registered once.
struct Logs {
    Recorder* server;
    Recorder* trace;
};

inline Logs& logs()
{
    static Logs registered = [] {
        Logs l;
        l.server = new Recorder();
        l.trace = new Recorder();
        WXNLog::Initialize(WXNLog::CIMOMLOG, l.server, "server.log");
        WXNLog::Initialize(WXNLog::HTTP_TRACE_LOG, l.trace, "trace.log");
        WXNLog::setHTTPTraceDest(WXNLog::HTTP_TRACE_LOG);
        return l;
    }();
    return registered;
}

inline WXNSmrPtr<WXNSockAddr> address(const char* host, int port, int family = 0)
{
    return WXNSmrPtr<WXNSockAddr>(new WXNSockAddr(host, port, family, SOCK_STREAM, 0, true));
}

// A plain TCP descriptor connected (or connecting) to 127.0.0.1:port,
// outside the socket registry; the caller closes it.
inline int rawConnect(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::connect(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof(a));
    return fd;
}

// Whether this machine can bind a TCP socket to ::1.
inline bool hasIPv6Loopback()
{
    int s = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    struct sockaddr_in6 a = {};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bool ok = ::bind(s, reinterpret_cast<struct sockaddr*>(&a), sizeof(a)) == 0;
    ::close(s);
    return ok;
}

// Listener, connected client and accepted server end on one loopback host;
// every descriptor is closed through the registry at the end.
class Pair {
public:
    explicit Pair(const char* host, long receiveTimeout = 5000)
    {
        listener.reset(new WXNSocket(address(host, 0), -1, 1));
        listener->bind();
        listener->listen(8);
        const int port = listener->getSockPort();
        client.reset(new WXNSocket(address(host, port), receiveTimeout, 1));
        client->setConnectTimeout(5000);
        client->connect();
        struct pollfd p = {listener->getSocket(), POLLIN, 0};
        if (::poll(&p, 1, 5000) == 1)
            server.reset(listener->ptr_accept(receiveTimeout));
    }
    ~Pair()
    {
        for (WXNSocket* s : {server.get(), client.get(), listener.get()}) {
            if (s != nullptr)
                s->closesocket();
        }
    }

    std::unique_ptr<WXNSocket> listener;
    std::unique_ptr<WXNSocket> client;
    std::unique_ptr<WXNSocket> server;
};

// Reads exactly n bytes from s (or until the peer closes).
inline std::string readAll(WXNSocket& s, size_t n)
{
    std::string out;
    std::vector<char> buf(65536);
    while (out.size() < n) {
        int got = s.get(buf.data(), buf.size());
        if (got <= 0)
            break;
        out.append(buf.data(), static_cast<size_t>(got));
    }
    return out;
}

}  // namespace sockettest

#endif
