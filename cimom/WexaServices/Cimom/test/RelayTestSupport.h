// A relay of the end-to-end tests between one client (openssl s_client,
// which speaks TLS) and the server's loop-back port: it carries the bytes
// both ways, may read the server's side slowly, as a slow client does, and
// may end the server's side with a reset, as a client that drops its
// connection does.
#ifndef RELAY_TEST_SUPPORT_H
#define RELAY_TEST_SUPPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "RawClientTestSupport.h"

namespace relaytest {

// The local port of a connected socket; -1 when it cannot be read.
inline int localPort(int fd)
{
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return -1;
    return ntohs(own.sin_port);
}

// How the relay reads the server's side: step bytes at most, then a pause
// of pauseMs, through a receive buffer of receiveBuffer bytes (0: each as
// the system has it).
struct Pace {
    size_t step = 0;
    int pauseMs = 0;
    int receiveBuffer = 0;
};

class Relay {
public:
    explicit Relay(int serverPort, const Pace& pace = Pace()) : _serverPort(serverPort), _pace(pace)
    {
        _listening = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (_listening < 0 || ::bind(_listening, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(_listening, 1) != 0 ||
            getsockname(_listening, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { carry(); });
    }
    ~Relay()
    {
        reset();
        ::close(_listening);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // The port the client connects to.
    int port() const { return _port; }
    // The port the server sees the client on, once connected; -1 before.
    int serverSidePort() const { return _serverSidePort.load(); }
    // Stops carrying and ends the server's side with a reset.
    void reset()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        if (_toServer >= 0) {
            const linger abortive = {1, 0};
            setsockopt(_toServer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            ::close(_toServer);
            _toServer = -1;
        }
        if (_toClient >= 0)
            ::close(_toClient);
        _toClient = -1;
    }

private:
    void carry()
    {
        pollfd waiting = {_listening, POLLIN, 0};
        while (!_stop && ::poll(&waiting, 1, 100) == 0) {
        }
        if (_stop)
            return;
        _toClient = ::accept(_listening, nullptr, nullptr);
        _toServer = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_toClient < 0 || _toServer < 0)
            return;
        if (_pace.receiveBuffer > 0)
            setsockopt(_toServer, SOL_SOCKET, SO_RCVBUF, &_pace.receiveBuffer, sizeof _pace.receiveBuffer);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(_serverPort));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_toServer, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
            return;
        _serverSidePort = localPort(_toServer);
        char buffer[16384];
        while (!_stop) {
            pollfd ends[2] = {{_toClient, POLLIN, 0}, {_toServer, POLLIN, 0}};
            if (::poll(ends, 2, 100) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if ((ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                const bool fromServer = i == 1;
                const size_t want = fromServer && _pace.step > 0 && _pace.step < sizeof buffer
                                        ? _pace.step
                                        : sizeof buffer;
                const ssize_t n = ::recv(ends[i].fd, buffer, want, 0);
                if (n <= 0) {
                    // The client learns that the server's side has ended.
                    if (fromServer)
                        ::shutdown(_toClient, SHUT_WR);
                    return;
                }
                rawclient::sendAll(fromServer ? _toClient : _toServer,
                                   std::string(buffer, static_cast<size_t>(n)));
                if (fromServer && _pace.pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(_pace.pauseMs));
            }
        }
    }

    int _serverPort;
    Pace _pace;
    int _listening = -1;
    int _port = -1;
    int _toClient = -1;
    int _toServer = -1;
    std::atomic<int> _serverSidePort{-1};
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

}  // namespace relaytest

#endif
