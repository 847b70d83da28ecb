// Retries through an adapter that leaves them to the manager: a failing
// destination waits for its retry time without holding the one delivery
// worker, its later deliveries wait behind the retry, other destinations
// keep their pace, and the deliveries of a withdrawn subscription end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "DeliveryInfo.h"
#include "SmisTestSupport.h"

namespace {

using namespace smistest;
typedef std::chrono::steady_clock Clock;

// One attempt per call; destinations named in failing fail.
class RetryingAdapter : public Adapter {
public:
    struct Attempt {
        std::string destination;
        std::string sequence;
        Clock::time_point at;
    };
    RetryingAdapter(uint16_t attempts, uint32_t interval, DeliveryLog* log)
        : Adapter("CIMXML", Adapter::YES, true, log), _attempts(attempts), _interval(interval)
    {
    }
    bool deliveryRetryOptions(uint16_t& attempts, uint32_t& intervalSeconds) override
    {
        attempts = _attempts;
        intervalSeconds = _interval;
        return true;
    }
    bool attemptIndicationDelivery(WXNString, WXNSmrPtr<IWexaObject> indication,
                                   WXNSmrPtr<IWexaObject> destination, PropertyList) override
    {
        const std::string name = valueOf(destination, "Name");
        std::lock_guard<std::mutex> guard(_lock);
        _made.push_back({name, valueOf(indication, "Seq"), Clock::now()});
        return _failing.count(name) == 0;
    }
    bool deliverIndication(WXNString, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>,
                           PropertyList) override
    {
        ADD_FAILURE() << "the manager retries; the adapter must not";
        return false;
    }
    void fail(const std::string& name, bool failing)
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (failing)
            _failing.insert(name);
        else
            _failing.erase(name);
    }
    std::vector<Attempt> attemptsTo(const std::string& name) const
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<Attempt> out;
        for (const Attempt& a : _made)
            if (a.destination == name)
                out.push_back(a);
        return out;
    }

private:
    const uint16_t _attempts;
    const uint32_t _interval;
    mutable std::mutex _lock;
    std::vector<Attempt> _made;
    std::set<std::string> _failing;
};

class SmisRetry : public ::testing::Test {
protected:
    ServerLog log;
    DeliveryLog deliveries;
    // One delivery worker: a failing destination that held it would stall
    // every other one.
    TestManager manager{2, 10};
    RetryingAdapter* adapter = new RetryingAdapter(1, 1, &deliveries);

    void SetUp() override { manager.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(adapter)}; }

    static WXNSmrPtr<IWexaObject> destination(const char* name)
    {
        return Builder("interop", "CIM_ListenerDestinationCIMXML", name)
            .set("Destination", "http://listener/");
    }
    static WXNSmrPtr<IWexaObject> subscription(const char* name)
    {
        return Builder("interop", "CIM_IndicationSubscription", name)
            .set("OnFatalErrorPolicy", uint16(2));
    }
    void deliver(const char* dest, const char* sub, const char* seq)
    {
        WXNSmrPtr<IWexaObject> indication =
            Builder("root/src", "Test_Alert").set("Seq", seq);
        manager.deliver(WXNSmrPtr<qumo::DeliveryInfo>(new qumo::DeliveryInfo(
            "root/src", indication, destination(dest), subscription(sub),
            qumo::DeliveryInfo::PropertyList())));
    }
    static std::string sequences(const std::vector<RetryingAdapter::Attempt>& attempts)
    {
        std::string text;
        for (const RetryingAdapter::Attempt& a : attempts)
            text += a.sequence + ",";
        return text;
    }
};

TEST_F(SmisRetry, AFailingDestinationWaitsForItsRetryWithoutHoldingAWorker)
{
    adapter->fail("dead", true);
    const Clock::time_point start = Clock::now();
    deliver("dead", "s-dead", "1");
    // The failure is not waited out here: the call is back at once, and
    // the next delivery to that destination waits behind the retry.
    deliver("dead", "s-dead", "2");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ("1,", sequences(adapter->attemptsTo("dead")));
    for (const char* seq : {"1", "2", "3", "4"})
        deliver("live", "s-live", seq);
    EXPECT_EQ("1,2,3,4,", sequences(adapter->attemptsTo("live")));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

    // Each waiting delivery has its one retry an interval after its attempt
    // before; the retry runs on the worker.
    ASSERT_TRUE(waitFor([&] { return adapter->attemptsTo("dead").size() >= 4; }, 10));
    const std::vector<RetryingAdapter::Attempt> dead = adapter->attemptsTo("dead");
    EXPECT_EQ("1,1,2,2,", sequences(dead));
    EXPECT_GE(dead[1].at - dead[0].at, std::chrono::milliseconds(950));
    EXPECT_GE(dead[3].at - dead[2].at, std::chrono::milliseconds(950));
    // Both end as failures, after their last attempt.
    const std::string failed = "ProtocolAdapter CIMXML failed to deliver indication. "
                               "OnFatalErrorPolicy=\"Ignore\". destination: dead. url: "
                               "http://listener/";
    ASSERT_TRUE(waitFor(
        [&] {
            const std::vector<std::string> lines = log.texts("deliver");
            return std::count(lines.begin(), lines.end(), failed) == 2;
        },
        5));
    EXPECT_TRUE(log.has("Delivery to destination 'dead' failed; attempt 2 of 2 in 1 s"));

    // A destination that answers again takes what waited at its pace.
    adapter->fail("dead", false);
    deliver("dead", "s-dead", "5");
    EXPECT_EQ("1,1,2,2,5,", sequences(adapter->attemptsTo("dead")));
}

TEST_F(SmisRetry, TheDeliveriesOfAWithdrawnSubscriptionEndWithIt)
{
    adapter->fail("dead", true);
    deliver("dead", "s-gone", "1");
    deliver("dead", "s-gone", "2");
    deliver("dead", "s-kept", "3");
    ASSERT_EQ("1,", sequences(adapter->attemptsTo("dead")));
    const WXNSmrPtr<IWexaObject> gone = subscription("s-gone");
    manager.unsubscribe(gone->getInstanceName(),
                        Builder("interop", "CIM_IndicationFilter", "f")
                            .set("Query", "SELECT * FROM Test_Alert")
                            .set("QueryLanguage", "DMTF:CQL"),
                        qumo::ISMISSubscriptionManager::SecurityToken());
    // Neither its retry nor its waiting delivery is made; the other
    // subscription's delivery has its attempts.
    ASSERT_TRUE(waitFor([&] { return adapter->attemptsTo("dead").size() >= 3; }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ("1,3,3,", sequences(adapter->attemptsTo("dead")));
    // Nor is a delivery still queued for it.
    deliver("live", "s-gone", "4");
    EXPECT_EQ("", sequences(adapter->attemptsTo("live")));

    // Made again under the same name, it is delivered again.
    manager.subscribe(gone->getInstanceName(),
                      Builder("interop", "CIM_IndicationFilter", "f")
                          .set("Query", "SELECT * FROM Test_Alert")
                          .set("QueryLanguage", "DMTF:CQL"),
                      qumo::ISMISSubscriptionManager::SecurityToken());
    deliver("live", "s-gone", "5");
    EXPECT_EQ("5,", sequences(adapter->attemptsTo("live")));
}

// With a store, a stop keeps a line that waits for its retry, the failed
// delivery first, and the next start delivers them in order.
TEST_F(SmisRetry, AStopKeepsARetryingLineForTheNextStart)
{
    wxn_test::ScratchDir scratch;
    const std::string dir = scratch.path() + "/indications";
    const auto deliverTo = [](TestManager& m, const char* seq) {
        m.deliver(WXNSmrPtr<qumo::DeliveryInfo>(new qumo::DeliveryInfo(
            "root/src", Builder("root/src", "Test_Alert").set("Seq", seq), destination("dead"),
            subscription("s-dead"), qumo::DeliveryInfo::PropertyList())));
    };
    {
        TestManager m{2, 10};
        m.storeDirectory = dir;
        RetryingAdapter* failing = new RetryingAdapter(1, 30, &deliveries);
        m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(failing)};
        failing->fail("dead", true);
        for (const char* seq : {"1", "2", "3"})
            deliverTo(m, seq);
        m.drain();
        EXPECT_EQ("1,", sequences(failing->attemptsTo("dead")));
    }
    TestManager n{2, 10};
    n.storeDirectory = dir;
    RetryingAdapter* answering = new RetryingAdapter(1, 1, &deliveries);
    n.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(answering)};
    n.interop["CIM_AbstractIndicationSubscription"].push_back(subscription("s-dead"));
    n.enableIndications();
    ASSERT_TRUE(waitFor([&] { return answering->attemptsTo("dead").size() >= 3; }, 30));
    n.drain();
    EXPECT_EQ("1,2,3,", sequences(answering->attemptsTo("dead")));
}

TEST_F(SmisRetry, StoppingEndsTheWaitingRetries)
{
    adapter->fail("dead", true);
    deliver("dead", "s-dead", "1");
    manager.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ("1,", sequences(adapter->attemptsTo("dead")));
}

}  // namespace
