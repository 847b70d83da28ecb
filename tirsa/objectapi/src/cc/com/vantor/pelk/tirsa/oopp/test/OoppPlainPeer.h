// A plain peer of a loop-back protocol port: what a test that knows no
// start secret gets from either side of a provider host's connections.
// Header only, with no object-layer dependency, so that tests against the
// real server can use it too.
#ifndef OOPP_TEST_OOPPPLAINPEER_H
#define OOPP_TEST_OOPPPLAINPEER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oopptest {

// What a plain connection to a loopback port got: the bytes the peer sent
// before it closed, and whether it closed within the wait.
struct PlainReply {
    std::string received;
    bool closed = false;
};

// Connects to 127.0.0.1:port, sends bytes (none: stays silent) and reads
// until the peer closes or waitMs (real) pass.
inline PlainReply sendPlain(int port, const std::string& bytes, unsigned waitMs)
{
    PlainReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            reply.closed = true;
            break;
        }
        reply.received.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Each case (its name and bytes) sent to each port, all at once, one
// thread each, so that the silent ones wait out the secret's time-out
// together. The replies, port by port in the order given, each named by
// its case and port; a connection that failed has its reason as the
// received bytes.
inline std::vector<std::pair<std::string, PlainReply>> sendPlainToAll(
    const std::vector<int>& ports, const std::vector<std::pair<const char*, std::string>>& cases, unsigned waitMs)
{
    std::vector<std::pair<std::string, PlainReply>> replies(ports.size() * cases.size());
    std::vector<std::thread> peers;
    for (std::size_t p = 0; p < ports.size(); ++p)
        for (std::size_t c = 0; c < cases.size(); ++c)
            peers.emplace_back([&, p, c] {
                std::pair<std::string, PlainReply>& r = replies[p * cases.size() + c];
                r.first = std::string(cases[c].first) + " to port " + std::to_string(ports[p]);
                try {
                    r.second = sendPlain(ports[p], cases[c].second, waitMs);
                } catch (const std::exception& e) {
                    r.second.received = e.what();
                }
            });
    for (std::thread& t : peers)
        t.join();
    return replies;
}

}  // namespace oopptest

#endif
