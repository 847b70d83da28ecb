// One GET over a fresh loop-back connection, read up to the end of a chunked
// reply, for tests of long replies over plain and TLS connections.
#ifndef WXN_HTTP_CHUNKED_FETCH_H
#define WXN_HTTP_CHUNKED_FETCH_H

#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "WXNSSLSocket.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"

namespace wxnhttptest {

// Connects to 127.0.0.1:port (over TLS when secure, verifying the server),
// sends "GET path" and returns what arrived up to the end of the chunked
// body. The socket's receive time-out bounds every wait. A failure's text
// goes to error (empty when there was none).
inline std::string fetchChunked(int port, bool secure, const std::string& path,
                                std::string& error)
{
    WXNSmrPtr<WXNSockAddr> address(
        new WXNSockAddr("127.0.0.1", port, 0, SOCK_STREAM, 0, true));
    std::unique_ptr<WXNSocket> socket;
    if (secure)
        socket.reset(new WXNSSLSocket(address, 10000, SSL_VER_VERIFY_PEER, true, false));
    else
        socket.reset(new WXNSocket(address, 10000, 1));
    std::string wire;
    error.clear();
    try {
        socket->connect();
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        socket->put(request.data(), request.size());
        const std::string end = "\r\n0\r\n\r\n";
        std::vector<char> buffer(65536);
        while (wire.size() < end.size() ||
               wire.compare(wire.size() - end.size(), end.size(), end)) {
            const int got = socket->get(buffer.data(), buffer.size());
            if (got <= 0)
                break;
            wire.append(buffer.data(), static_cast<size_t>(got));
        }
    } catch (const WexaBaseException& e) {
        error = e.getMessage().data();
    }
    socket->closesocket();
    return wire;
}

}  // namespace wxnhttptest

#endif
