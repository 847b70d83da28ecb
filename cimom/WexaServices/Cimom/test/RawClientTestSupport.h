// A client of the end-to-end tests that writes requests byte for byte
// (what curl will not send: oversized heads, NUL and CR inside fields) to a
// loop-back port and reads the whole answer, telling an orderly close from
// a reset.
#ifndef RAW_CLIENT_TEST_SUPPORT_H
#define RAW_CLIENT_TEST_SUPPORT_H

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace rawclient {

struct Exchange {
    bool connected = false;
    std::string received;  // every byte until the server's end was gone
    bool reset = false;    // the connection ended with a reset
    bool ended = false;    // the connection ended (orderly or reset) in time
    // The status line, without its CR LF; empty when none arrived.
    std::string statusLine() const { return received.substr(0, received.find("\r\n")); }
};

// A connection to 127.0.0.1:port; -1 when none could be made. A receive
// buffer given (bytes) is set before connecting, so that the server's side
// holds what the client has not read yet.
inline int connectTo(int port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends what it can of bytes; a server that stops reading is no failure.
inline void sendAll(int fd, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

// Reads until the server's end is gone, for at most seconds in all.
inline void receiveToEnd(int fd, Exchange& e, int seconds)
{
    char buffer[65536];
    for (int waited = 0; waited < seconds * 10;) {
        pollfd p = {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready == 0) {
            ++waited;
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            e.received.append(buffer, static_cast<size_t>(n));
            continue;
        }
        e.ended = true;
        e.reset = n < 0 && errno == ECONNRESET;
        return;
    }
}

// Sends request on a fresh connection and reads the whole answer.
inline Exchange exchange(int port, const std::string& request, int seconds = 30)
{
    Exchange e;
    const int fd = connectTo(port);
    if (fd < 0)
        return e;
    e.connected = true;
    sendAll(fd, request);
    receiveToEnd(fd, e, seconds);
    ::close(fd);
    return e;
}

}  // namespace rawclient

#endif
