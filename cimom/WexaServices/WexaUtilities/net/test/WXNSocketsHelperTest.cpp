// The socket registry: creation, accept and close through it, the
// interface map, and the shutdown that ends every connection and refuses
// new ones (the last case: the registry stays shut for the process).
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "TlsTestCertificates.h"
#include "WXNIPHelper.h"
#include "WXNNetException.h"
#include "WXNSSLSocket.h"
#include "WXNSocket.h"
#include "WXNSocketsHelper.h"
#include "WexaBaseException.h"
#include "socket_test_support.h"

using sockettest::address;
using sockettest::rawConnect;

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

std::string messageOf(void (*f)())
{
    try {
        f();
    } catch (const WXNNetException& e) {
        return s(e.GetMessageText());
    }
    return "<no exception>";
}

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A plain listening socket on 127.0.0.1 outside the registry.
int rawListener(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof(a));
    ::listen(fd, 4);
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<struct sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

TEST(WXNSocketsHelper, RegistersAndClosesOnce)
{
    sockettest::logs();
    WXNSocketsHelper* registry = WXNSocketsHelper::getInstance();
    EXPECT_EQ(registry, WXNSocketsHelper::getInstance());
    SOCKET sock = registry->getWXNSocket(AF_INET);
    SOCKET udp = registry->getWXNUDPSocket(AF_INET);
    EXPECT_TRUE(isOpen(sock));
    EXPECT_EQ(0, registry->closeWXNSocket(sock));
    EXPECT_FALSE(isOpen(sock));
    EXPECT_EQ("Invalid Socket specified for removal.", messageOf([] {
                  // A descriptor number the registry never handed out.
                  WXNSocketsHelper::getInstance()->closeWXNSocket(123456);
              }));
    try {
        registry->closeWXNSocket(sock);
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ("Invalid Socket specified for removal.", s(e.GetMessageText()));
    }
    EXPECT_EQ(0, registry->closeWXNSocket(udp));
    // A family the platform refuses: its error text, code 0.
    try {
        registry->getWXNSocket(12345);
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(0, e.GetErrorCode());
        EXPECT_FALSE(s(e.GetMessageText()).empty());
    }

    // Accept through the registry fills the peer address.
    int port = 0;
    int listener = rawListener(port);
    int client = rawConnect(port);
    struct sockaddr_storage peer;
    int length = sizeof(peer);
    SOCKET accepted =
        registry->acceptWXNSocket(listener, reinterpret_cast<struct sockaddr*>(&peer), &length);
    EXPECT_EQ(AF_INET, peer.ss_family);
    EXPECT_EQ(static_cast<int>(sizeof(struct sockaddr_in)), length);
    EXPECT_EQ(0, registry->closeWXNSocket(accepted));
    ::close(client);
    ::close(listener);
}

TEST(WXNSocketsHelper, InterfaceKinds)
{
    sockettest::logs();
    si_netif_t* list = nullptr;
    int count = WXNIPHelper::getIFList(&list);
    ASSERT_GE(count, 0);
    bool hasV4Loopback = false;
    for (int i = 0; i < count; ++i) {
        if (list[i].addr != nullptr && strcmp(list[i].addr, "127.0.0.1") == 0 &&
            (list[i].type == nullptr || strcmp(list[i].type, "POINTTOPOINT") != 0))
            hasV4Loopback = true;
    }
    WXNIPHelper::freeIFList(list, count);
    if (count == 0) {
        EXPECT_EQ(nullptr, list);
    }

    WXNSocketsHelper* registry = WXNSocketsHelper::getInstance();
    registry->rebuildInterfaces();
    if (hasV4Loopback) {
        for (const char* text : {"127.0.0.1", "0:0:0:0:0:0:0:1", "0:0:0:0:0:FFFF:7F00:1"}) {
            SCOPED_TRACE(text);
            EXPECT_TRUE(registry->isLoopback(text));
            EXPECT_FALSE(registry->isPPP(text));
        }
    }
    // Texts that are not local, or spelled otherwise than the list has them.
    for (const char* text : {"192.0.2.200", "::ffff:127.0.0.1", "127.0.0.2", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(registry->isLoopback(text));
        EXPECT_FALSE(registry->isPPP(text));
    }
}

// How a read that another thread started ends: its byte count, or the
// failure's text.
struct Reading {
    std::thread thread;
    std::string outcome;

    explicit Reading(WXNSocket& connection)
        : thread([this, &connection] {
              char c;
              try {
                  outcome = "read " + std::to_string(connection.get(&c, 1));
              } catch (const WexaBaseException& e) {
                  outcome = "failed: " + s(e.getMessage());
              }
          })
    {
    }
    std::string end()
    {
        thread.join();
        return outcome;
    }
};

// The shutdown ends every connection while threads still use them (here a
// plain and a TLS read, each with a minute to wait), and leaves each
// descriptor open until its owner closes it, so that no number passes to
// another descriptor under a thread that still holds it.
TEST(WXNSocketsHelper, ShutdownEndsEveryConnectionAndRefusesNewSockets)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    WXNSocket listener(address("127.0.0.1", 0), -1, 1);
    listener.bind();
    listener.listen(4);
    int rawClient = rawConnect(listener.getSockPort());
    struct pollfd p = {listener.getSocket(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 5000));
    std::unique_ptr<WXNSocket> accepted(listener.ptr_accept(60000));
    WXNSocket idle(address("127.0.0.1", 0), -1, 1);

    WXNSSLSocket secureListener(address("127.0.0.1", 0), -1, false, true);
    secureListener.bind();
    secureListener.listen(4);
    WXNSSLSocket secureClient(address("127.0.0.1", secureListener.getSockPort()), 10000,
                              SSL_VER_VERIFY_PEER, true, false);
    std::unique_ptr<WXNSSLSocket> secure;
    std::thread handshake([&] {
        ASSERT_EQ(0, secureListener.wait(10000));
        secure.reset(secureListener.ptr_acceptssl(60000));
        secure->sslAccept();
    });
    secureClient.connect();
    handshake.join();
    ASSERT_TRUE(secure);

    int rawPort = 0;
    int rawListening = rawListener(rawPort);
    int waiting = rawConnect(rawPort);

    Reading plainRead(*accepted);
    Reading secureRead(*secure);
    WXNSocket::setShuttingDown();
    WXNSocket::deInitializeWXNSockets(true);
    EXPECT_EQ("read 0", plainRead.end());
    EXPECT_EQ("read 0", secureRead.end());
    const int descriptors[] = {listener.getSocket(), accepted->getSocket(), idle.getSocket(),
                               secureListener.getSocket(), secure->getSocket(),
                               secureClient.getSocket()};
    for (int fd : descriptors)
        EXPECT_TRUE(isOpen(fd)) << fd;
    // The client learns the end of the connection.
    char c;
    EXPECT_EQ(0, ::recv(rawClient, &c, 1, 0));
    // The listener accepts no more.
    EXPECT_THROW(listener.ptr_accept(1000), WXNNetException);

    // Each owner's close closes its descriptor, once.
    accepted->closesocket();
    idle.closesocket();
    listener.closesocket();
    secure->closesocket();
    secureListener.closesocket();
    secureClient.closesocket();
    for (int fd : descriptors)
        EXPECT_FALSE(isOpen(fd)) << fd;
    EXPECT_EQ("The network has been deinitialized.",
              messageOf([] { WXNSocketsHelper::getInstance()->closeWXNSocket(0); }));

    EXPECT_EQ("The network has been deinitialized.",
              messageOf([] { WXNSocket s(address("127.0.0.1", 0), -1, 1); }));
    EXPECT_EQ("The network has been deinitialized.",
              messageOf([] { WXNSocketsHelper::getInstance()->getWXNUDPSocket(AF_INET); }));

    // An accept that succeeds at the platform is closed again.
    struct sockaddr_storage peer;
    int length = sizeof(peer);
    try {
        WXNSocketsHelper::getInstance()->acceptWXNSocket(
            rawListening, reinterpret_cast<struct sockaddr*>(&peer), &length);
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ("The network has been deinitialized : ", s(e.GetMessageText()));
    }
    struct pollfd w = {waiting, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&w, 1, 5000));
    EXPECT_EQ(0, ::recv(waiting, &c, 1, 0));

    ::close(waiting);
    ::close(rawListening);
    ::close(rawClient);
}
