// The manager with its indication store across a stop and the next start:
// what waits in memory at the stop goes to the store ahead of what waited
// there, and the next start delivers all of it, in order, to the
// subscriptions that still exist.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IndicationStore.h"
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

// Started on the store in dir, delivering to what listens, with the
// interop namespace of interopOf.
void startOn(TestManager& m, const std::string& dir, DeliveryLog& listens, bool withSubscription)
{
    m.storeDirectory = dir;
    m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(new Adapter("CIMXML", Adapter::YES, true, &listens))};
    interopOf(m, withSubscription);
    m.enableIndications();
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

// Lines of two: the first alert of six is held on its way, the next two
// wait in memory and the last three in the store when the manager stops,
// then the one on its way is let go. What the listener was handed.
std::vector<std::string> stopWithFiveWaiting(const std::string& dir)
{
    DeliveryLog first;
    TestManager m(4, 2);
    m.storeDirectory = dir;
    HoldingAdapter* adapter = new HoldingAdapter(&first);
    m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(adapter)};
    interopOf(m, true);
    for (const char* a : {"a0", "a1", "a2", "a3", "a4", "a5"})
        m.processIndication("root/src", alert(a));
    EXPECT_TRUE(adapter->waitForTaken(1));
    m.stop();
    adapter->release();
    m.drain();
    return adapter->taken();
}

// Holds the reading of the subscriptions that the first take of what an
// earlier run left makes, until released.
class HeldSubscriptionsManager : public TestManager {
public:
    HeldSubscriptionsManager() : TestManager(4, 2) {}
    using TestManager::awaitStopped;
    bool waitForHeld()
    {
        std::unique_lock<std::mutex> guard(_lock);
        return _changed.wait_for(guard, std::chrono::seconds(30), [&] { return _held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(_lock);
        _released = true;
        _changed.notify_all();
    }

protected:
    ObjectList enumerateInteropInstances(const WXNString& nameSpace, const WXNString& className) override
    {
        if (str(className) == "CIM_AbstractIndicationSubscription") {
            std::unique_lock<std::mutex> guard(_lock);
            _held = true;
            _changed.notify_all();
            _changed.wait(guard, [&] { return _released; });
        }
        return TestManager::enumerateInteropInstances(nameSpace, className);
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
};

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
        // The one on its way ends as it would; nothing after it goes.
        EXPECT_EQ((std::vector<std::string>{"held a0"}), stopWithFiveWaiting(dir)) << c.name;
        EXPECT_TRUE(log.has("Deliveries to destination 'held' wait in the indication store: its "
                            "line holds 2 in memory"))
            << c.name;

        log.clear();
        DeliveryLog next;
        TestManager m(4, 2);
        startOn(m, dir, next, c.subscriptionKept);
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

// A stop that comes while a line takes back what waits in the store keeps
// all of it for the next start, in order.
TEST(SmisStore, AStopWhileALineTakesBackFromTheStoreKeepsWhatItTakes)
{
    InstalledRepository repository;
    repository.registerInterop("interop");
    ServerLog log;
    wxn_test::ScratchDir scratch;
    const std::string dir = scratch.path() + "/indications";
    ASSERT_EQ((std::vector<std::string>{"held a0"}), stopWithFiveWaiting(dir));
    DeliveryLog during;
    {
        HeldSubscriptionsManager m;
        startOn(m, dir, during, true);
        ASSERT_TRUE(m.waitForHeld());
        m.stop();
        m.release();
        // Once the worker is done, all of it is delivered or on disk: a
        // later stop of the manager finds nothing more.
        m.awaitStopped();
        qumo::IndicationStore kept(dir, 1u << 30, nullptr);
        const std::vector<std::pair<WXNString, uint64_t> > left = kept.open();
        ASSERT_EQ(1u, left.size());
        EXPECT_EQ(5u - during.all().size(), left[0].second);
    }
    DeliveryLog next;
    TestManager m(4, 2);
    startOn(m, dir, next, true);
    EXPECT_TRUE(waitFor([&] { return during.all().size() + next.all().size() >= 5; }));
    m.drain();
    std::vector<Delivery> all = during.all();
    for (const Delivery& d : next.all())
        all.push_back(d);
    EXPECT_EQ((std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"}), descriptions(all));
}

// A line's key file altered while the server was down: its deliveries
// still go to the destination they name, and one line says so.
TEST(SmisStore, ALineWhoseKeyWasAlteredDeliversToItsDestinationAndSaysSo)
{
    InstalledRepository repository;
    repository.registerInterop("interop");
    ServerLog log;
    wxn_test::ScratchDir scratch;
    const std::string dir = scratch.path() + "/indications";
    ASSERT_EQ((std::vector<std::string>{"held a0"}), stopWithFiveWaiting(dir));
    const std::string key = wxn_test::readFile(dir + "/line-1/key");
    ASSERT_NE(std::string::npos, key.find("held")) << key;
    {
        std::ofstream altered(dir + "/line-1/key", std::ios::trunc);
        altered << "vantor_listenerdestinationcimxml.Name=\"other\"";
    }
    log.clear();
    DeliveryLog next;
    TestManager m(4, 2);
    startOn(m, dir, next, true);
    EXPECT_TRUE(waitFor([&] { return next.all().size() >= 5; }));
    m.drain();
    EXPECT_EQ((std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"}), descriptions(next.all()));
    std::vector<std::string> told;
    for (const std::string& line : log.texts("deliver"))
        if (line.find("its line's key was altered") != std::string::npos)
            told.push_back(line);
    EXPECT_EQ((std::vector<std::string>{
                  "Indication store: deliveries kept under the destination "
                  "'vantor_listenerdestinationcimxml.Name=\"other\"' name the destination '" +
                  key + "': its line's key was altered; they go to the one they name"}),
              told);
}

}  // namespace
