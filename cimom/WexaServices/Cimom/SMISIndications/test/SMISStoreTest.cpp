// The manager with its indication store across a stop and the next start:
// what waits in memory at the stop goes to the store ahead of what waited
// there, and the next start delivers all of it, in order, to the
// subscriptions that still exist.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SmisTestSupport.h"

namespace {

using namespace smistest;

// One filter for every alert, the destination "held" and its subscription
// (or none) in the manager's interop namespace.
void interopOf(TestManager& m, bool withSubscription)
{
    const WXNSmrPtr<IWexaObject> f = filter("f1", "SELECT * FROM Test_Alert");
    m.interop["CIM_IndicationFilter"].push_back(f);
    const WXNSmrPtr<IWexaObject> d =
        Builder("interop", "CIM_ListenerDestinationCIMXML", "held").set("Destination", "http://listener/");
    m.interop["CIM_ListenerDestination"].push_back(d);
    Builder b("interop", "CIM_IndicationSubscription", "s-held");
    b.ref("Filter", f).ref("Handler", d).set("OnFatalErrorPolicy", uint16(2));
    m.interop["CIM_AbstractIndicationSubscription"];
    if (withSubscription)
        m.interop["CIM_AbstractIndicationSubscription"].push_back(b);
}

WXNSmrPtr<IWexaObject> alert(const std::string& description)
{
    return Builder("root/src", "Test_Alert").set("Description", description.c_str()).set("PerceivedSeverity", uint16(6));
}

std::vector<std::string> descriptions(const std::vector<Delivery>& all)
{
    std::vector<std::string> out;
    for (const Delivery& d : all)
        out.push_back(valueOf(d.indication, "Description"));
    return out;
}

TEST(SmisStore, AStopKeepsWhatWaitsAndTheNextStartDeliversItToTheSubscriptionsThatExist)
{
    const struct {
        const char* name;
        bool subscriptionKept;
        std::vector<std::string> delivered;
        std::string logged;
    } cases[] = {
        {"its subscription is there", true, {"a1", "a2", "a3", "a4", "a5"},
         "wait from before the start"},
        {"its subscription is gone", false, {},
         "Indication store: 5 deliveries to destination 'held' kept before the start are not "
         "delivered: their subscriptions are gone"},
    };
    for (const auto& c : cases) {
        InstalledRepository repository;
        repository.registerInterop("interop");
        ServerLog log;
        wxn_test::ScratchDir scratch;
        const std::string dir = scratch.path() + "/indications";
        DeliveryLog first;
        {
            // Lines of two: the first alert is held on its way, the next two
            // wait in memory and the last three in the store.
            TestManager m(4, 2);
            m.storeDirectory = dir;
            HoldingAdapter* adapter = new HoldingAdapter(&first);
            m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(adapter)};
            interopOf(m, true);
            for (const char* a : {"a0", "a1", "a2", "a3", "a4", "a5"})
                m.processIndication("root/src", alert(a));
            ASSERT_TRUE(adapter->waitForTaken(1)) << c.name;
            m.stop();
            // The one on its way ends as it would; nothing after it goes.
            adapter->release();
            m.drain();
            EXPECT_EQ((std::vector<std::string>{"held a0"}), adapter->taken()) << c.name;
        }
        EXPECT_TRUE(log.has("Deliveries to destination 'held' wait in the indication store: its "
                            "line holds 2 in memory"))
            << c.name;

        log.clear();
        DeliveryLog next;
        TestManager m(4, 2);
        m.storeDirectory = dir;
        m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(new Adapter("CIMXML", Adapter::YES, true, &next))};
        interopOf(m, c.subscriptionKept);
        m.enableIndications();
        EXPECT_TRUE(waitFor([&] { return log.has(c.logged); })) << c.name;
        EXPECT_TRUE(waitFor([&] { return next.all().size() >= c.delivered.size(); })) << c.name;
        m.drain();
        EXPECT_EQ(c.delivered, descriptions(next.all())) << c.name;
        EXPECT_TRUE(log.has("Indication store: 5 deliveries to ")) << c.name;
        // Nothing waits any more.
        EXPECT_TRUE(waitFor([&] {
            return wxn_test::runChild({"/usr/bin/find", dir, "-name", "*.seg"}, scratch.path()).out.empty();
        })) << c.name;
    }
}

}  // namespace
