// The socket registry: creation, accept and close through it, the
// interface map, and the shutdown that closes every descriptor and refuses
// new ones (the last case: the registry stays shut for the process).
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "WXNIPHelper.h"
#include "WXNNetException.h"
#include "WXNSocket.h"
#include "WXNSocketsHelper.h"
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

TEST(WXNSocketsHelper, ShutdownClosesEverythingAndRefusesNewSockets)
{
    sockettest::logs();
    WXNSocket listener(address("127.0.0.1", 0), -1, 1);
    listener.bind();
    listener.listen(4);
    int rawClient = rawConnect(listener.getSockPort());
    struct pollfd p = {listener.getSocket(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 5000));
    std::unique_ptr<WXNSocket> accepted(listener.ptr_accept(5000));
    WXNSocket idle(address("127.0.0.1", 0), -1, 1);

    int rawPort = 0;
    int rawListening = rawListener(rawPort);
    int waiting = rawConnect(rawPort);

    WXNSocket::setShuttingDown();
    WXNSocket::deInitializeWXNSockets(true);
    EXPECT_FALSE(isOpen(listener.getSocket()));
    EXPECT_FALSE(isOpen(accepted->getSocket()));
    EXPECT_FALSE(isOpen(idle.getSocket()));

    // The hard shutdown reset the connection.
    char c;
    ssize_t n = ::recv(rawClient, &c, 1, 0);
    EXPECT_EQ(-1, n);
    EXPECT_EQ(ECONNRESET, errno);

    // Closing what is already closed stays silent.
    accepted->closesocket();
    idle.closesocket();
    listener.closesocket();

    EXPECT_EQ("The network has been deinitialized.",
              messageOf([] { WXNSocket s(address("127.0.0.1", 0), -1, 1); }));
    EXPECT_EQ("The network has been deinitialized.",
              messageOf([] { WXNSocketsHelper::getInstance()->getWXNUDPSocket(AF_INET); }));
    EXPECT_EQ("The network has been deinitialized.",
              messageOf([] { WXNSocketsHelper::getInstance()->closeWXNSocket(0); }));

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
