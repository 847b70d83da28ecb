// Legacy subscribers: identities, the indication queue, the age of a
// persistent subscriber and its network connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "CSubscriberNetworkConnection.h"
#include "IndicationsTestSupport.h"
#include "WXNHTTPOStream.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"

namespace {

using namespace indtest;

TEST(CSubscriberID, TextIsHostPortAndSession)
{
    EXPECT_STREQ("h1:80:7", CSubscriberID("h1", "80", 7).toString().data());
    EXPECT_STREQ("h:5989:4294967295",
                 CSubscriberID("h", "5989", 4294967295u).toString().data());
}

TEST(CSubscriberID, EqualityAndSameEndpoint)
{
    struct Case {
        const char* name;
        CSubscriberID other;
        bool equal;         // operator==
        bool sameEndpoint;  // operator!=
    };
    const CSubscriberID base("Host1", "80", 7);
    const Case cases[] = {
        {"identical", CSubscriberID("Host1", "80", 7), true, true},
        {"host differs in case only", CSubscriberID("hOST1", "80", 7), true, true},
        {"other session", CSubscriberID("Host1", "80", 8), false, true},
        {"other port", CSubscriberID("Host1", "81", 7), false, false},
        {"other host", CSubscriberID("Host2", "80", 7), false, false},
        {"other host and session", CSubscriberID("Host2", "80", 8), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, base == c.other) << c.name;
        EXPECT_EQ(c.equal, c.other == base) << c.name;
        EXPECT_EQ(c.sameEndpoint, base != c.other) << c.name;
    }
    // Port texts compare without regard to case too.
    EXPECT_TRUE(CSubscriberID("h", "Http", 1) == CSubscriberID("h", "hTTP", 1));
    EXPECT_TRUE(CSubscriberID("h", "Http", 1) != CSubscriberID("h", "hTTP", 2));
}

TEST(CSubscriber, EqualByIdentityWithSession)
{
    WXNSmrPtr<CSubscriber> a = subscriber(subscriberID("h", "80", 1));
    WXNSmrPtr<CSubscriber> sameId = subscriber(subscriberID("H", "80", 1));
    WXNSmrPtr<CSubscriber> otherSession = subscriber(subscriberID("h", "80", 2));
    EXPECT_TRUE(*a == *sameId);
    EXPECT_FALSE(*a == *otherSession);
}

TEST(CSubscriber, QueueHandsOutEverythingOnceInOrder)
{
    WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1));
    EXPECT_TRUE(s->getIndications().IsNull());

    std::vector<WXNSmrPtr<IWexaIndication> > sent;
    for (int i = 0; i < 3; ++i) {
        sent.push_back(indication(IWexaIndication::IndicationChange));
        EXPECT_TRUE(s->notify(sent.back()));
    }
    WXNSmrPtr<CSubscriber::IndicationList> taken = s->getIndications();
    ASSERT_FALSE(taken.IsNull());
    ASSERT_EQ(3u, taken->entries());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(taken->at(i) == sent[i]) << i;
    EXPECT_TRUE(s->getIndications().IsNull());

    // A later indication starts a new batch.
    EXPECT_TRUE(s->notify(sent[0]));
    taken = s->getIndications();
    ASSERT_FALSE(taken.IsNull());
    EXPECT_EQ(1u, taken->entries());
}

TEST(CSubscriber, ConcurrentQueueingLosesAndRepeatsNothing)
{
    WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1));
    const int producers = 4;
    const int perProducer = 500;
    // Every indication is its own object, told apart by its pointer.
    std::vector<std::vector<WXNSmrPtr<IWexaIndication> > > made(producers);
    for (int p = 0; p < producers; ++p)
        for (int i = 0; i < perProducer; ++i)
            made[p].push_back(indication(IWexaIndication::IndicationChange));

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (const WXNSmrPtr<IWexaIndication>& one : made[p])
                s->notify(one);
        });
    std::vector<WXNSmrPtr<IWexaIndication> > received;
    auto drain = [&] {
        WXNSmrPtr<CSubscriber::IndicationList> batch = s->getIndications();
        if (batch.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<IWexaIndication> > it(*batch);
        while (it())
            received.push_back(it.key());
    };
    const size_t total = static_cast<size_t>(producers * perProducer);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.size() < total && std::chrono::steady_clock::now() < deadline) {
        drain();
        std::this_thread::yield();
    }
    for (std::thread& t : threads)
        t.join();
    drain();
    ASSERT_EQ(total, received.size());
    // Each producer's indications arrive once each and in its order.
    for (int p = 0; p < producers; ++p) {
        size_t next = 0;
        for (const WXNSmrPtr<IWexaIndication>& got : received)
            if (next < made[p].size() && got == made[p][next])
                ++next;
        EXPECT_EQ(made[p].size(), next) << "producer " << p;
    }
}

// A subscriber whose clock the test sets.
class ClockedSubscriber : public CSubscriber {
public:
    ClockedSubscriber(WXNSmrPtr<CSubscriberNetworkConnection> connection)
        : CSubscriber(subscriberID("h", "80", 1), "localhost", "5988", connection)
    {
    }
    time_t now = 1000000;

protected:
    time_t _currentTime() const override { return now; }
};

TEST(CSubscriber, OutOfDateAfterFiveHoursWithoutHeartbeat)
{
    struct Case {
        const char* name;
        bool persistent;
        time_t age;
        bool outOfDate;
    } cases[] = {
        {"fresh persistent", true, 0, false},
        {"persistent, one second short", true, 17999, false},
        {"persistent, five hours", true, 18000, true},
        {"non-persistent, five hours", false, 18000, false},
        {"non-persistent, a year", false, 365 * 86400, false},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<CSubscriberNetworkConnection> connection;
        if (c.persistent)
            connection = connectionOver(WXNSmrPtr<WXNGenericHTTPOStream>(new TestStream()));
        ClockedSubscriber s(connection);
        s.updateTimeStamp();
        s.now += c.age;
        EXPECT_EQ(c.outOfDate, s.isOutOfDate()) << c.name;
        // A heartbeat makes it current again.
        s.updateTimeStamp();
        EXPECT_FALSE(s.isOutOfDate()) << c.name;
    }
}

TEST(CSubscriberNetworkConnection, GivesBackItsSlotAndReleasesTheStream)
{
    const int before = WXNHTTPServerListener::getConnectionCount();
    bool destroyed = false;
    {
        WXNSmrPtr<CSubscriberNetworkConnection> connection =
            connectionOver(WXNSmrPtr<WXNGenericHTTPOStream>(new TestStream(&destroyed)));
        EXPECT_EQ(before + 1, WXNHTTPServerListener::getConnectionCount());
        // A stream without a socket has no descriptor to watch.
        EXPECT_EQ(-1, connection->getRawSocket());
        WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1), connection);
        connection = nullptr;
        EXPECT_FALSE(destroyed);
        // The subscriber's last reference goes here.
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(before, WXNHTTPServerListener::getConnectionCount());
}

TEST(CSubscriberNetworkConnection, RawSocketIsTheStreamsAndTheLastReleaseClosesIt)
{
    // The server end comes from the socket layer, as the HTTP server's do.
    WXNSocket listener(WXNSmrPtr<WXNSockAddr>(
                           new WXNSockAddr("127.0.0.1", 0, 0, SOCK_STREAM, 0, true)),
                       -1, 1);
    listener.bind();
    listener.listen(1);
    const int clientEnd = ::socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(listener.getSockPort()));
    ASSERT_EQ(0, ::connect(clientEnd, reinterpret_cast<struct sockaddr*>(&a), sizeof(a)));
    WXNSocket* serverEnd = listener.ptr_accept(-1);
    listener.closesocket();
    const int descriptor = serverEnd->getSocket();
    {
        WXNSmrPtr<WXNGenericHTTPOStream> stream(new WXNHTTPOStream(serverEnd, true));
        WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1), connectionOver(stream));
        stream = nullptr;
        EXPECT_EQ(descriptor, s->getNetworkConnection()->getRawSocket());
        EXPECT_TRUE(s->getNetworkConnection()->getOutputStream().Get() != nullptr);
    }
    // The client sees the end of the stream.
    struct pollfd p = {clientEnd, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 5000));
    char byte;
    EXPECT_EQ(0, ::recv(clientEnd, &byte, 1, 0));
    ::close(clientEnd);
}

}  // namespace
