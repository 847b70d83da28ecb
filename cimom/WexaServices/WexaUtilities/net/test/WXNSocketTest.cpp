// Sockets over loopback: TCP exchange on 127.0.0.1 and ::1, receive and
// connect time-outs, connect failures, bind retries, UDP, closing, names
// and the traffic trace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WXNNetException.h"
#include "WXNSocket.h"
#include "socket_test_support.h"

using sockettest::address;
using sockettest::Pair;

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

std::vector<const char*> loopbackHosts()
{
    std::vector<const char*> hosts = {"127.0.0.1"};
    if (sockettest::hasIPv6Loopback())
        hosts.push_back("::1");
    return hosts;
}

// A loopback port with nothing listening on it.
int closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<struct sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool isBlocking(const WXNSocket& sock)
{
    return (fcntl(sock.getSocket(), F_GETFL) & O_NONBLOCK) == 0;
}

// Exposes the trace segment sizes.
class TraceProbe : public WXNSocket {
public:
    using WXNSocket::WXNSocket;
    size_t inputSegment() const { return _maxInputTraceBuf; }
    size_t outputSegment() const { return _maxOutputTraceBuf; }
};

}  // namespace

TEST(WXNSocket, TcpExchangeOverLoopback)
{
    sockettest::logs();
    for (const char* host : loopbackHosts()) {
        SCOPED_TRACE(host);
        Pair p(host);
        ASSERT_NE(nullptr, p.server);
        const std::string local = std::string(host) == "::1" ? "0:0:0:0:0:0:0:1" : "127.0.0.1";

        EXPECT_EQ(5, p.client->put("hello", 5));
        EXPECT_EQ("hello", sockettest::readAll(*p.server, 5));
        EXPECT_EQ(3, p.server->put("abc", 3));
        EXPECT_EQ("abc", sockettest::readAll(*p.client, 3));

        const int port = p.listener->getSockPort();
        EXPECT_EQ(local, s(p.server->getSocketIP()));
        EXPECT_EQ(port, p.server->getSockPort());
        EXPECT_EQ(port, p.server->getBindPort());
        EXPECT_EQ(local, s(p.server->getPeerIP()));
        EXPECT_EQ(std::to_string(p.client->getSockPort()), s(p.server->getPeerPort()));
        EXPECT_EQ(SOCK_STREAM, p.server->getSockType());
        EXPECT_EQ(0, p.server->getProtocol());
        EXPECT_FALSE(p.server->isSecure());
        EXPECT_EQ(0u, p.server->getCertificate(CERT_FORMAT_PEM).size());
        EXPECT_FALSE(p.server->isConnectionPPP());

        // accept by value on a second connection.
        WXNSocket second(address(host, port), 5000, 1);
        second.connect();
        WXNSocket accepted = p.listener->accept(5000);
        EXPECT_EQ(2, second.put("xy", 2));
        EXPECT_EQ("xy", sockettest::readAll(accepted, 2));
        second.closesocket();
        // The peer closed: the next receive reports 0 bytes.
        char c;
        EXPECT_EQ(0, accepted.get(&c, 1));
        accepted.closesocket();
    }
}

// Every request asks its connection's addresses: an accepted connection
// reads them once, and still names its peer once the system no longer can
// (the peer reset it), in copies too, until it is closed.
TEST(WXNSocket, AnAcceptedConnectionKeepsItsAddressesUntilClosed)
{
    sockettest::logs();
    for (const char* host : loopbackHosts()) {
        SCOPED_TRACE(host);
        Pair p(host);
        ASSERT_NE(nullptr, p.server);
        const std::string local = std::string(host) == "::1" ? "0:0:0:0:0:0:0:1" : "127.0.0.1";
        const std::string peerPort = std::to_string(p.client->getSockPort());

        const struct linger reset = {1, 0};
        ASSERT_EQ(0, ::setsockopt(p.client->getSocket(), SOL_SOCKET, SO_LINGER, &reset,
                                  sizeof reset));
        p.client->closesocket();
        struct pollfd ready = {p.server->getSocket(), POLLIN, 0};
        ASSERT_EQ(1, ::poll(&ready, 1, 5000));
        char c;
        ASSERT_EQ(-1, ::recv(p.server->getSocket(), &c, 1, 0));
        struct sockaddr_storage peer;
        socklen_t length = sizeof peer;
        ASSERT_NE(0, ::getpeername(p.server->getSocket(), reinterpret_cast<sockaddr*>(&peer),
                                   &length));

        WXNSocket copy(*p.server);
        WXNSocket assigned(*p.listener);
        assigned = *p.server;
        for (WXNSocket* connection : {p.server.get(), &copy, &assigned}) {
            EXPECT_EQ(local, s(connection->getSocketIP()));
            EXPECT_EQ(local, s(connection->getPeerIP()));
            EXPECT_EQ(peerPort, s(connection->getPeerPort()));
        }

        p.server->closesocket();
        EXPECT_EQ("Unknown IP Address", s(p.server->getSocketIP()));
        EXPECT_EQ("Unknown Peer IP", s(p.server->getPeerIP()));
        EXPECT_EQ("Unknown Port", s(p.server->getPeerPort()));
    }
}

// What a server keeps about a connection is keyed by this number, so no
// two socket objects may share one: not a copy, not an assigned socket,
// not a new object in the memory of a gone one.
TEST(WXNSocket, EverySocketObjectHasASerialOfItsOwn)
{
    Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    std::set<uint64_t> seen{p.listener->serial(), p.client->serial(), p.server->serial()};
    WXNSocket copy(*p.server);
    seen.insert(copy.serial());
    WXNSocket assigned(*p.client);
    seen.insert(assigned.serial());
    assigned = *p.server;
    seen.insert(assigned.serial());
    alignas(WXNSocket) unsigned char storage[sizeof(WXNSocket)];
    for (int i = 0; i < 2; ++i) {
        WXNSocket* reused = new (storage) WXNSocket(*p.server);
        seen.insert(reused->serial());
        reused->~WXNSocket();
    }
    EXPECT_EQ(8u, seen.size());
    EXPECT_EQ(0u, seen.count(0));
}

TEST(WXNSocket, LoopbackClassificationFromTheInterfaceMap)
{
    sockettest::logs();
    Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    // The interface list of the machine decides; 127.0.0.1 is on lo.
    EXPECT_TRUE(p.server->isLoopback());
    EXPECT_FALSE(p.server->isConnectionPPP());
}

TEST(WXNSocket, ReceiveTimeouts)
{
    sockettest::logs();
    Pair p("127.0.0.1", 0);
    ASSERT_NE(nullptr, p.server);
    char buf[8];
    // Time-out 0 polls.
    try {
        p.client->get(buf, sizeof(buf));
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(5, e.GetErrorCode());
        EXPECT_EQ("select: The recv timed out.", s(e.GetMessageText()));
    }
    // Below one second no kernel time-out is set, yet the wait gives up.
    p.client->setTimeout(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(p.client->get(buf, sizeof(buf)), WXNNetException);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    p.server->put("z", 1);
    EXPECT_EQ(0, p.client->wait(-1));
    EXPECT_EQ(1, p.client->get(buf, sizeof(buf)));
    EXPECT_THROW(p.client->wait(0), WXNNetException);
}

TEST(WXNSocket, ConnectFailuresAndTimeOut)
{
    sockettest::logs();
    const int port = closedPort();
    WXNSocket refused(address("127.0.0.1", port), -1, 1);
    try {
        refused.connect();
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(0, e.GetErrorCode());
        EXPECT_EQ(0u, s(e.GetMessageText()).find("connect : "));
    }
    refused.closesocket();

    // A refused connect is a failure with a connect time-out too.
    WXNSocket timedRefused(address("127.0.0.1", port), -1, 1);
    timedRefused.setConnectTimeout(2000);
    try {
        timedRefused.connect();
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(0, e.GetErrorCode());
        EXPECT_EQ(0u, s(e.GetMessageText()).find("select: An error occurred during the connect."));
    }
    EXPECT_TRUE(isBlocking(timedRefused));
    timedRefused.closesocket();

    // A listener whose queue is full leaves further connects pending.
    WXNSocket listener(address("127.0.0.1", 0), -1, 1);
    listener.bind();
    listener.listen(0);
    std::vector<std::unique_ptr<WXNSocket> > clients;
    bool timedOut = false;
    for (int i = 0; i < 8 && !timedOut; ++i) {
        clients.emplace_back(new WXNSocket(address("127.0.0.1", listener.getSockPort()), -1, 1));
        clients.back()->setConnectTimeout(300);
        try {
            clients.back()->connect();
        } catch (const WXNNetException& e) {
            timedOut = true;
            EXPECT_EQ(4, e.GetErrorCode());
            EXPECT_EQ("select: The connect timed out.", s(e.GetMessageText()));
            EXPECT_TRUE(isBlocking(*clients.back()));
        }
    }
    EXPECT_TRUE(timedOut);
    for (auto& c : clients)
        c->closesocket();
    listener.closesocket();
}

TEST(WXNSocket, BindRetriesAndTheirText)
{
    sockettest::logs();
    const uint32_t savedCount = WXNSocket::bindRetryCount;
    const int32_t savedDelay = WXNSocket::bindRetryDelay;

    for (const char* host : loopbackHosts()) {
        SCOPED_TRACE(host);
        std::unique_ptr<WXNSocket> holder(new WXNSocket(address(host, 0), -1, 1));
        holder->bind();
        holder->listen(1);
        const int port = holder->getSockPort();

        WXNSocket::bindRetryCount = 0;
        WXNSocket taken(address(host, port), -1, 1);
        try {
            taken.bind();
            ADD_FAILURE();
        } catch (const WXNNetException& e) {
            const std::string where = std::string(host) == "::1"
                                          ? "[0:0:0:0:0:0:0:1]:" + std::to_string(port)
                                          : "127.0.0.1:" + std::to_string(port);
            EXPECT_EQ("WXNSocket::bind() returned error " + s(WexaBaseException::getErrorText(EADDRINUSE)) +
                          " (on " + where + ") : ",
                      s(e.GetMessageText()));
        }

        // A later attempt succeeds once the port is free.
        WXNSocket::bindRetryCount = 20;
        WXNSocket::bindRetryDelay = 50;
        std::thread release([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            holder->closesocket();
        });
        EXPECT_NO_THROW(taken.bind(address(host, port)));
        release.join();
        EXPECT_EQ(port, taken.getSockPort());
        taken.closesocket();
    }
    WXNSocket::bindRetryCount = savedCount;
    WXNSocket::bindRetryDelay = savedDelay;
}

TEST(WXNSocket, DatagramsAndOptions)
{
    sockettest::logs();
    WXNSocket receiver(address("127.0.0.1", 0), 5000, 2);
    receiver.bind();
    WXNSocket sender(address("127.0.0.1", 0), 5000, 2);
    sender.bind();
    EXPECT_EQ(SOCK_DGRAM, receiver.getSockType());
    EXPECT_EQ(0, receiver.setCloseSocketOption(5));
    EXPECT_NO_THROW(sender.setBroadcastOption());

    WXNSockAddr to("127.0.0.1", receiver.getSockPort(), 0, SOCK_STREAM, 0, true);
    EXPECT_EQ(4, sender.putto("ping", 4, to));
    char buf[64];
    WXNSockAddr from("^^KVT^^", 0, 0, SOCK_STREAM, 0, false);
    ASSERT_EQ(0, receiver.wait(5000));
    EXPECT_EQ(4, receiver.getfrom(buf, sizeof(buf), from));
    EXPECT_EQ("ping", std::string(buf, 4));
    EXPECT_EQ("127.0.0.1:" + std::to_string(sender.getSockPort()), s(from.toString()));

    EXPECT_EQ(2, sender.putto("hi", 2, to));
    struct sockaddr_storage raw;
    int rawLength = sizeof(raw);
    ASSERT_EQ(0, receiver.wait(5000));
    EXPECT_EQ(2, receiver.getfrom(buf, sizeof(buf), reinterpret_cast<struct sockaddr*>(&raw),
                                  &rawLength));
    EXPECT_EQ(static_cast<int>(sizeof(struct sockaddr_in)), rawLength);

    receiver.closesocket();
    sender.closesocket();
}

TEST(WXNSocket, ClosingTunnelSocketsAndNames)
{
    sockettest::logs();
    // A tunnel address gets no descriptor and no options.
    WXNSocket tunnel(WXNSmrPtr<WXNSockAddr>(new WXNSockAddr("^^KVT^^", 5988, 0, 1, 0, false)),
                     5000, 1);
    EXPECT_EQ(0, tunnel.getSocket());
    tunnel.closesocket();

    // Closing twice, or a copy after the original, is silent.
    WXNSocket unconnected(address("127.0.0.1", 0), -1, 1);
    WXNSocket copy(unconnected);
    EXPECT_EQ(unconnected.getSocket(), copy.getSocket());
    EXPECT_EQ("Unknown Peer Name", s(unconnected.getPeerName()));
    EXPECT_EQ("Unknown Port", s(unconnected.getPeerPort()));
    bool local = false;
    bool peer = false;
    WXNSocket::NameResolutionPolicy::setPolicy(local, peer);
    EXPECT_TRUE(local);
    EXPECT_TRUE(peer);
    EXPECT_EQ("Unknown Peer IP", s(unconnected.getPeerName()));
    EXPECT_EQ(s(unconnected.getSocketIP()), s(unconnected.getSocketName()));
    local = true;
    peer = true;
    WXNSocket::NameResolutionPolicy::setPolicy(local, peer);
    EXPECT_FALSE(local);
    EXPECT_FALSE(peer);
    EXPECT_TRUE(WXNSocket::NameResolutionPolicy::resolvePeerName());

    unconnected.closesocket();
    unconnected.closesocket();
    copy.closesocket();
    EXPECT_EQ(-1, fcntl(unconnected.getSocket(), F_GETFD));
}

namespace {

// What the resolver names the peer of a connected descriptor.
std::string resolvedPeer(int fd)
{
    sockaddr_storage peer = {};
    socklen_t length = sizeof(peer);
    char host[1025];
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        ::getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof(host), nullptr, 0,
                      0) != 0)
        return "lookup failed";
    return host;
}

}  // namespace

// A connection's peer name is the resolver's for the address it has now:
// asked again, the same; a socket given another connection names that
// connection's peer.
TEST(WXNSocket, APeersNameIsTheResolversForItsAddress)
{
    sockettest::logs();
    Pair first("127.0.0.1");
    Pair second("127.0.0.2");
    ASSERT_NE(nullptr, first.server);
    ASSERT_NE(nullptr, second.server);
    const std::string firstName = resolvedPeer(first.server->getSocket());
    const std::string secondName = resolvedPeer(second.server->getSocket());
    ASSERT_NE("lookup failed", firstName);
    ASSERT_NE("lookup failed", secondName);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(firstName, s(first.server->getPeerName())) << i;
        EXPECT_EQ(secondName, s(second.server->getPeerName())) << i;
    }
    WXNSocket other(*first.server);
    EXPECT_EQ(firstName, s(other.getPeerName()));
    other = *second.server;
    EXPECT_EQ(secondName, s(other.getPeerName()));
    EXPECT_EQ(firstName, s(first.server->getPeerName()));
    // Names are not cached across a change of the policy.
    bool local = false;
    bool peer = false;
    WXNSocket::NameResolutionPolicy::setPolicy(local, peer);
    EXPECT_EQ(s(first.server->getPeerIP()), s(first.server->getPeerName()));
    WXNSocket::NameResolutionPolicy::setPolicy(local, peer);
    EXPECT_EQ(firstName, s(first.server->getPeerName()));
}

TEST(WXNSocket, TraceSegments)
{
    sockettest::Recorder* trace = sockettest::logs().trace;
    // Segment sizes.
    struct Size {
        int64_t maximum;
        size_t expected;
    } const sizes[] = {
        {0, static_cast<size_t>(WXNLog::getHTTPTraceMaxFileSize() / 4 < 1024000
                                    ? WXNLog::getHTTPTraceMaxFileSize() / 4
                                    : 1024000)},
        {2000000, static_cast<size_t>(WXNLog::getHTTPTraceMaxFileSize() / 4 < 1024000
                                          ? WXNLog::getHTTPTraceMaxFileSize() / 4
                                          : 1024000)},
        {10, 1024},
        {4096, 4096},
    };
    for (const Size& z : sizes) {
        SCOPED_TRACE(z.maximum);
        TraceProbe probe(address("127.0.0.1", 0), -1, 1);
        probe.setOutputTrace(true, z.maximum);
        probe.setInputTrace(true, z.maximum);
        EXPECT_EQ(std::max<size_t>(z.expected, 1024), probe.outputSegment());
        EXPECT_EQ(std::max<size_t>(z.expected, 1024), probe.inputSegment());
        probe.closesocket();
    }

    Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    trace->clear();
    p.client->setOutputTrace(true, 4096);
    const std::string segment(4096, 'q');
    p.client->put(segment.data(), segment.size());
    std::vector<sockettest::Recorder::Line> lines = trace->lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("WXNSocket: HTTP output", lines[0].source);
    const std::string header = "\n------------------------------ Output trace to " +
                               s(p.client->getPeerName()) + ":" +
                               std::to_string(p.listener->getSockPort()) +
                               " Segment 1 ------------------------------\n";
    EXPECT_EQ(header + segment + "\n ", lines[0].text);
    p.client->put("tail", 4);
    EXPECT_EQ(1u, trace->lines().size());
    p.client->resetOutputTrace();
    lines = trace->lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[1].text.find(" Segment 2 "));
    EXPECT_NE(std::string::npos, lines[1].text.find("\ntail\n "));
    p.client->put("again", 5);
    p.client->resetOutputTrace();
    EXPECT_NE(std::string::npos, trace->lines().back().text.find(" Segment 1 "));
    sockettest::readAll(*p.server, segment.size() + 9);

    // Input in segments of 1024, the rest when the trace is reset.
    trace->clear();
    p.server->setInputTrace(true, 1024);
    const std::string data(2500, 'r');
    p.client->setOutputTrace(false, 0);
    p.client->put(data.data(), data.size());
    EXPECT_EQ(data, sockettest::readAll(*p.server, data.size()));
    lines = trace->lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("WXNSocket: HTTP input", lines[0].source);
    EXPECT_NE(std::string::npos, lines[0].text.find(" Input trace from "));
    p.server->resetInputTrace();
    lines = trace->lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[2].text.find(std::string(452, 'r') + "\n "));

    // Indication trace: both directions, marked.
    trace->clear();
    p.client->setIndicationTrace(true, 0);
    EXPECT_TRUE(p.client->getInputTrace());
    EXPECT_TRUE(p.client->getOutputTrace());
    p.client->put("ind", 3);
    p.client->resetOutputTrace();
    lines = trace->lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("WXNSocket: Indication output", lines[0].source);
    EXPECT_NE(std::string::npos, lines[0].text.find("- Indication Output trace to "));
}

TEST(WXNSocket, ShortSendsAreContinued)
{
    sockettest::logs();
    Pair p("127.0.0.1", 10000);
    ASSERT_NE(nullptr, p.server);
    // The send time-out ends a blocked send part-way; put goes on with the
    // rest once the reader drains the connection.
    p.client->setSndTimeout(1000);
    std::string data(16 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + (i >> 12));
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        received = sockettest::readAll(*p.server, data.size());
    });
    int sent = -1;
    EXPECT_NO_THROW(sent = p.client->put(data.data(), data.size()));
    reader.join();
    EXPECT_EQ(static_cast<int>(data.size()), sent);
    EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
}

// An accepted socket, which answers, and the raw peer it answers, whose
// receive buffer is small: what the peer does not read stays queued at
// the answering end.
struct Answering {
    Answering()
    {
        listener.reset(new WXNSocket(address("127.0.0.1", 0), -1, 1));
        listener->bind();
        listener->listen(8);
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(listener->getSockPort()));
        if (::connect(peer, reinterpret_cast<struct sockaddr*>(&a), sizeof(a)) != 0)
            return;
        struct pollfd p = {listener->getSocket(), POLLIN, 0};
        if (::poll(&p, 1, 5000) == 1)
            answerer.reset(listener->ptr_accept(0));
    }
    ~Answering()
    {
        // A reset: the listener's lingering close would wait for the peer
        // to take what it never reads.
        if (answerer) {
            answerer->setShutdownAbortive();
            answerer->closesocket();
        }
        listener->closesocket();
        ::close(peer);
    }
    // Queues what the answering end's small send buffer takes, without
    // waiting, until the peer, which reads nothing, takes no more.
    void fill()
    {
        const int small = 16384;
        setsockopt(answerer->getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        const std::string block(4096, 'f');
        while (::send(answerer->getSocket(), block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
        }
    }

    std::unique_ptr<WXNSocket> listener;
    std::unique_ptr<WXNSocket> answerer;
    int peer = -1;
};

// A wait for input is a time-out of an idle peer, counted from the last
// moment the peer took some of what was sent: a peer slowly reading a
// long answer is not idle, and one that takes nothing of it is stalled.
// A send that runs out of its time-out with nothing taken is stalled too.
TEST(WXNSocket, APeerTakingWhatWasSentIsNotIdleAndOneTakingNothingIsStalled)
{
    sockettest::logs();
    char buf[8];
    {
        Answering idle;
        ASSERT_NE(nullptr, idle.answerer);
        EXPECT_EQ(0u, idle.answerer->unsentBytes());
        EXPECT_THROW(idle.answerer->wait(300), WXNNetException);
        EXPECT_TRUE(idle.answerer->inputTimedOut());
        EXPECT_FALSE(idle.answerer->peerStalled());
    }
    {
        Answering stalled;
        ASSERT_NE(nullptr, stalled.answerer);
        stalled.fill();
        EXPECT_LT(0u, stalled.answerer->unsentBytes());
        EXPECT_THROW(stalled.answerer->wait(300), WXNNetException);
        EXPECT_TRUE(stalled.answerer->inputTimedOut());
        EXPECT_TRUE(stalled.answerer->peerStalled());
    }
    {
        Answering blocked;
        ASSERT_NE(nullptr, blocked.answerer);
        blocked.fill();
        blocked.answerer->setSndTimeout(1000);
        const std::string more(65536, 'm');
        EXPECT_THROW(blocked.answerer->put(more.data(), more.size()), WXNNetException);
        EXPECT_TRUE(blocked.answerer->peerStalled());
        EXPECT_FALSE(blocked.answerer->inputTimedOut());
    }
    {
        // A long answer, read slowly for more than twice the wait's
        // time-out, then a request.
        Answering slow;
        ASSERT_NE(nullptr, slow.answerer);
        const std::string answer(4 * 1024 * 1024, 'a');
        int sent = 0;
        std::thread writer([&] { sent = slow.answerer->put(answer.data(), answer.size()); });
        while (slow.answerer->unsentBytes() == 0)
            std::this_thread::yield();
        size_t taken = 0;
        std::thread reader([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
            char block[8192];
            while (std::chrono::steady_clock::now() < end) {
                const ssize_t n = ::recv(slow.peer, block, 2048, MSG_DONTWAIT);
                taken += n > 0 ? static_cast<size_t>(n) : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            (void)::send(slow.peer, "z", 1, MSG_NOSIGNAL);
            for (ssize_t n = 1; n > 0 && taken < answer.size();) {
                n = ::recv(slow.peer, block, sizeof block, 0);
                taken += n > 0 ? static_cast<size_t>(n) : 0;
            }
        });
        int waited = -1;
        try {
            waited = slow.answerer->wait(700);
        } catch (const WXNNetException& e) {
            ADD_FAILURE() << s(e.GetMessageText());
        }
        reader.join();
        writer.join();
        EXPECT_EQ(0, waited);
        EXPECT_EQ(answer.size(), taken);
        EXPECT_EQ(static_cast<int>(answer.size()), sent);
        EXPECT_EQ(1, slow.answerer->get(buf, sizeof buf));
        EXPECT_FALSE(slow.answerer->inputTimedOut());
        EXPECT_FALSE(slow.answerer->peerStalled());
    }
}

TEST(WXNSocket, AcceptFailuresAreLoggedUntilShutdown)
{
    sockettest::Recorder* server = sockettest::logs().server;
    WXNSocket notListening(address("127.0.0.1", 0), -1, 1);
    notListening.bind();
    server->clear();
    try {
        delete notListening.ptr_accept(1000);
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        const std::string text = s(e.GetMessageText());
        EXPECT_EQ(0u, text.find("ptr_accept failed with error: "));
        EXPECT_NE(std::string::npos, text.find(" on 127.0.0.1:0"));
    }
    EXPECT_TRUE(server->contains("ptr_accept failed with error: "));

    WXNSocket::setShuttingDown();
    server->clear();
    EXPECT_THROW(notListening.accept(1000), WXNNetException);
    EXPECT_FALSE(server->contains("accept failed with error: "));
    notListening.closesocket();
}
