// A connected loop-back TCP pair for the HTTP stream tests: the server end
// is a WXNSocket accepted through the registry, the client end a plain
// descriptor the test reads and writes with bounded waits.
#ifndef WXN_HTTP_SOCKET_PAIR_H
#define WXN_HTTP_SOCKET_PAIR_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "WXNSockAddr.h"
#include "WXNSocket.h"

namespace wxnhttptest {

class SocketPair {
public:
    SocketPair() : server(nullptr), client(-1)
    {
        // A peer that resets its end must fail a send, not end the test.
        signal(SIGPIPE, SIG_IGN);
        WXNSmrPtr<WXNSockAddr> address(new WXNSockAddr("127.0.0.1", 0, 0, 1, 0, true));
        WXNSocket listener(address, -1, 1);
        listener.bind();
        listener.listen(4);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(listener.getSockPort()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
            server = listener.ptr_accept(5000);
        listener.closesocket();
    }
    ~SocketPair()
    {
        if (_reader.joinable())
            _reader.join();
        closeClient();
        if (server != nullptr) {
            server->closesocket();
            delete server;
        }
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    // Hands the server end to an owner (a stream that deletes it).
    WXNSocket* release()
    {
        WXNSocket* s = server;
        server = nullptr;
        return s;
    }

    void send(const std::string& data) const
    {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(client, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // Reads until want bytes came, the peer closed, or nothing came for
    // the quiet time.
    std::string receive(size_t want = static_cast<size_t>(-1), int quietMs = 2000) const
    {
        std::string data;
        char buffer[65536];
        while (data.size() < want) {
            pollfd p = {client, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            data.append(buffer, static_cast<size_t>(n));
        }
        return data;
    }

    // Reads on a thread of its own until the server end closes (or stays
    // quiet for 10 seconds), so that large writes never wait for the test.
    void startReading()
    {
        _reader = std::thread([this] { _received = receive(static_cast<size_t>(-1), 10000); });
    }
    // What the reader got; waits for it to finish.
    const std::string& received()
    {
        if (_reader.joinable())
            _reader.join();
        return _received;
    }

    // Closes the client end; with reset, the server's sends then fail.
    void closeClient(bool reset = false)
    {
        if (client < 0)
            return;
        if (reset) {
            linger l = {1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        }
        ::close(client);
        client = -1;
    }

    WXNSocket* server;
    int client;

private:
    std::thread _reader;
    std::string _received;
};

}  // namespace wxnhttptest

#endif
