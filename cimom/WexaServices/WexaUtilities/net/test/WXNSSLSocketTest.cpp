// The TLS socket without a TLS adapter: a listener listens and accepts as a
// plain socket, but no connection ever carries data in the clear; every TLS
// step fails with a text that names the missing adapter.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "WXNNetException.h"
#include "WXNSSLSocket.h"
#include "socket_test_support.h"

using sockettest::address;

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

template <class F>
std::string netFailure(F f)
{
    try {
        f();
    } catch (const WXNNetException& e) {
        return s(e.GetMessageText());
    }
    return "<no exception>";
}

int rawConnect(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::connect(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof(a));
    return fd;
}

bool readable(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

}  // namespace

TEST(WXNSSLSocket, ServerSideFailsClearlyWithoutTheAdapter)
{
    sockettest::logs();
    WXNSSLSocket listener(address("127.0.0.1", 0), -1, false, true);
    EXPECT_TRUE(listener.isSecure());
    listener.bind();
    listener.listen(4);
    const int port = listener.getSockPort();

    int client = rawConnect(port);
    ASSERT_TRUE(readable(listener.getSocket(), 5000));
    std::unique_ptr<WXNSSLSocket> accepted(listener.ptr_acceptssl(5000));
    ASSERT_NE(nullptr, accepted);
    EXPECT_TRUE(accepted->isSecure());
    const std::string handshake = netFailure([&] { accepted->sslAccept(); });
    EXPECT_EQ(0u, handshake.find("sslAccept(): Torvane SSL object is NULL."));
    EXPECT_NE(std::string::npos, handshake.find("TLS adapter is not loaded"));
    char buf[4];
    EXPECT_NE(std::string::npos,
              netFailure([&] { accepted->put("clear", 5); }).find("TLS adapter is not loaded"));
    EXPECT_NE(std::string::npos,
              netFailure([&] { accepted->get(buf, sizeof(buf)); }).find("TLS adapter"));
    // Nothing went out in the clear.
    EXPECT_FALSE(readable(client, 100));
    try {
        accepted->getPeerCertificate(CERT_FORMAT_PEM);
        ADD_FAILURE();
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(-1, e.getCode());
        EXPECT_EQ("SSL object is NULL.", s(e.getMessage()));
    }
    accepted->closesocket();
    // The connection is closed for the peer.
    ASSERT_TRUE(readable(client, 5000));
    EXPECT_EQ(0, ::recv(client, buf, sizeof(buf), 0));
    ::close(client);

    // By value as well.
    client = rawConnect(port);
    ASSERT_TRUE(readable(listener.getSocket(), 5000));
    WXNSSLSocket byValue = listener.acceptssl(5000);
    EXPECT_THROW(byValue.sslAccept(), WXNNetException);
    byValue.closesocket();
    ::close(client);
    listener.closesocket();
}

TEST(WXNSSLSocket, ClientConnectFailsBeforeAnyConnection)
{
    sockettest::logs();
    WXNSocket listener(address("127.0.0.1", 0), -1, 1);
    listener.bind();
    listener.listen(4);
    const WXNSmrPtr<WXNSockAddr> server = address("127.0.0.1", listener.getSockPort());

    for (bool sendCert : {false, true}) {
        std::unique_ptr<WXNSocket> sock(
            new WXNSSLSocket(server, 5000, SSL_VER_VERIFY_PEER, true, sendCert));
        EXPECT_TRUE(sock->isSecure());
        const std::string failure = netFailure([&] { sock->connect(); });
        EXPECT_EQ(0u, failure.find("connect(): Torvane SSL object is NULL."));
        EXPECT_THROW(sock->put("x", 1), WXNNetException);
        EXPECT_THROW(sock->getCertificate(CERT_FORMAT_BINARY), WexaBaseException);
        sock->closesocket();
    }
    WXNSSLSocket fourArgs(server, 5000, SSL_VER_VERIFY_NONE, true);
    EXPECT_THROW(fourArgs.connect(), WXNNetException);
    fourArgs.closesocket();
    // No client reached the listener.
    EXPECT_FALSE(readable(listener.getSocket(), 100));
    listener.closesocket();
}
