// The subscriber connection monitor against a manager that records its
// calls: wake-ups, idle status checks, subscribers whose clients closed
// their connections, descriptors past 1024, a failing manager and stopping.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "CSubscriberNetworkConnectionMonitor.h"
#include "IndicationsTestSupport.h"
#include "WXNHTTPOStream.h"
#include "WXNSocket.h"

namespace {

using namespace indtest;
using std::chrono::milliseconds;

const char Source[] = "CSubscriberNetworkConnectionMonitor::execute";

class RecordingManager : public ISubscriberManager {
public:
    struct Removal {
        std::string id;
        bool informMonitor;
        bool cleanupDeleted;
    };

    void removeSubscriber(CSubscriberID const& id, bool informMonitor,
                          bool cleanupDeleted) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        removals.push_back({id.toString().data(), informMonitor, cleanupDeleted});
        for (size_t i = 0; i < _subscribers.size(); ++i) {
            if (*_subscribers[i]->getSubscriberID() == id) {
                _subscribers.erase(_subscribers.begin() + static_cast<long>(i));
                break;
            }
        }
        _changed.notify_all();
    }
    void checkSubscriberStatus() override
    {
        std::lock_guard<std::mutex> guard(_lock);
        ++statusChecks;
        _changed.notify_all();
    }
    WXNSmrPtr<SubscriberList> getCurrentSubscribers() override
    {
        std::lock_guard<std::mutex> guard(_lock);
        ++listings;
        _changed.notify_all();
        if (failListing)
            throw std::runtime_error("no list");
        if (_subscribers.empty())
            return WXNSmrPtr<SubscriberList>();
        WXNSmrPtr<SubscriberList> list(new SubscriberList());
        for (const WXNSmrPtr<CSubscriber>& s : _subscribers)
            list->append(s);
        return list;
    }

    void add(WXNSmrPtr<CSubscriber> s)
    {
        std::lock_guard<std::mutex> guard(_lock);
        _subscribers.push_back(s);
    }
    // Waits until the condition holds (checked under the lock).
    bool waitUntil(const std::function<bool()>& condition, milliseconds limit = milliseconds(10000))
    {
        std::unique_lock<std::mutex> guard(_lock);
        return _changed.wait_for(guard, limit, condition);
    }
    template <class T>
    T read(const T& field)
    {
        std::lock_guard<std::mutex> guard(_lock);
        return field;
    }

    int listings = 0;
    int statusChecks = 0;
    bool failListing = false;
    std::vector<Removal> removals;

private:
    std::mutex _lock;
    std::condition_variable _changed;
    std::vector<WXNSmrPtr<CSubscriber> > _subscribers;
};

// A persistent subscriber over a TCP pair: the server end (moved to
// descriptor atLeast or above when given) is its connection, the client end
// is the test's to close.
struct Persistent {
    Persistent(const char* host, uint32_t session, int atLeast = -1)
    {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<struct sockaddr*>(&a), sizeof(a));
        ::listen(listener, 1);
        socklen_t len = sizeof(a);
        ::getsockname(listener, reinterpret_cast<struct sockaddr*>(&a), &len);
        clientEnd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(clientEnd, reinterpret_cast<struct sockaddr*>(&a), sizeof(a));
        int serverEnd = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        if (atLeast >= 0) {
            int moved = ::fcntl(serverEnd, F_DUPFD_CLOEXEC, atLeast);
            ::close(serverEnd);
            serverEnd = moved;
        }
        descriptor = serverEnd;
        WXNSmrPtr<WXNGenericHTTPOStream> stream(
            new WXNHTTPOStream(new WXNSocket(serverEnd, -1), true));
        subscriber = indtest::subscriber(subscriberID(host, "5990", session),
                                         connectionOver(stream));
    }
    ~Persistent()
    {
        closeClient();
        // Made outside the socket layer, so its socket does not close it.
        subscriber = nullptr;
        ::close(descriptor);
    }
    void closeClient()
    {
        if (clientEnd >= 0)
            ::close(clientEnd);
        clientEnd = -1;
    }

    int clientEnd = -1;
    int descriptor = -1;
    WXNSmrPtr<CSubscriber> subscriber;
};

struct MonitorTest : public ::testing::Test {
    void SetUp() override { serverLog(); }

    RecordingManager* manager = new RecordingManager();
    WXNSmrPtr<ISubscriberManager> held{manager};
};

TEST_F(MonitorTest, WakeUpReloadsTheSubscribersWithoutAStatusCheck)
{
    CSubscriberNetworkConnectionMonitor monitor(held);
    ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 1; }));
    EXPECT_TRUE(monitor.subscriptionChangeOccured());
    ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 2; }));
    EXPECT_EQ(0, manager->read(manager->statusChecks));

    // Stopping does not wait for the 4500-second wait to pass.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(monitor.shutdown());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const int listings = manager->read(manager->listings);
    EXPECT_FALSE(monitor.subscriptionChangeOccured());
    EXPECT_FALSE(manager->waitUntil([&] { return manager->listings > listings; },
                                    milliseconds(200)));
    // A second shutdown only answers.
    EXPECT_TRUE(monitor.shutdown());
    std::vector<Recorder::Line> started =
        serverLog().withText("The Subscription Monitor has been started..");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(Source, started.back().source);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_INFORMATION, started.back().severity);
}

TEST_F(MonitorTest, IdleWaitsEndInStatusChecks)
{
    CSubscriberNetworkConnectionMonitor monitor(held, 30);
    ASSERT_TRUE(manager->waitUntil([&] { return manager->statusChecks >= 3; }));
    // Every pass reloads the subscribers first.
    EXPECT_GE(manager->read(manager->listings), manager->read(manager->statusChecks));
    EXPECT_TRUE(monitor.shutdown());
}

TEST_F(MonitorTest, ClosedConnectionsRemoveTheirSubscribersOnly)
{
    Persistent first("hostA", 1);
    Persistent second("hostB", 2);
    WXNSmrPtr<CSubscriber> nonPersistent = subscriber(subscriberID("hostC", "5991", 3));
    manager->add(first.subscriber);
    manager->add(nonPersistent);
    manager->add(second.subscriber);

    CSubscriberNetworkConnectionMonitor monitor(held);
    ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 1; }));
    first.closeClient();
    ASSERT_TRUE(manager->waitUntil([&] { return manager->removals.size() >= 1; }));
    std::vector<RecordingManager::Removal> removals = manager->read(manager->removals);
    ASSERT_EQ(1u, removals.size());
    EXPECT_EQ("hostA:5990:1", removals[0].id);
    EXPECT_FALSE(removals[0].informMonitor);
    EXPECT_TRUE(removals[0].cleanupDeleted);

    second.closeClient();
    ASSERT_TRUE(manager->waitUntil([&] { return manager->removals.size() >= 2; }));
    EXPECT_TRUE(monitor.shutdown());
    removals = manager->read(manager->removals);
    ASSERT_EQ(2u, removals.size());
    EXPECT_EQ("hostB:5990:2", removals[1].id);

    std::vector<Recorder::Line> removed = serverLog().withText(
        "Removing the subscriber hostA:5990:1, the connection has been reset or closed.");
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(Source, removed[0].source);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_INFORMATION, removed[0].severity);
    // The non-persistent subscriber is passed over in each pass that found a
    // closed connection.
    std::vector<Recorder::Line> skipped = serverLog().withText(
        "Skipping the subscriber hostC:5991:3, it is a non-persistent connection.");
    EXPECT_EQ(2u, skipped.size());
}

TEST_F(MonitorTest, WatchesDescriptorsPast1024)
{
    struct rlimit limit;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    if (limit.rlim_cur < 2100)
        GTEST_SKIP() << "descriptor limit " << limit.rlim_cur;
    Persistent high("hostH", 9, 2000);
    ASSERT_GE(high.descriptor, 2000);
    manager->add(high.subscriber);

    CSubscriberNetworkConnectionMonitor monitor(held);
    ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 1; }));
    // A wake-up and a pass that sees the live connection remove nothing.
    EXPECT_TRUE(monitor.subscriptionChangeOccured());
    ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 2; }));
    EXPECT_TRUE(manager->read(manager->removals).empty());

    high.closeClient();
    ASSERT_TRUE(manager->waitUntil([&] { return manager->removals.size() >= 1; }));
    EXPECT_EQ("hostH:5990:9", manager->read(manager->removals)[0].id);
    EXPECT_TRUE(monitor.shutdown());
}

TEST_F(MonitorTest, AManagerFailureEndsTheThreadWithItsLine)
{
    const char line[] =
        "An Unknown exception has occured in the SubscribeNetworkConnectionMonitor thread.";
    const size_t before = serverLog().withText(line).size();
    manager->failListing = true;
    CSubscriberNetworkConnectionMonitor monitor(held);
    ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 1; }));
    EXPECT_TRUE(monitor.shutdown());
    std::vector<Recorder::Line> lines = serverLog().withText(line);
    ASSERT_EQ(before + 1, lines.size());
    EXPECT_EQ(Source, lines.back().source);
    EXPECT_EQ(1, manager->read(manager->listings));
}

TEST_F(MonitorTest, DestroyingARunningMonitorStopsItsThread)
{
    {
        CSubscriberNetworkConnectionMonitor monitor(held);
        ASSERT_TRUE(manager->waitUntil([&] { return manager->listings >= 1; }));
    }
    const int listings = manager->read(manager->listings);
    EXPECT_FALSE(manager->waitUntil([&] { return manager->listings > listings; },
                                    milliseconds(100)));
}

}  // namespace
