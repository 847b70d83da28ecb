// Socket wrappers over loop-back only: close-on-exec descriptors, transfers,
// readiness waits, duplicates and the connected pair, including a stranger
// that races the pair's own connector to the listener.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QumoFreshProcess.h"
#include "dv_si_error.h"
#include "dv_si_net.h"
#include "dv_si_sanitizer.h"

namespace {

// When armed, the next connect of the process is preceded by a connect of a
// stranger to the same address (the test's stand-in for another local
// process racing the pair's connector).
std::atomic<bool> strangerArmed{false};
std::atomic<int> strangerFd{-1};

}  // namespace

extern "C" int connect(int fd, const struct sockaddr *addr, socklen_t len)
{
    if (strangerArmed.exchange(false)) {
        int stranger = static_cast<int>(syscall(SYS_socket, AF_INET, SOCK_STREAM, 0));
        if (stranger >= 0 && syscall(SYS_connect, stranger, addr, len) == 0)
            strangerFd = stranger;
    }
    return static_cast<int>(syscall(SYS_connect, fd, addr, len));
}

namespace {

struct sockaddr_in loopback(unsigned port)
{
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(static_cast<uint16_t>(port));
    return sin;
}

struct sockaddr *sa(struct sockaddr_in &sin)
{
    return reinterpret_cast<struct sockaddr *>(&sin);
}

bool closeOnExec(int fd)
{
    int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) >= 0;
}

// A listening TCP socket on 127.0.0.1 at a free port.
struct Listener {
    si_sock_t fd = -1;
    unsigned port = 0;

    Listener()
    {
        struct sockaddr_in sin = loopback(0);
        if (dv_si_socket(&fd, AF_INET, SOCK_STREAM, 0) != 0 ||
            dv_si_bind(fd, sa(sin), sizeof sin) != 0 || dv_si_listen(fd, 8) != 0)
            return;
        int len = sizeof sin;
        if (dv_si_getsockname(fd, sa(sin), &len) == 0)
            port = ntohs(sin.sin_port);
    }
    ~Listener()
    {
        if (fd != -1)
            dv_si_closesocket(fd);
    }
};

// A connected pair made with the wrappers: client and accepted server side.
struct Connection {
    si_sock_t client = -1;
    si_sock_t server = -1;
    dv_err_t err = -1;

    explicit Connection(Listener &listener)
    {
        struct sockaddr_in to = loopback(listener.port);
        err = dv_si_socket(&client, AF_INET, SOCK_STREAM, 0);
        if (err == 0)
            err = dv_si_connect(client, sa(to), sizeof to);
        if (err == 0) {
            struct sockaddr_in peer;
            int len = sizeof peer;
            err = dv_si_accept(&server, listener.fd, sa(peer), &len);
        }
    }
    ~Connection()
    {
        if (client != -1)
            dv_si_closesocket(client);
        if (server != -1)
            dv_si_closesocket(server);
    }
};

// True when the two sockets are the two ends of one connection.
bool connectedTo(si_sock_t a, si_sock_t b)
{
    struct sockaddr_in peer;
    struct sockaddr_in self;
    int plen = sizeof peer;
    int slen = sizeof self;
    if (dv_si_getpeername(a, sa(peer), &plen) != 0 || dv_si_getsockname(b, sa(self), &slen) != 0)
        return false;
    return plen == slen && memcmp(&peer, &self, sizeof peer) == 0;
}

std::string exchange(si_sock_t from, si_sock_t to, const std::string &text)
{
    size_t sent = 0;
    if (dv_si_send(&sent, from, text.data(), static_cast<int>(text.size()), 0) != 0 ||
        sent != text.size())
        return "send failed";
    std::string got;
    while (got.size() < text.size()) {
        char buf[256];
        size_t rcvd = 0;
        if (dv_si_recv(&rcvd, to, buf, sizeof buf, 0) != 0 || rcvd == 0)
            return "recv failed";
        got.append(buf, rcvd);
    }
    return got;
}

TEST(Socket, CreatedAndAcceptedDescriptorsAreCloseOnExec)
{
    Listener listener;
    ASSERT_NE(0u, listener.port);
    EXPECT_TRUE(closeOnExec(listener.fd));
    Connection conn(listener);
    ASSERT_EQ(0, conn.err);
    EXPECT_TRUE(closeOnExec(conn.client));
    EXPECT_TRUE(closeOnExec(conn.server));
    EXPECT_TRUE(connectedTo(conn.client, conn.server));
}

TEST(Socket, TransfersAndPeerClose)
{
    Listener listener;
    Connection conn(listener);
    ASSERT_EQ(0, conn.err);
    EXPECT_EQ("hello", exchange(conn.client, conn.server, "hello"));
    EXPECT_EQ("world!", exchange(conn.server, conn.client, "world!"));

    // Null counts are allowed.
    EXPECT_EQ(0, dv_si_send(nullptr, conn.client, "x", 1, 0));
    char c;
    EXPECT_EQ(0, dv_si_recv(nullptr, conn.server, &c, 1, 0));
    EXPECT_EQ('x', c);

    ASSERT_EQ(0, dv_si_shutdown(conn.client, SHUT_WR));
    size_t rcvd = 99;
    char buf[8];
    EXPECT_EQ(0, dv_si_recv(&rcvd, conn.server, buf, sizeof buf, 0));
    EXPECT_EQ(0u, rcvd) << "the peer has closed";
}

TEST(Socket, FailedTransfersReportErrnoAndZeroCounts)
{
    size_t count = 99;
    char buf[4] = {0};
    EXPECT_EQ(EBADF, dv_si_send(&count, -1, buf, sizeof buf, 0));
    EXPECT_EQ(0u, count);
    count = 99;
    EXPECT_EQ(EBADF, dv_si_recv(&count, -1, buf, sizeof buf, 0));
    EXPECT_EQ(0u, count);
    count = 99;
    EXPECT_EQ(EINVAL, dv_si_send(&count, -1, buf, -1, 0)) << "negative length";
    EXPECT_EQ(0u, count);

    si_sock_t s = -1;
    ASSERT_EQ(0, dv_si_socket(&s, AF_INET, SOCK_STREAM, 0));
    count = 99;
    EXPECT_EQ(ENOTCONN, dv_si_recv(&count, s, buf, sizeof buf, MSG_DONTWAIT));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0, dv_si_closesocket(s));
    EXPECT_EQ(EBADF, dv_si_closesocket(s));
}

TEST(Socket, DatagramsCarryTheirSender)
{
    si_sock_t a = -1, b = -1;
    ASSERT_EQ(0, dv_si_socket(&a, AF_INET, SOCK_DGRAM, 0));
    ASSERT_EQ(0, dv_si_socket(&b, AF_INET, SOCK_DGRAM, 0));
    struct sockaddr_in any = loopback(0);
    ASSERT_EQ(0, dv_si_bind(a, sa(any), sizeof any));
    ASSERT_EQ(0, dv_si_bind(b, sa(any), sizeof any));
    struct sockaddr_in aAddr, bAddr;
    int len = sizeof aAddr;
    ASSERT_EQ(0, dv_si_getsockname(a, sa(aAddr), &len));
    EXPECT_EQ(static_cast<int>(sizeof aAddr), len);
    len = sizeof bAddr;
    ASSERT_EQ(0, dv_si_getsockname(b, sa(bAddr), &len));

    size_t sent = 0;
    ASSERT_EQ(0, dv_si_sendto(&sent, a, "ping", 4, 0, sa(bAddr), sizeof bAddr));
    EXPECT_EQ(4u, sent);
    char buf[16];
    size_t rcvd = 0;
    struct sockaddr_in from;
    int fromlen = sizeof from;
    ASSERT_EQ(0, dv_si_recvfrom(&rcvd, b, buf, sizeof buf, 0, sa(from), &fromlen));
    EXPECT_EQ(4u, rcvd);
    EXPECT_EQ(std::string("ping"), std::string(buf, rcvd));
    EXPECT_EQ(static_cast<int>(sizeof from), fromlen);
    EXPECT_EQ(0, memcmp(&from, &aAddr, sizeof from));
    dv_si_closesocket(a);
    dv_si_closesocket(b);
}

TEST(Socket, Ipv6Loopback)
{
    EXPECT_TRUE(ipv6_supported);
    si_sock_t l = -1;
    ASSERT_EQ(0, dv_si_socket(&l, AF_INET6, SOCK_STREAM, 0));
    struct sockaddr_in6 addr;
    memset(&addr, 0, sizeof addr);
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    ASSERT_EQ(0, dv_si_bind(l, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr));
    ASSERT_EQ(0, dv_si_listen(l, 1));
    int len = sizeof addr;
    ASSERT_EQ(0, dv_si_getsockname(l, reinterpret_cast<struct sockaddr *>(&addr), &len));
    si_sock_t c = -1, s = -1;
    ASSERT_EQ(0, dv_si_socket(&c, AF_INET6, SOCK_STREAM, 0));
    ASSERT_EQ(0, dv_si_connect(c, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr));
    struct sockaddr_in6 peer;
    len = sizeof peer;
    ASSERT_EQ(0, dv_si_accept(&s, l, reinterpret_cast<struct sockaddr *>(&peer), &len));
    EXPECT_EQ(AF_INET6, peer.sin6_family);
    EXPECT_EQ("v6", exchange(c, s, "v6"));
    dv_si_closesocket(s);
    dv_si_closesocket(c);
    dv_si_closesocket(l);
}

TEST(Socket, AcceptCopiesAsMuchAddressAsThereIsRoom)
{
    Listener listener;
    struct sockaddr_in to = loopback(listener.port);
    si_sock_t c = -1, s = -1;
    ASSERT_EQ(0, dv_si_socket(&c, AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(0, dv_si_connect(c, sa(to), sizeof to));
    unsigned char peer[4];
    memset(peer, 0xAB, sizeof peer);
    int len = 2;
    ASSERT_EQ(0, dv_si_accept(&s, listener.fd, reinterpret_cast<struct sockaddr *>(peer), &len));
    EXPECT_EQ(static_cast<int>(sizeof(struct sockaddr_in)), len) << "the real length";
    EXPECT_EQ(0xAB, peer[2]) << "nothing beyond the room given";
    dv_si_closesocket(s);
    dv_si_closesocket(c);
    s = 5;
    EXPECT_EQ(EBADF, dv_si_accept(&s, -1, nullptr, nullptr));
    EXPECT_EQ(-1, s);
}

TEST(Socket, SelectWaitsForReadiness)
{
    Listener listener;
    Connection conn(listener);
    ASSERT_EQ(0, conn.err);

    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(conn.server, &readable);
    si_timespec_t none = {0, 0};
    int n = 99;
    EXPECT_EQ(ETIME, dv_si_select(&n, conn.server + 1, &readable, nullptr, nullptr, &none));
    EXPECT_EQ(0, n);

    si_timespec_t brief = {0, 50 * 1000 * 1000};
    FD_ZERO(&readable);
    FD_SET(conn.server, &readable);
    EXPECT_EQ(ETIME, dv_si_select(nullptr, conn.server + 1, &readable, nullptr, nullptr, &brief));

    ASSERT_EQ(0, dv_si_send(nullptr, conn.client, "r", 1, 0));
    FD_ZERO(&readable);
    FD_SET(conn.server, &readable);
    EXPECT_EQ(0, dv_si_select(&n, conn.server + 1, &readable, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, n);
    EXPECT_TRUE(FD_ISSET(conn.server, &readable));

    fd_set bad;
    FD_ZERO(&bad);
    int closed = dup(conn.server);
    close(closed);
    FD_SET(closed, &bad);
    EXPECT_EQ(EBADF, dv_si_select(&n, closed + 1, &bad, nullptr, nullptr, &none));
    EXPECT_EQ(-1, n);
}

TEST(Socket, OptionsAndNamesReportTheSystemsLength)
{
    si_sock_t s = -1;
    ASSERT_EQ(0, dv_si_socket(&s, AF_INET, SOCK_STREAM, 0));
    int on = 1;
    ASSERT_EQ(0, dv_si_setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char *>(&on),
                                  sizeof on));
    int64_t value = -1;
    int len = sizeof value;
    ASSERT_EQ(0, dv_si_getsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char *>(&value),
                                  &len));
    EXPECT_EQ(static_cast<int>(sizeof(int)), len);
    EXPECT_NE(0, static_cast<int>(value & 0xFFFFFFFF));

    unsigned long nonblocking = 1;
    EXPECT_EQ(0, dv_si_ioctlsocket(s, FIONBIO, &nonblocking));
    EXPECT_NE(0, fcntl(s, F_GETFL) & O_NONBLOCK);

    struct sockaddr_in peer;
    len = sizeof peer;
    EXPECT_EQ(ENOTCONN, dv_si_getpeername(s, sa(peer), &len));
    EXPECT_EQ(EBADF, dv_si_setsockopt(-1, SOL_SOCKET, SO_REUSEADDR,
                                      reinterpret_cast<char *>(&on), sizeof on));
    len = sizeof value;
    EXPECT_EQ(EBADF, dv_si_getsockopt(-1, SOL_SOCKET, SO_TYPE, reinterpret_cast<char *>(&value),
                                      &len));
    EXPECT_EQ(0, dv_si_closesocket(s));
}

TEST(Socket, Duplicates)
{
    si_sock_t s = -1;
    ASSERT_EQ(0, dv_si_socket(&s, AF_INET, SOCK_STREAM, 0));
    si_sock_t d = -1;
    ASSERT_EQ(0, dv_si_dupsocket(s, &d));
    EXPECT_NE(s, d);
    si_sock_t inherited = -1;
    ASSERT_EQ(0, dv_si_inheritdup(s, &inherited));
    EXPECT_FALSE(closeOnExec(inherited)) << "children must inherit it";
    dv_si_closesocket(inherited);
    dv_si_closesocket(d);
    dv_si_closesocket(s);

    si_sock_t unchanged = 42;
    EXPECT_EQ(EBADF, dv_si_dupsocket(s, &unchanged));
    EXPECT_EQ(42, unchanged);
    si_sock_t failed = 42;
    EXPECT_EQ(EBADF, dv_si_inheritdup(s, &failed));
    EXPECT_EQ(-1, failed);
}

TEST(Socket, PrivsocketFamilies)
{
    si_sock_t s = -1;
    EXPECT_EQ(EAFNOSUPPORT, dv_si_privsocket(&s, AF_UNIX, SOCK_STREAM, 0, 5));
    ASSERT_NE(-1, s) << "the socket is left to the caller";
    EXPECT_EQ(0, close(s));

    // Port 0: created, not bound.
    s = -1;
    ASSERT_EQ(0, dv_si_privsocket(&s, AF_INET, SOCK_STREAM, 0, 0));
    struct sockaddr_in self;
    int len = sizeof self;
    ASSERT_EQ(0, dv_si_getsockname(s, sa(self), &len));
    EXPECT_EQ(0, self.sin_port);
    EXPECT_TRUE(closeOnExec(s));
    close(s);

    // A port: bound to the wildcard address.
    Listener probe;
    unsigned port = probe.port;
    dv_si_closesocket(probe.fd);
    probe.fd = -1;
    s = -1;
    dv_err_t err = dv_si_privsocket(&s, AF_INET, SOCK_DGRAM, 0, static_cast<int>(port));
    if (err == EADDRINUSE)
        GTEST_SKIP() << "port taken in between";
    ASSERT_EQ(0, err);
    len = sizeof self;
    ASSERT_EQ(0, dv_si_getsockname(s, sa(self), &len));
    EXPECT_EQ(port, ntohs(self.sin_port));
    EXPECT_EQ(htonl(INADDR_ANY), self.sin_addr.s_addr);
    close(s);
}

TEST(SocketPair, ConnectedBothWays)
{
    for (dv_bool_t noinherit : {1, 0}) {
        si_sock_t s1 = -1, s2 = -1;
        ASSERT_EQ(0, dv_si_socket_to_me(&s1, &s2, noinherit));
        EXPECT_TRUE(connectedTo(s1, s2)) << "noinherit " << noinherit;
        EXPECT_TRUE(connectedTo(s2, s1)) << "noinherit " << noinherit;
        EXPECT_EQ("abc", exchange(s1, s2, "abc"));
        EXPECT_EQ("defg", exchange(s2, s1, "defg"));
        EXPECT_TRUE(closeOnExec(s1));
        EXPECT_EQ(noinherit != 0, closeOnExec(s2)) << "noinherit " << noinherit;
        EXPECT_EQ(0, dv_si_closesocket(s1));
        EXPECT_EQ(0, dv_si_closesocket(s2));
    }
}

TEST(SocketPair, ConcurrentCallsEachGetTheirOwnPair)
{
    const int threads = 4;
    const int rounds = 5;
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&good, t] {
            for (int r = 0; r < rounds; ++r) {
                si_sock_t s1 = -1, s2 = -1;
                if (dv_si_socket_to_me(&s1, &s2, 1) != 0)
                    continue;
                std::string text = "t" + std::to_string(t) + "r" + std::to_string(r);
                if (connectedTo(s1, s2) && exchange(s2, s1, text) == text)
                    ++good;
                dv_si_closesocket(s1);
                dv_si_closesocket(s2);
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    EXPECT_EQ(threads * rounds, good.load());
}

TEST(SocketPair, StrangerOnTheListenerIsNotHandedOut)
{
    strangerFd = -1;
    strangerArmed = true;
    si_sock_t s1 = -1, s2 = -1;
    ASSERT_EQ(0, dv_si_socket_to_me(&s1, &s2, 1));
    strangerArmed = false;
    int stranger = strangerFd.exchange(-1);
    ASSERT_NE(-1, stranger) << "the stranger did not get in first";

    EXPECT_TRUE(connectedTo(s1, s2)) << "the pair is the connector's";
    EXPECT_FALSE(connectedTo(s1, stranger));
    EXPECT_EQ("mine", exchange(s2, s1, "mine"));

    // The stranger was accepted and closed at once.
    struct pollfd pfd = {stranger, POLLIN, 0};
    ASSERT_EQ(1, poll(&pfd, 1, 5000));
    char c;
    ssize_t n = recv(stranger, &c, 1, 0);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << "n=" << n;
    close(stranger);
    dv_si_closesocket(s1);
    dv_si_closesocket(s2);
}

TEST(SocketPair, ConnectorFailureEndsTheCallCleanly)
{
    // A process of its own, whose descriptor limit can be lowered.
    const qumo_test::FreshEnd end = qumo_test::runInFreshProcess([] {
        // Leave exactly one free descriptor: the listener gets it, the
        // connector's socket cannot be made.
        int lowest = dup(0);
        if (lowest < 0)
            return 10;
        close(lowest);
        struct rlimit lim = {static_cast<rlim_t>(lowest + 1), static_cast<rlim_t>(lowest + 1)};
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0)
            return 11;
        si_sock_t s1 = 7, s2 = 7;
        dv_err_t err = dv_si_socket_to_me(&s1, &s2, 1);
        if (err != EMFILE)
            return 12;
        if (s1 != -1 || s2 != -1)
            return 13;
        if (isOpen(lowest))
            return 14;  // the listener leaked
        return 0;
    });
    EXPECT_EQ(0, end.signal);
    EXPECT_EQ(0, end.exitCode);
}

}  // namespace
