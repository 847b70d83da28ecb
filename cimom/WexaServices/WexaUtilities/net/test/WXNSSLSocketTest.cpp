// The TLS socket over the TLS adapter plug-in, on loop-back ports: a server
// and a client socket handshake and carry data both ways; a client refuses a
// server whose certificate it does not trust or whose name does not match;
// a server without its certificate is not made; a listener's accepted
// connections each get their own TLS connection.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "TlsTestCertificates.h"
#include "UtilityException.h"
#include "WXNNetException.h"
#include "WXNSSLSocket.h"
#include "WexaBaseException.h"
#include "socket_test_support.h"

using sockettest::address;
using tlstest::Certificates;

namespace {

std::string s(const WXNString& text)
{
    return std::string(text.isNull() ? "" : text.data(), text.length());
}

// A listening TLS socket whose one accepted connection handshakes and
// echoes one message on a thread of its own.
class EchoServer {
public:
    EchoServer() : listener(address("127.0.0.1", 0), -1, false, true)
    {
        listener.bind();
        listener.listen(4);
        port = listener.getSockPort();
        thread = std::thread([this] { serve(); });
    }
    ~EchoServer()
    {
        thread.join();
        listener.closesocket();
    }
    void serve()
    {
        try {
            if (listener.wait(10000) != 0)
                return;
            std::unique_ptr<WXNSSLSocket> connection(listener.ptr_acceptssl(10000));
            connection->sslAccept();
            handshaken = true;
            char buffer[64];
            const int n = connection->get(buffer, sizeof(buffer));
            if (n > 0)
                connection->put(buffer, static_cast<size_t>(n));
            connection->closesocket();
        } catch (const WexaBaseException& e) {
            failure = s(e.getMessage());
        }
    }

    WXNSSLSocket listener;
    int port = 0;
    std::thread thread;
    bool handshaken = false;
    std::string failure;
};

}  // namespace

TEST(WXNSSLSocket, HandshakeAndDataBothWays)
{
    sockettest::logs();
    Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    EchoServer server;
    {
        WXNSSLSocket client(address("127.0.0.1", server.port), 10000, SSL_VER_VERIFY_PEER, true,
                            false);
        EXPECT_TRUE(client.isSecure());
        client.connect();
        EXPECT_EQ(5, client.put("hello", 5));
        char buffer[16] = {};
        EXPECT_EQ(5, client.get(buffer, sizeof(buffer)));
        EXPECT_EQ("hello", std::string(buffer, 5));
        const WXNSecureBuffer peer = client.getPeerCertificate(CERT_FORMAT_PEM);
        EXPECT_EQ(0, std::string(reinterpret_cast<const char*>(peer.buffer()), peer.size())
                         .find("-----BEGIN CERTIFICATE-----"));
        // The peer closed: reads give 0.
        EXPECT_EQ(0, client.get(buffer, sizeof(buffer)));
        client.closesocket();
    }
    server.thread.join();
    server.thread = std::thread([] {});
    EXPECT_TRUE(server.handshaken) << server.failure;
}

TEST(WXNSSLSocket, ClientRefusesAnUntrustedServer)
{
    sockettest::logs();
    Certificates certs;
    ASSERT_TRUE(certs.ok);
    // The server shows "b"; the client trusts only "a".
    certs.use("b", "a");
    EchoServer server;
    WXNSSLSocket client(address("127.0.0.1", server.port), 10000, SSL_VER_VERIFY_PEER, true,
                        false);
    EXPECT_THROW(client.connect(), WXNNetException);
    client.closesocket();
    server.thread.join();
    server.thread = std::thread([] {});
    EXPECT_FALSE(server.handshaken);
}

TEST(WXNSSLSocket, ClientRefusesAServerOfAnotherName)
{
    sockettest::logs();
    Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    {
        EchoServer server;
        WXNSSLSocket client(address("127.0.0.1", server.port), 10000, SSL_VER_VERIFY_PEER, true,
                            false);
        client.setExpectedHostName("cimhost.example");
        EXPECT_THROW(client.connect(), WXNNetException);
        client.closesocket();
    }
    {
        // The name the certificate carries passes.
        EchoServer server;
        WXNSSLSocket client(address("127.0.0.1", server.port), 10000, SSL_VER_VERIFY_PEER, true,
                            false);
        client.setExpectedHostName("localhost");
        client.connect();
        EXPECT_EQ(2, client.put("ok", 2));
        char buffer[4];
        EXPECT_EQ(2, client.get(buffer, sizeof(buffer)));
        client.closesocket();
    }
}

TEST(WXNSSLSocket, AServerWithoutItsCertificateIsNotMade)
{
    sockettest::logs();
    Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("missing", "a");
    WXNSSLSocket listener(address("127.0.0.1", 0), -1, false, true);
    listener.bind();
    listener.listen(4);
    const int client = sockettest::rawConnect(listener.getSockPort());
    ASSERT_EQ(0, listener.wait(5000));
    EXPECT_THROW(listener.ptr_acceptssl(5000), UtilityException);
    // The accepted descriptor was closed: the peer sees the end.
    char byte;
    EXPECT_EQ(0, ::recv(client, &byte, 1, 0));
    ::close(client);
    listener.closesocket();

    // A client that sends no certificate does not need one.
    WXNSSLSocket noCert(address("127.0.0.1", 1), 1000, SSL_VER_VERIFY_PEER, true, false);
    EXPECT_TRUE(noCert.getCertificate(CERT_FORMAT_PEM).isEmpty());
    noCert.closesocket();

    // A plain socket wrapped without TLS has no connection object.
    WXNSocket plain(address("127.0.0.1", 0), -1, 1);
    WXNSSLSocket wrapped(plain, -1);
    try {
        wrapped.getCertificate(CERT_FORMAT_PEM);
        ADD_FAILURE();
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("SSL object is NULL.", s(e.getMessage()));
        EXPECT_EQ(-1, e.getCode());
    }
    plain.closesocket();
}
