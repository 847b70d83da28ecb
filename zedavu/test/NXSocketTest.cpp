// Checked sockets and the dual-family datagram pair over loopback, and
// waits on descriptors above 1023.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "NX_Errors.h"
#include "NX_Socket.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::str;

// The system refuses send-buffer sizes above refuseAbove on refuseFd, as a
// kernel with a low limit would; everything else goes to the real call.
static std::atomic<int> refuseFd{-1};
static std::atomic<int> refuseAbove{0};
static std::atomic<int> bufferTries{0};

extern "C" int setsockopt(int fd, int level, int opt, void const* value, socklen_t len)
{
    using Real = int (*)(int, int, int, void const*, socklen_t);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setsockopt"));
    if (fd == refuseFd && level == SOL_SOCKET && opt == SO_SNDBUF) {
        ++bufferTries;
        int v = 0;
        std::memcpy(&v, value, sizeof v);
        if (v > refuseAbove) {
            errno = ENOBUFS;
            return -1;
        }
    }
    return real(fd, level, opt, value, len);
}

namespace {

template <class F>
std::vector<dv_err_t> chainOf(F f, std::vector<std::string>* args = nullptr)
{
    try {
        f();
    } catch (CI_Exception const& e) {
        if (args != nullptr)
            for (int i = 1; i <= 3; ++i)
                args->push_back(e.isArgSet(i) ? str(e.getArg(i)) : "");
        return codes(e);
    }
    return {};
}

unsigned short freeUdpPort()
{
    NX_Socket s(AF_INET6, SOCK_DGRAM, 0);
    s.bind(NX_SockAddr(CI_String("::"), 0));
    return s.getSockName().getPort();
}

int descriptorOf(NX_Socket& s)
{
    // The local port identifies the socket among this process's descriptors.
    unsigned short port = s.getSockName().getPort();
    for (int fd = 0; fd < 4096; ++fd) {
        struct sockaddr_storage ss;
        socklen_t len = sizeof ss;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0 && ss.ss_family == AF_INET &&
            ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port) == port)
            return fd;
    }
    return -1;
}

// The TTL the receiving socket saw on its next datagram, or -1.
int receivedTtl(int fd)
{
    char data[64];
    char control[256];
    struct iovec iov = {data, sizeof data};
    struct msghdr m = {};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    if (recvmsg(fd, &m, 0) < 0)
        return -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
            int t;
            std::memcpy(&t, CMSG_DATA(c), sizeof t);
            return t;
        }
    return -1;
}

}  // namespace

TEST(NXSocket, CreationAndWaits)
{
    int before = flowtest::countFds();
    std::vector<std::string> args;
    EXPECT_EQ(chainOf([] { NX_Socket s(1, SOCK_DGRAM, 0); }, &args),
              (std::vector<dv_err_t>{NX_SOCK, NX_BAD_ADDRESS_FAMILY}));
    EXPECT_EQ(args, (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_EQ(flowtest::countFds(), before);

    NX_Socket s(AF_INET, SOCK_DGRAM, 0);
    s.bind(NX_SockAddr(CI_String("127.0.0.1"), 0));
    NX_SockAddr me = s.getSockName();
    auto t0 = std::chrono::steady_clock::now();
    si_timespec_t fifth = {0, 200000000};
    EXPECT_EQ(s.select(0, fifth), 0);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.18);
    EXPECT_EQ(s.select(NX_Socket::READ, fifth), 0);
    EXPECT_EQ(s.select(NX_Socket::WRITE, 1u), NX_Socket::WRITE);
    EXPECT_EQ(s.sendTo("dgram", 5, 0, me), 5u);
    EXPECT_EQ(s.select(NX_Socket::READ | NX_Socket::WRITE, 1u), NX_Socket::READ | NX_Socket::WRITE);
    char buf[16];
    NX_SockAddr from;
    ASSERT_EQ(s.recvFrom(buf, sizeof buf, 0, from), 5u);
    EXPECT_EQ(std::string(buf, 5), "dgram");
    EXPECT_TRUE(from == me);

    NX_Socket* d = s.dup();
    EXPECT_TRUE(d->getSockName() == me);
    delete d;
    args.clear();
    EXPECT_EQ(chainOf([&] { s.bind(NX_SockAddr(CI_String("127.0.0.1"), 9)); }, &args).front(), NX_BIND);
    EXPECT_EQ(args[0], "127.0.0.1:9");
    int v = 0, len = sizeof v;
    EXPECT_EQ(chainOf([&] { s.getSockOpt(SOL_SOCKET, 9999, reinterpret_cast<char*>(&v), &len); }).front(),
              NX_GETSOCKOPT);
}

TEST(NXSocket, BufferSizesBackOff)
{
    NX_Socket s(AF_INET, SOCK_DGRAM, 0);
    refuseFd = descriptorOf(s);
    ASSERT_GE(refuseFd, 0);
    refuseAbove = 989;
    bufferTries = 0;
    EXPECT_EQ(s.setBufSize(SO_SNDBUF, 1000, 2000), 0u);
    EXPECT_EQ(bufferTries, 0);
    EXPECT_EQ(s.setBufSize(SO_SNDBUF, 1000, 500), 989u);
    EXPECT_EQ(bufferTries, 2);
    refuseAbove = 100;
    bufferTries = 0;
    EXPECT_EQ(s.setBufSize(SO_SNDBUF, 1000, 900), 0u);  // 1000, 989, 978, ... 903: all refused
    EXPECT_GT(bufferTries, 5);
    refuseFd = -1;
    std::vector<std::string> args;
    EXPECT_EQ(chainOf([&] { s.setBufSize(9, 1000, 10); }, &args), (std::vector<dv_err_t>{NX_BADOPT}));
    EXPECT_EQ(args[0], "9");
    EXPECT_GT(s.setBufSize(SO_RCVBUF, 65536, 1024), 0u);
}

TEST(NXSocket, DualPairServesBothFamilies)
{
    if (!flowtest::haveIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    NX_DualSocket pair(SOCK_DGRAM, 0, 0);
    ASSERT_NE(pair.getV4(), nullptr);
    ASSERT_NE(pair.getV6(), nullptr);
    EXPECT_EQ(pair.getSocket(AF_INET), pair.getV4());
    EXPECT_EQ(pair.getSocket(AF_INET6), pair.getV6());
    EXPECT_EQ(chainOf([&] { pair.getSocket(5); }), (std::vector<dv_err_t>{NX_BAD_ADDRESS_FAMILY}));
    int only = -1, len = sizeof only;
    pair.getV6()->getSockOpt(IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<char*>(&only), &len);
    EXPECT_EQ(only, 1);
    unsigned short port = freeUdpPort();
    pair.bindPort(port);
    NX_SockAddr to4(CI_String("127.0.0.1"), port);
    NX_SockAddr to6(CI_String("::1"), port);
    NX_DualSocket sender(SOCK_DGRAM, 0, 0);
    char buf[16];
    NX_SockAddr from;

    sender.sendTo("four", 4, 0, to4, 255);
    sender.sendTo("six", 3, 0, to6, 255);
    ASSERT_EQ(pair.selectRead(2u), 1);
    ASSERT_EQ(pair.recvFrom(buf, sizeof buf, 0, from), 4u);  // IPv4 first
    EXPECT_EQ(from.getAddressFamily(), AF_INET);
    EXPECT_EQ(chainOf([&] { pair.recvFrom(buf, sizeof buf, 0, from); }), (std::vector<dv_err_t>{NX_DUALSEL}));
    sender.sendTo("four", 4, 0, to4, 255);
    ASSERT_EQ(pair.selectRead(2u), 1);
    ASSERT_EQ(pair.recvFrom(buf, sizeof buf, 0, from), 3u);  // then the other family
    EXPECT_EQ(std::string(buf, 3), "six");
    ASSERT_EQ(pair.selectRead(2u), 1);
    ASSERT_EQ(pair.recvFrom(buf, sizeof buf, 0, from), 4u);
    si_timespec_t short_ = {0, 100000000};
    EXPECT_EQ(pair.selectRead(short_), 0);

    NX_DualSocket copy(pair);
    EXPECT_TRUE(copy.getV4()->getSockName() == pair.getV4()->getSockName());
}

TEST(NXSocket, DualPairTtlAndMissingFamily)
{
    NX_DualSocket recvPair(SOCK_DGRAM, 0, 0);
    unsigned short port = freeUdpPort();
    recvPair.bindPort(port);
    int one = 1;
    recvPair.getV4()->setSockOpt(IPPROTO_IP, IP_RECVTTL, reinterpret_cast<char const*>(&one), sizeof one);
    int rfd = descriptorOf(*recvPair.getV4());
    NX_SockAddr to4(CI_String("127.0.0.1"), port);

    NX_DualSocket pair(SOCK_DGRAM, 0, -1);  // no IPv6 side
    EXPECT_EQ(pair.getV6(), nullptr);
    NX_Socket* v4 = pair.getV4();
    v4->setTTL(7);
    EXPECT_EQ(v4->getTTL(), 7);
    pair.sendTo("a", 1, 0, to4, 255);
    EXPECT_EQ(receivedTtl(rfd), 7);
    pair.sendTo("b", 1, 0, to4, 1);
    EXPECT_EQ(receivedTtl(rfd), 1);
    EXPECT_EQ(v4->getTTL(), 7);
    std::vector<char> huge(70000, 'x');  // larger than any datagram
    EXPECT_EQ(chainOf([&] { pair.sendTo(huge.data(), huge.size(), 0, to4, 3); }).front(), NX_SENDTO);
    EXPECT_EQ(v4->getTTL(), 7);

    std::vector<std::string> args;
    EXPECT_EQ(chainOf([&] { pair.sendTo("c", 1, 0, NX_SockAddr(CI_String("::1"), port), 255); }, &args),
              (std::vector<dv_err_t>{NX_WRONG_ADDRESS_FAMILY}));
    EXPECT_EQ(args, (std::vector<std::string>{"AF_INET6", "AF_INET", ""}));
}

TEST(NXSocket, RawPairWithIcmpv6KeepsBothFamilies)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "raw sockets need root";
    NX_DualSocket raw(SOCK_RAW, IPPROTO_ICMP, 58);
    ASSERT_NE(raw.getV6(), nullptr);
    int only = -1, len = sizeof only;
    raw.getV6()->getSockOpt(IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<char*>(&only), &len);
    EXPECT_EQ(only, 0);
}

TEST(NXSocket, DescriptorsAbove1023)
{
    struct rlimit rl;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    if (rl.rlim_cur < 1300) {
        rl.rlim_cur = rl.rlim_max < 1300 ? rl.rlim_max : 1300;
        setrlimit(RLIMIT_NOFILE, &rl);
        if (rl.rlim_cur < 1300)
            GTEST_SKIP() << "cannot open 1,100 descriptors here";
    }
    std::vector<int> filler;
    for (int i = 0; i < 1100; ++i)
        filler.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GT(filler.back(), 1023);

    NX_Socket s(AF_INET, SOCK_DGRAM, 0);
    s.bind(NX_SockAddr(CI_String("127.0.0.1"), 0));
    EXPECT_GT(descriptorOf(s), 1023);
    si_timespec_t tenth = {0, 100000000};
    EXPECT_EQ(s.select(NX_Socket::READ, tenth), 0);
    s.sendTo("hi", 2, 0, s.getSockName());
    EXPECT_EQ(s.select(NX_Socket::READ, 1u), NX_Socket::READ);

    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    {
        flowtest::Pair pair;
        flowtest::connectPair(acceptor, "127.0.0.1", pair);
        EXPECT_FALSE(pair.end[1].head->readableNow(CI_RelTime(0.1)));
        pair.end[0].head->write("high", 4);
        char buf[8];
        ASSERT_EQ(pair.end[1].head->read(buf, sizeof buf), 4u);
        EXPECT_EQ(std::string(buf, 4), "high");
    }
    acceptor.reset();
    for (int fd : filler)
        close(fd);
}
