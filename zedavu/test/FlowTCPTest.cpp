// TCP flows in one process over loopback: opening, accepting, options,
// close requests, deadmans, write limits, descriptions and addresses.
#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_INAddress.h"
#include "CI_Time.h"
#include "NX_Errors.h"
#include "dv_si_error.h"
#include "dv_si_privopen.h"
#include "flow_test_support.h"
#include "net/CI_FlowTiming.h"

using flowtest::argOf;
using flowtest::codes;
using flowtest::lastWhile;
using flowtest::raised;
using flowtest::str;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The descriptor that the socket line of the flow's description shows.
int fdOf(CI_FlowTCP_U const* tcp)
{
    std::string info = str(tcp->info(CI_String()));
    size_t at = info.find("Open fd=");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 8);
}

int intOption(int fd, int level, int option)
{
    int v = -1;
    socklen_t len = sizeof v;
    if (getsockopt(fd, level, option, &v, &len) != 0)
        return -1;
    return v != 0 ? 1 : 0;
}

std::string deadmanText()
{
    return str(CI_Time::endOfTime().asString(0, nullptr));
}

std::string port(CI_FlowTCP_U const* tcp)
{
    return std::to_string(tcp->getLocalAddress().getPort());
}


class ScopedTiming {
public:
    explicit ScopedTiming(double checkTime) : _saved(CI_flowTiming_()) { CI_flowTiming_().checkTime = checkTime; }
    ~ScopedTiming() { CI_flowTiming_() = _saved; }

private:
    CI_FlowTiming_ _saved;
};

}  // namespace

TEST(FlowTCP, OpenAcceptExchangeAndDescribe)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    unsigned short p = acceptor.tcp->getLocalAddress().getPort();
    ASSERT_NE(p, 0);
    EXPECT_EQ(str(acceptor.tcp->info(CI_String("  "))),
              "127.0.0.1:0* KS N/A, KR N/A\n  Open fd=" + std::to_string(fdOf(acceptor.tcp)) +
                  ", 127.0.0.1:" + std::to_string(p) + " -> {Unconnected}, tmo " + deadmanText() + " N/S 1/0");
    EXPECT_EQ(acceptor.tcp->characteristics(), CI_Flow_U::IN_FLOW | CI_Flow_U::PHYSICAL | CI_Flow_U::ACCEPTOR);

    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    CI_FlowTCP_U* client = pair.end[0].tcp;
    CI_FlowTCP_U* server = pair.end[1].tcp;
    EXPECT_EQ(server->characteristics(), CI_Flow_U::IN_FLOW | CI_Flow_U::PHYSICAL);
    std::string cport = port(client);
    EXPECT_EQ(server->getRemoteAddress().asString().data(), "127.0.0.1:" + cport);
    EXPECT_EQ(client->getRemoteAddress().asString().data(), "127.0.0.1:" + std::to_string(p));
    server->storeNegotiation(2, 1, 0);
    EXPECT_EQ(str(server->info(CI_String())),
              "127.0.0.1:0 KS N/A, KR N/A\nOpen fd=" + std::to_string(fdOf(server)) + ", 127.0.0.1:" +
                  std::to_string(p) + " -> 127.0.0.1:" + cport + ", tmo " + deadmanText() + " N/S 1/2");

    pair.end[0].head->write("hello", 5);
    char buf[16];
    ASSERT_EQ(pair.end[1].head->read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    pair.end[1].head->write("back", 4);
    ASSERT_EQ(pair.end[0].head->read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "back");
    EXPECT_FALSE(pair.end[0].head->readableNow(CI_Time::startOfTime()));

    // The legacy address form, for IPv4 only.
    CI_Address* a = nullptr;
    client->getLocalAddress(a);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(str(a->asString(1)), "127.0.0.1:" + cport);
    delete a;
    client->getRemoteAddress(a);
    EXPECT_EQ(str(a->asString(1)), "127.0.0.1:" + std::to_string(p));
    delete a;

    // The end of the stream.
    pair.end[0].reset();
    auto e = raised<CI_ExErrorCI_EFLOWCLOSED>([&] { pair.end[1].head->read(buf, sizeof buf); });
    EXPECT_EQ(codes(e), (std::vector<dv_err_t>{CI_EFLOWCLOSED, CI_EFLOWID, CI_EWHILE}));
    EXPECT_EQ(argOf(e, CI_EWHILE), "read");
    EXPECT_FALSE(server->isOpen());
    EXPECT_EQ(server->characteristics() & (CI_Flow_U::NOREAD | CI_Flow_U::NOWRITE),
              CI_Flow_U::NOREAD | CI_Flow_U::NOWRITE);
    acceptor.reset();
}

TEST(FlowTCP, WildcardAndIPv6)
{
    flowtest::Stack any = flowtest::listenOn("*");
    EXPECT_NE(any.tcp->getLocalAddress().getPort(), 0);
    any.reset();
    if (!flowtest::haveIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    flowtest::Stack acceptor = flowtest::listenOn("::1");
    EXPECT_EQ(acceptor.tcp->getLocalAddress().getAddressFamily(), AF_INET6);
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "::1", pair);
    pair.end[0].head->write("six", 3);
    char buf[8];
    ASSERT_EQ(pair.end[1].head->read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "six");
    CI_Address* a = nullptr;
    auto e = raised<CI_ExError>([&] { pair.end[0].tcp->getLocalAddress(a); });
    EXPECT_EQ(codes(e), (std::vector<dv_err_t>{NX_WRONG_ADDRESS_FAMILY, CI_EWHILE}));
    EXPECT_EQ(str(e.getArg(1)), "AF_INET6");
    EXPECT_EQ(str(e.getArg(2)), "AF_INET");
    EXPECT_EQ(a, nullptr);
    acceptor.reset();
}

TEST(FlowTCP, OpenFailures)
{
    struct Case {
        char const* host;
        int port;
        dv_err_t code;
    } const cases[] = {
        {"no-such-host.invalid", 5, CI_EBADIP},
        {"127.0.0.1", 1, ECONNREFUSED},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.host);
        CI_FlowTCP_U tcp(CI_String(c.host), c.port, 0, CI_FlowSocket_U::NONE, 0);
        auto e = raised<CI_ExError>([&] { tcp.open(); });
        EXPECT_EQ(codes(e), (std::vector<dv_err_t>{c.code, CI_EFLOWID, CI_EWHILE}));
        EXPECT_EQ(str(e.getArg(1)), std::string(c.host) + ":" + std::to_string(c.port));
        EXPECT_EQ(argOf(e, CI_EWHILE), "doOpen");
        EXPECT_FALSE(tcp.isOpen());
    }
    EXPECT_EQ(std::string(dv_si_strerror(CI_EBADIP)), "Unable to resolve \"&1\"");
}

TEST(FlowTCP, NameOfBothFamiliesFallsBackToTheOther)
{
    // "localhost" names ::1 and 127.0.0.1 on many machines; with a listener
    // on one family only, whichever address comes first, one connect is
    // refused and the other one is made.
    struct addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* res = nullptr;
    bool v4 = false, v6 = false;
    if (getaddrinfo("localhost", nullptr, &hints, &res) == 0) {
        for (struct addrinfo* a = res; a != nullptr; a = a->ai_next) {
            v4 = v4 || a->ai_family == AF_INET;
            v6 = v6 || a->ai_family == AF_INET6;
        }
        freeaddrinfo(res);
    }
    if (!(v4 && v6 && flowtest::haveIPv6Loopback()))
        GTEST_SKIP() << "\"localhost\" does not name both an IPv4 and an IPv6 address here";
    for (char const* only : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(only);
        flowtest::Stack acceptor = flowtest::listenOn(only);
        flowtest::Stack client = flowtest::connectTo("localhost", acceptor.tcp->getLocalAddress().getPort());
        flowtest::Stack server = flowtest::accept(acceptor);
        EXPECT_EQ(client.tcp->getRemoteAddress().getAddressFamily(), std::string(only) == "::1" ? AF_INET6 : AF_INET);
        client.head->write("x", 1);
        char c;
        EXPECT_EQ(server.head->read(&c, 1), 1u);
        server.reset();
        client.reset();
        acceptor.reset();
    }
}

TEST(FlowTCP, SocketOptions)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    unsigned short p = acceptor.tcp->getLocalAddress().getPort();
    struct Case {
        int acceptor;
        int options;
        int reuse;
        int nodelay;
    } const cases[] = {
        {0, CI_FlowSocket_U::NONE, 0, 0},
        {0, CI_FlowSocket_U::REUSE_ADDR, 1, 0},
        {0, CI_FlowSocket_U::NO_DELAY, 0, 1},
        {1, CI_FlowSocket_U::NONE, 1, 0},
        {1, CI_FlowSocket_U::NO_AUTO_REUSE_ADDR, 0, 0},
        {1, CI_FlowSocket_U::NO_AUTO_REUSE_ADDR | CI_FlowSocket_U::REUSE_ADDR, 1, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.acceptor) + "/" + std::to_string(c.options));
        CI_FlowTCP_U tcp(CI_String("127.0.0.1"), c.acceptor ? 0 : p, c.acceptor,
                         static_cast<CI_FlowSocket_U::Options>(c.options), 5);
        tcp.open();
        int fd = fdOf(&tcp);
        EXPECT_EQ(intOption(fd, SOL_SOCKET, SO_REUSEADDR), c.reuse);
        if (!c.acceptor) {
            EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_NODELAY), c.nodelay);
            flowtest::Stack accepted = flowtest::accept(acceptor);
            // The acceptor asked for NO_DELAY on what it accepts.
            EXPECT_EQ(intOption(fdOf(accepted.tcp), IPPROTO_TCP, TCP_NODELAY), 1);
            accepted.reset();
        }
    }
    acceptor.reset();
}

TEST(FlowTCP, AcceptList)
{
    char* opt = nullptr;
    char allowed[] = "127.0.0.2";
    ASSERT_EQ(si_accept_parse(&opt, allowed), 0);
    struct Restore {
        ~Restore()
        {
            char* o = nullptr;
            char any[] = "any";
            si_accept_parse(&o, any);
        }
    } restore;

    // Refused as an error.
    flowtest::Stack strict = flowtest::listenOn("127.0.0.1");
    flowtest::Stack c1 = flowtest::connectTo("127.0.0.1", strict.tcp->getLocalAddress().getPort());
    auto e = raised<CI_ExError>([&] { strict.tcp->awaitConnection(); });
    EXPECT_EQ(codes(e), (std::vector<dv_err_t>{SI_ADDRUNACCEPTABLE, CI_EFLOWID, CI_EWHILE}));
    c1.reset();
    strict.reset();

    // Ignored: logged, and the next allowed client is served.
    flowtest::Stack lenient = flowtest::listenOn("127.0.0.1", CI_FlowSocket_U::IGNORE_UNACCEPTABLE);
    unsigned short p = lenient.tcp->getLocalAddress().getPort();
    flowtest::Stack c2 = flowtest::connectTo("127.0.0.1", p);
    std::string c2port = port(c2.tcp);
    int raw = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in from = {};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(bind(raw, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(p);
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    flowtest::loggedSinceLastCall();
    flowtest::Stack served = flowtest::accept(lenient);
    EXPECT_EQ(str(served.tcp->getRemoteAddress().getAddress().asString()), "127.0.0.2");
    std::string logged = flowtest::unfolded(flowtest::loggedSinceLastCall());
    EXPECT_NE(logged.find("Connection request from address 127.0.0.1:" + c2port +
                          " forbidden by --accept ignored"),
              std::string::npos)
        << logged;
    close(raw);
    served.reset();
    c2.reset();
    lenient.reset();
}

TEST(FlowTCP, PhysicalStates)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    unsigned short p = acceptor.tcp->getLocalAddress().getPort();
    // Never opened: closing does nothing.
    CI_FlowTCP_U fresh(CI_String("127.0.0.1"), p, 0, CI_FlowSocket_U::NONE, 0);
    EXPECT_NO_THROW(fresh.close());
    EXPECT_EQ(raised<CI_ExError>([&] { fresh.getLocalAddress(); }).getCode(), EBADF);
    EXPECT_EQ(raised<CI_ExErrorCI_EFLOWCLOSED>([&] { fresh.getRemoteAddress(); }).getCode(), CI_EFLOWCLOSED);
    char buf[8];
    EXPECT_EQ(argOf(raised<CI_ExErrorCI_EFLOWCLOSED>([&] { fresh.read(buf, 8); }), CI_EWHILE), "read");

    fresh.open();
    auto twice = raised<CI_ExErrorCI_ENOTSUP>([&] { fresh.open(); });
    EXPECT_EQ(argOf(twice, CI_EWHILE), "open");
    EXPECT_EQ(argOf(raised<CI_ExErrorCI_ENOTSUP>([&] { fresh.awaitConnection(); }), CI_EWHILE),
              "awaitConnection");
    EXPECT_EQ(argOf(raised<CI_ExErrorCI_ENOTSUP>([&] { fresh.read(buf, 0); }), CI_EWHILE), "read");
    flowtest::Stack a1 = flowtest::accept(acceptor);
    fresh.close();
    fresh.open();  // opens again after a close
    flowtest::Stack a2 = flowtest::accept(acceptor);
    fresh.close();

    // A closed acceptor still knows where it listened.
    std::string lport = std::to_string(p);
    acceptor.tcp->close();
    EXPECT_EQ(acceptor.tcp->getLocalAddress().getPort(), p);
    EXPECT_EQ(str(acceptor.tcp->info(CI_String())),
              "127.0.0.1:0* KS N/A, KR N/A\nClosed, {Unconnected} 127.0.0.1:" + lport +
                  " -> {Unconnected}, tmo " + deadmanText() + " N/S 1/0");
    a1.reset();
    a2.reset();
    acceptor.reset();
}

TEST(FlowTCP, CloseRequestsAndDeadmans)
{
    ScopedTiming timing(0.3);
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    char buf[8];

    // A close request from another thread ends a blocked read within one
    // slice; the reading thread closes the socket.
    std::atomic<double> took{-1};
    std::atomic<int> typed{0};
    std::thread reader([&] {
        auto t0 = Clock::now();
        try {
            pair.end[1].head->read(buf, sizeof buf);
        } catch (CI_ExErrorCI_EFLOWCLOSED const&) {
            typed = 1;
        } catch (...) {
            typed = 2;
        }
        took = since(t0);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int before = flowtest::countFds();
    pair.end[1].head->forceClose();
    reader.join();
    EXPECT_EQ(typed, 1);
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(flowtest::countFds(), before - 1);
    EXPECT_FALSE(pair.end[1].tcp->isOpen());

    // Reasons: the first one stays and travels with the closed error.
    flowtest::Pair p2;
    flowtest::connectPair(acceptor, "127.0.0.1", p2);
    p2.end[0].tcp->forceClose(CI_ExError(CI_EFLOWKEEPALIVESEND));
    p2.end[0].tcp->forceClose(CI_ExError(CI_EFLOWKEEPALIVERECV));
    std::string line = str(p2.end[0].tcp->info(CI_String()));
    EXPECT_NE(line.find(", close requested, "), std::string::npos) << line;
    auto e = raised<CI_ExErrorCI_EFLOWCLOSED>([&] { p2.end[0].head->write("x", 1); });
    EXPECT_EQ(codes(e), (std::vector<dv_err_t>{CI_EFLOWCLOSED, CI_EFLOWKEEPALIVESEND, CI_EFLOWID, CI_EWHILE}));
    EXPECT_EQ(argOf(e, CI_EWHILE), "write");

    // A relative deadman limits each operation from its start.
    flowtest::Pair quiet;
    flowtest::connectPair(acceptor, "127.0.0.1", quiet);
    flowtest::Pair& pairq = quiet;
    pairq.end[0].tcp->setDeadman(CI_RelTime(0.4));
    for (int round = 0; round < 2; ++round) {
        auto t0 = Clock::now();
        auto d = raised<CI_ExErrorCI_EDEADMAN>([&] { pairq.end[0].head->read(buf, sizeof buf); });
        EXPECT_EQ(codes(d), (std::vector<dv_err_t>{CI_EDEADMAN, CI_EFLOWID, CI_EWHILE, CI_EFLOWID, CI_EWHILE}));
        EXPECT_EQ(argOf(d, CI_EWHILE), "doSelect");
        double t = since(t0);
        EXPECT_GE(t, 0.35);
        EXPECT_LT(t, 1.5);
    }
    // A limit already past polls once; a past deadman raises.
    auto t0 = Clock::now();
    EXPECT_FALSE(pairq.end[0].tcp->selectRead(fdOf(pairq.end[0].tcp), CI_Time::startOfTime()));
    EXPECT_LT(since(t0), 0.2);
    pairq.end[0].tcp->setDeadman(CI_AbsTime(1, 0));
    EXPECT_EQ(raised<CI_ExErrorCI_EDEADMAN>([&] { pairq.end[0].tcp->readableNow(CI_RelTime(5.0)); }).getCode(),
              CI_EDEADMAN);

    // The deadman of an acceptor bounds the wait for a client.
    acceptor.tcp->setDeadman(CI_RelTime(0.3));
    t0 = Clock::now();
    auto a = raised<CI_ExErrorCI_EDEADMAN>([&] { acceptor.tcp->awaitConnection(); });
    EXPECT_EQ(codes(a), (std::vector<dv_err_t>{CI_EDEADMAN, CI_EFLOWID, CI_EWHILE}));
    EXPECT_LT(since(t0), 1.5);
    acceptor.reset();
}

// A flow whose close fails (its descriptor closed behind its back) has
// given its number up all the same: the socket given the number next is
// still open after the flow's destructor, however the close came.
TEST(FlowTCP, AFailedCloseGivesItsNumberUp)
{
    struct Case {
        const char* name;
        std::function<void(CI_FlowTCP_U*)> close;
    };
    const Case cases[] = {
        {"closed by its thread", [](CI_FlowTCP_U* f) { f->close(); }},
        {"close asked from another thread",
         [](CI_FlowTCP_U* f) {
             f->forceClose();
             EXPECT_FALSE(f->isOpen());
         }},
    };
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    const unsigned short p = acceptor.tcp->getLocalAddress().getPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flowtest::Stack client = flowtest::connectTo("127.0.0.1", p);
        flowtest::Stack server = flowtest::accept(acceptor);
        const int fd = fdOf(client.tcp);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ::close(fd));
        c.close(client.tcp);
        // Whoever opens next may be given the number.
        const int other = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(other, 0);
        if (other != fd) {
            ASSERT_EQ(fd, ::dup2(other, fd));
            ::close(other);
        }
        client.reset();
        EXPECT_NE(-1, ::fcntl(fd, F_GETFD)) << "the flow closed descriptor " << fd << " again";
        ::close(fd);
        server.reset();
    }
    acceptor.reset();
}

namespace {

// A TCP flow whose first close waits, once a second thread is about to
// ask whether the flow is open, for that thread to begin a close of its
// own (or for a bound), and that counts the closes under way at once.
class HeldCloseFlow : public CI_FlowTCP_U {
public:
    using CI_FlowTCP_U::CI_FlowTCP_U;

    void doClose() override
    {
        std::unique_lock<std::mutex> g(lock);
        const int first = closes++;
        most = std::max(most, ++inside);
        changed.notify_all();
        if (first == 0) {
            changed.wait_for(g, std::chrono::seconds(30), [&] { return secondAsking; });
            changed.wait_for(g, std::chrono::milliseconds(300), [&] { return inside > 1; });
        }
        g.unlock();
        CI_FlowTCP_U::doClose();
        g.lock();
        --inside;
    }

    std::mutex lock;
    std::condition_variable changed;
    int closes = 0;
    int inside = 0;
    int most = 0;
    bool secondAsking = false;
};

}  // namespace

// A close asked from another thread is carried out by the first thread
// that asks whether the flow is open; one that asks meanwhile waits for it
// and finds it done, closing nothing.
TEST(FlowTCP, AnAskedCloseIsCarriedOutOnce)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    HeldCloseFlow* flow = CI_Flow_U::create<HeldCloseFlow>(
        CI_String("127.0.0.1"), acceptor.tcp->getLocalAddress().getPort(), 0, CI_FlowSocket_U::NONE, 0);
    flow->open();
    flowtest::Stack server = flowtest::accept(acceptor);
    flow->forceClose();
    std::thread first([&] { EXPECT_FALSE(flow->isOpen()); });
    {
        std::unique_lock<std::mutex> g(flow->lock);
        ASSERT_TRUE(flow->changed.wait_for(g, std::chrono::seconds(30), [&] { return flow->inside == 1; }));
    }
    std::thread second([&] {
        {
            std::lock_guard<std::mutex> g(flow->lock);
            flow->secondAsking = true;
        }
        flow->changed.notify_all();
        EXPECT_FALSE(flow->isOpen());
    });
    first.join();
    second.join();
    EXPECT_EQ(1, flow->most) << "two closes ran at once";
    EXPECT_EQ(1, flow->closes);
    delete flow;
    server.reset();
    acceptor.reset();
}

TEST(FlowTCP, WriteTimeoutSetting)
{
    struct Case {
        char const* value;
        int seconds;
    } const cases[] = {{nullptr, 180}, {"1", 180}, {"2", 2}, {"30s", 30}, {"abc", 180}, {"-5", 180}, {"0x10", 180}};
    char const* old = std::getenv("DV_TCPWRITE_TIMEOUT");
    std::string saved = old != nullptr ? old : "";
    for (auto const& c : cases) {
        if (c.value != nullptr)
            setenv("DV_TCPWRITE_TIMEOUT", c.value, 1);
        else
            unsetenv("DV_TCPWRITE_TIMEOUT");
        EXPECT_EQ(CI_FlowTCP_U::calculateMinWriteTimeout(), c.seconds) << (c.value ? c.value : "unset");
    }
    if (old != nullptr)
        setenv("DV_TCPWRITE_TIMEOUT", saved.c_str(), 1);
    else
        unsetenv("DV_TCPWRITE_TIMEOUT");
}

TEST(FlowTCP, WriteBoundByDeadman)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    pair.end[0].tcp->setDeadman(CI_RelTime(0.5));
    std::vector<char> big(64 << 20, 'z');
    auto t0 = Clock::now();
    auto e = raised<CI_ExErrorCI_EDEADMAN>([&] { pair.end[0].head->write(big.data(), big.size()); });
    double t = since(t0);
    // Raised by the wait or by the write itself, as the clock falls.
    EXPECT_EQ(codes(e).front(), CI_EDEADMAN);
    EXPECT_EQ(lastWhile(e), "write");
    EXPECT_GE(t, 0.45);
    EXPECT_LT(t, 2.0);
    acceptor.reset();
}

TEST(FlowTCP, ManyConnectionsLeaveNothingBehind)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    unsigned short p = acceptor.tcp->getLocalAddress().getPort();
    int before = flowtest::countFds();
    char buf[4];
    for (int i = 0; i < 1000; ++i) {
        flowtest::Stack client = flowtest::connectTo("127.0.0.1", p);
        flowtest::Stack server = flowtest::accept(acceptor);
        client.head->write("!", 1);
        ASSERT_EQ(server.head->read(buf, sizeof buf), 1u);
        client.reset();
        try {
            server.head->read(buf, sizeof buf);
            ADD_FAILURE() << "no end of stream";
        } catch (CI_ExErrorCI_EFLOWCLOSED const&) {
        }
        server.reset();
    }
    EXPECT_EQ(flowtest::countFds(), before);
    EXPECT_EQ(flowtest::closeWaitCount(p), 0);
    acceptor.reset();
}
