// Matching an indication against the subscriptions of the interop namespace
// and preparing it: normalisation and slicing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SmisTestSupport.h"

namespace {

using namespace smistest;

class SmisMatching : public ::testing::Test {
protected:
    InstalledRepository repository;
    ServerLog log;
    DeliveryLog deliveries;
    // One delivery worker: deliveries arrive in the order they were queued.
    TestManager manager{1, 100};

    SmisMatching()
    {
        repository.registerInterop("interop");
        manager.adapters = {
            WXNSmrPtr<IWexaProtocolAdapter>(new Adapter("CIMXML", Adapter::YES, true, &deliveries))};
    }

    WXNSmrPtr<IWexaObject> addFilter(const char* name, const char* query,
                                     const char* sourceNamespace = "root/src",
                                     const char* language = "DMTF:CQL")
    {
        WXNSmrPtr<IWexaObject> f = filter(name, query, sourceNamespace, language);
        manager.interop["CIM_IndicationFilter"].push_back(f);
        return f;
    }
    WXNSmrPtr<IWexaObject> addDestination(const char* name, bool enumerated = true)
    {
        WXNSmrPtr<IWexaObject> d = Builder("interop", "CIM_ListenerDestinationCIMXML", name)
                                       .set("Destination", "http://listener/");
        if (enumerated)
            manager.interop["CIM_ListenerDestination"].push_back(d);
        return d;
    }
    void subscribe(const char* name, const WXNSmrPtr<IWexaObject>& f,
                   const WXNSmrPtr<IWexaObject>& d, int state = -1)
    {
        Builder b("interop", "CIM_IndicationSubscription", name);
        b.ref("Filter", f).ref("Handler", d);
        if (state >= 0)
            b.set("SubscriptionState", uint16(static_cast<unsigned short>(state)));
        manager.interop["CIM_AbstractIndicationSubscription"].push_back(b);
    }
    // One pass, then every delivery it queued; "filter>destination" each.
    std::vector<Delivery> match(const WXNSmrPtr<IWexaObject>& indication,
                                const char* nameSpace = "root/src")
    {
        manager.processIndication(nameSpace, indication);
        manager.drain();
        return deliveries.all();
    }
    static WXNSmrPtr<IWexaObject> alert(const char* description = "disk lost")
    {
        return Builder("root/src", "Test_Alert")
            .set("Description", description)
            .set("PerceivedSeverity", uint16(6))
            .set("Extra", "x");
    }
    static std::vector<std::string> destinationsOf(const std::vector<Delivery>& all)
    {
        std::vector<std::string> names;
        for (const Delivery& d : all)
            names.push_back(valueOf(d.destination, "Name"));
        return names;
    }
};

TEST_F(SmisMatching, AMatchingFilterDeliversANormalizedIndication)
{
    WXNSmrPtr<IWexaObject> d = addDestination("d1");
    subscribe("s1", addFilter("f1", "SELECT * FROM CIM_AlertIndication WHERE PerceivedSeverity = 6"), d);
    subscribe("s2", addFilter("f2", "SELECT * FROM Test_Other"), d);
    subscribe("s3", addFilter("f3", "SELECT * FROM CIM_AlertIndication WHERE PerceivedSeverity = 2"), d);
    std::vector<Delivery> all = match(alert());
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ("root/src", all[0].nameSpace);
    EXPECT_EQ("Test_Alert", str(all[0].indication->getClassName()));
    EXPECT_EQ(0u, valueOf(all[0].indication, "IndicationIdentifier").find("VANTOR:QUMO."));
    EXPECT_EQ("disk lost", valueOf(all[0].indication, "Description"));
    EXPECT_EQ((std::vector<std::string>{"*"}), all[0].properties);
    EXPECT_TRUE(log.has("Number of filters associated with handlers found: 3"));
    EXPECT_TRUE(log.has("Number of filters matching indication: 1"));
    EXPECT_TRUE(log.has("Indication match. Filter name: 'cim_indicationfilter.Name=\"f1\"' "
                        "Handler name: 'cim_listenerdestinationcimxml.Name=\"d1\"' Query: "
                        "SELECT * FROM CIM_AlertIndication WHERE PerceivedSeverity = 6' "
                        "Indication id: VANTOR:QUMO."));
}

TEST_F(SmisMatching, SubscriptionsThatTakeNoPart)
{
    WXNSmrPtr<IWexaObject> d = addDestination("d1");
    WXNSmrPtr<IWexaObject> f = addFilter("f1", "SELECT * FROM CIM_AlertIndication");
    subscribe("disabled", f, d, 4);
    WXNSmrPtr<IWexaObject> collection = Builder("interop", "VANTOR_FilterCollection", "c1");
    subscribe("collection", collection, d);
    EXPECT_TRUE(match(alert()).empty());
    EXPECT_TRUE(log.has("Number of filters associated with handlers found: 0"));
    EXPECT_EQ(1, manager.enumerations.load());  // no filter needed reading
}

TEST_F(SmisMatching, EnabledOrStatelessSubscriptionsDeliverInSubscriptionOrder)
{
    WXNSmrPtr<IWexaObject> f = addFilter("f1", "SELECT * FROM CIM_AlertIndication");
    subscribe("s1", f, addDestination("second"), 2);
    subscribe("s2", f, addDestination("first"));
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), destinationsOf(match(alert())));
}

TEST_F(SmisMatching, FiltersSharingAQueryDeliverInPathOrder)
{
    subscribe("s1", addFilter("fb", "SELECT * FROM Test_Alert"), addDestination("to-b"));
    subscribe("s2", addFilter("fa", "SELECT * FROM Test_Alert"), addDestination("to-a"));
    std::vector<Delivery> all = match(alert());
    EXPECT_EQ((std::vector<std::string>{"to-a", "to-b"}), destinationsOf(all));
    ASSERT_EQ(2u, all.size());
    // Normalized once: both carry the same identifier.
    EXPECT_EQ(valueOf(all[0].indication, "IndicationIdentifier"),
              valueOf(all[1].indication, "IndicationIdentifier"));
}

TEST_F(SmisMatching, TheSourceNamespaceMustBeTheOriginatingOneInAnyCase)
{
    subscribe("s1", addFilter("upper", "SELECT * FROM Test_Alert", " ROOT/SRC\n"),
              addDestination("d-upper"));
    subscribe("s2", addFilter("other", "SELECT * FROM Test_Alert", "root/elsewhere"),
              addDestination("d-other"));
    EXPECT_EQ((std::vector<std::string>{"d-upper"}), destinationsOf(match(alert())));
    EXPECT_FALSE(log.has("filter: 'cim_indicationfilter.Name=\"other\"'"));
    EXPECT_FALSE(log.has("\"other\"' contains invalid query"));
}

TEST_F(SmisMatching, InvalidFiltersAreLoggedAndTheOthersStillMatch)
{
    WXNSmrPtr<IWexaObject> d = addDestination("d1");
    subscribe("s1", addFilter("bad", "SELECT * FROM No_Such_Class"), d);
    subscribe("s2", addFilter("nolang", "SELECT * FROM Test_Alert", "root/src", ""), d);
    subscribe("s3", addFilter("good", "SELECT * FROM Test_Alert"), d);
    std::vector<Delivery> all = match(alert());
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(0u, valueOf(all[0].indication, "IndicationIdentifier").find("VANTOR:QUMO."));
    EXPECT_TRUE(log.has("Filter 'cim_indicationfilter.Name=\"bad\"' contains invalid query. "
                        "query: SELECT * FROM No_Such_Class"));
    EXPECT_TRUE(log.has("Query is NULL. filter: 'cim_indicationfilter.Name=\"nolang\"'"));
}

TEST_F(SmisMatching, ACarriedIdentifierIsKept)
{
    subscribe("s1", addFilter("f1", "SELECT * FROM Test_Alert"), addDestination("d1"));
    WXNSmrPtr<IWexaObject> own = Builder("root/src", "Test_Alert").set("IndicationIdentifier", "P.7");
    std::vector<Delivery> all = match(own);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ("P.7", valueOf(all[0].indication, "IndicationIdentifier"));
}

TEST_F(SmisMatching, SlicingDeliversTheParentClassAndSelectedPropertiesTravel)
{
    manager.slicing = true;
    subscribe("s1", addFilter("f1", "SELECT Description FROM CIM_AlertIndication"),
              addDestination("d1"));
    std::vector<Delivery> all = match(alert());
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ("CIM_AlertIndication", str(all[0].indication->getClassName()));
    EXPECT_EQ("disk lost", valueOf(all[0].indication, "Description"));
    EXPECT_EQ("<absent>", valueOf(all[0].indication, "Extra"));
    EXPECT_EQ((std::vector<std::string>{"Description"}), all[0].properties);
}

TEST_F(SmisMatching, MissingDestinationsAndFiltersAreLogged)
{
    WXNSmrPtr<IWexaObject> f = addFilter("f1", "SELECT * FROM Test_Alert");
    WXNSmrPtr<IWexaObject> listed = addDestination("listed");
    subscribe("s1", f, listed);
    subscribe("s2", f, addDestination("unlisted", false));
    subscribe("s3", filter("ghost", "SELECT * FROM Test_Alert"), listed);
    EXPECT_EQ((std::vector<std::string>{"listed"}), destinationsOf(match(alert())));
    EXPECT_TRUE(log.has("Number of filters enumerated is 1 even though number of filters found "
                        "through subscription associations is 2"));
    EXPECT_TRUE(log.has("Number of handlers enumerated is 1 even though number of handlers found "
                        "through subscription associations is 2"));
    // The filter that was not enumerated is still counted.
    EXPECT_TRUE(log.has("Number of filters matching indication: 2"));
}

TEST_F(SmisMatching, FailedEnumerationsEndThePass)
{
    struct Case {
        const char* className;
        const char* text;
    } cases[] = {
        {"CIM_AbstractIndicationSubscription",
         "Caught CWXNCIMException from CIMApi.enumerateInstances on "
         "CIM_AbstractIndicationSubscription.  Error Code: 1; Msg: gone"},
        {"CIM_IndicationFilter", "Caught CWXNCIMException from CIMApi.enumerateInstances on "
                                 "CIM_IndicationFilter.  Error Code: 1; Msg: gone"},
        {"CIM_ListenerDestination", "Number of handlers enumerated is 0 even though number of "
                                    "handlers found through subscription associations is 1"},
    };
    for (const Case& c : cases) {
        TestManager m(1, 10);
        m.adapters = manager.adapters;
        m.interop = {};
        WXNSmrPtr<IWexaObject> f = filter("f1", "SELECT * FROM Test_Alert");
        WXNSmrPtr<IWexaObject> d = Builder("interop", "CIM_ListenerDestination", "d1")
                                       .set("Destination", "http://listener/");
        m.interop["CIM_IndicationFilter"] = {f};
        m.interop["CIM_ListenerDestination"] = {d};
        m.interop["CIM_AbstractIndicationSubscription"] = {
            Builder("interop", "CIM_IndicationSubscription", "s1").ref("Filter", f).ref("Handler", d)};
        m.failEnumeration[c.className] = true;
        log.clear();
        m.processIndication("root/src", alert());
        m.drain();
        EXPECT_TRUE(log.has(c.text)) << c.className;
        EXPECT_TRUE(deliveries.all().empty()) << c.className;
    }
}

TEST_F(SmisMatching, QueuedIndicationsAreMatchedOnTheProcessingPool)
{
    subscribe("s1", addFilter("f1", "SELECT * FROM Test_Alert"), addDestination("d1"));
    manager.enableIndications();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(manager.deliverIndication("root/src", alert()));
    for (int wait = 0; wait < 1000 && deliveries.all().size() < 20; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    manager.drain();
    std::vector<Delivery> all = deliveries.all();
    ASSERT_EQ(20u, all.size());
    std::set<std::string> identifiers;
    for (const Delivery& d : all)
        identifiers.insert(valueOf(d.indication, "IndicationIdentifier"));
    EXPECT_EQ(20u, identifiers.size());
}

// What one change raised, handed over at once: written to the intake
// together and matched in passes of many, each pass reading the interop
// namespace once; every match delivered in the order raised.
TEST_F(SmisMatching, WhatIsHandedOverTogetherIsMatchedInPassesOfManyInOrder)
{
    wxn_test::ScratchDir scratch;
    manager.storeDirectory = scratch.path() + "/indications";
    const WXNSmrPtr<IWexaObject> d = addDestination("d1");
    subscribe("s1", addFilter("f1", "SELECT * FROM Test_Alert"), d);
    subscribe("s2", addFilter("f2", "SELECT * FROM Test_Alert WHERE PerceivedSeverity = 7"), d);
    manager.enableIndications();
    const int before = manager.enumerations.load();
    const size_t n = 300;
    qumo::RaisedIndications batch;
    for (size_t i = 0; i < n; ++i)
        batch.push_back(qumo::RaisedIndication{
            "root/src", Builder("root/src", "Test_Alert")
                            .set("Description", ("a" + std::to_string(i)).c_str())
                            .set("PerceivedSeverity", uint16(i % 10 == 0 ? 7 : 6))});
    manager.deliverIndications(batch);
    EXPECT_TRUE(waitFor([&] { return deliveries.all().size() >= n + n / 10; }));
    manager.drain();
    std::vector<std::string> expected;
    for (size_t i = 0; i < n; ++i) {
        expected.push_back("a" + std::to_string(i));
        if (i % 10 == 0)
            expected.push_back("a" + std::to_string(i));
    }
    std::vector<std::string> got;
    for (const Delivery& delivery : deliveries.all())
        got.push_back(valueOf(delivery.indication, "Description"));
    EXPECT_EQ(expected, got);
    // Three enumerations a pass, a pass per PASS_INDICATIONS at most (and
    // fewer passes the more wait when a puller comes).
    const int passes = (manager.enumerations.load() - before) / 3;
    EXPECT_LE(passes, static_cast<int>(n) / 2);
    EXPECT_GE(passes, static_cast<int>((n + qumo::SMISIndicationManager::PASS_INDICATIONS - 1) /
                                       qumo::SMISIndicationManager::PASS_INDICATIONS));
}

// A batch handed over between two others: one whose write fails (the
// files may grow no further) is refused whole with nothing of it held in
// memory, so that its caller may hand it again, and the batches around it
// are delivered, in order, as if it had never come; one larger than the
// intake's eighth of the store is taken in parts and delivered whole.
TEST_F(SmisMatching, ABatchTheIntakeCannotWriteIsRefusedWholeAndOneLargerThanItIsTakenInParts)
{
    struct Case {
        const char* name;
        size_t bytes;
        bool failWrites;
        std::vector<std::string> delivered;
    };
    const std::vector<Case> cases = {
        {"a failed write", 100, true, {"a0", "a1", "c0", "c1"}},
        {"larger than the intake", 16u << 10, false, {"a0", "a1", "b0", "b1", "b2", "c0", "c1"}},
    };
    subscribe("s1", addFilter("f1", "SELECT * FROM Test_Alert"), addDestination("d1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxn_test::ScratchDir scratch;
        const size_t toldBefore = log.texts("deliverIndication").size();
        DeliveryLog heard;
        TestManager m(1, 100);
        m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(new Adapter("CIMXML", Adapter::YES, true, &heard))};
        m.interop = manager.interop;
        m.storeDirectory = scratch.path() + "/indications";
        // The intake takes an eighth: 32 KB.
        m.storeBytes = 256u << 10;
        m.enableIndications();
        const auto batch = [](const std::string& name, size_t n, size_t bytes) {
            qumo::RaisedIndications out;
            for (size_t i = 0; i < n; ++i)
                out.push_back(qumo::RaisedIndication{
                    "root/src", alert((name + std::to_string(i) + std::string(bytes, '.')).c_str())});
            return out;
        };
        m.deliverIndications(batch("a", 2, 0));
        ASSERT_TRUE(waitFor([&] { return heard.all().size() >= 2; }));
        struct rlimit unlimited;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &unlimited));
        if (c.failWrites) {
            // No file grows past 64 bytes: a write past it fails (EFBIG).
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = unlimited;
            small.rlim_cur = 64;
            ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
            EXPECT_THROW(m.deliverIndications(batch("b", 3, c.bytes)), WexaBaseException);
            ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &unlimited));
        } else {
            EXPECT_NO_THROW(m.deliverIndications(batch("b", 3, c.bytes)));
        }
        EXPECT_NO_THROW(m.deliverIndications(batch("c", 2, 0)));
        EXPECT_TRUE(waitFor([&] { return heard.all().size() >= c.delivered.size(); }));
        m.drain();
        // Each by its name, the padding left out.
        std::vector<std::string> got;
        for (const Delivery& delivery : heard.all()) {
            const std::string description = valueOf(delivery.indication, "Description");
            got.push_back(description.substr(0, description.find('.')));
        }
        EXPECT_EQ(c.delivered, got);
        std::vector<std::string> refusals = log.texts("deliverIndication");
        refusals.erase(refusals.begin(), refusals.begin() + static_cast<std::ptrdiff_t>(toldBefore));
        if (c.failWrites) {
            ASSERT_EQ(1u, refusals.size()) << ::testing::PrintToString(refusals);
            EXPECT_NE(std::string::npos,
                      refusals[0].find("; 3 indications are refused, for their source to hand them on again"))
                << refusals[0];
        } else {
            EXPECT_EQ(std::vector<std::string>{}, refusals);
        }
    }
}

// Once the manager has stopped, a batch is refused, for its caller to hand
// it again at the next start; one indication alone is told as not taken.
TEST_F(SmisMatching, ABatchAfterTheStopIsRefused)
{
    wxn_test::ScratchDir scratch;
    manager.storeDirectory = scratch.path() + "/indications";
    subscribe("s1", addFilter("f1", "SELECT * FROM Test_Alert"), addDestination("d1"));
    manager.enableIndications();
    manager.drain();
    EXPECT_THROW(manager.deliverIndications(qumo::RaisedIndications{qumo::RaisedIndication{"root/src", alert()}}),
                 WexaBaseException);
    EXPECT_TRUE(manager.deliverIndication("root/src", alert()));
    EXPECT_EQ((std::vector<std::string>{
                  "Error enqueuing closure: the indication manager is stopped; 1 indications are not taken",
                  "Error enqueuing closure: the indication manager is stopped; 1 indications are not taken"}),
              log.texts("deliverIndication"));
    EXPECT_TRUE(deliveries.all().empty());
}

// Refused, told once with the count: a batch while indications are
// disabled, and its null entries.
TEST_F(SmisMatching, ABatchWhileDisabledIsToldOnceWithItsCount)
{
    qumo::RaisedIndications batch{qumo::RaisedIndication{"root/src", alert()},
                                  qumo::RaisedIndication{"root/src", WXNSmrPtr<IWexaObject>()},
                                  qumo::RaisedIndication{"root/src", alert()}};
    manager.deliverIndications(batch);
    manager.drain();
    EXPECT_EQ((std::vector<std::string>{
                  "Received 1 NULL indication arguments",
                  "2 indications received while indications are disabled; the first of type Test_Alert"}),
              log.texts("deliverIndication"));
    EXPECT_TRUE(deliveries.all().empty());
}

TEST_F(SmisMatching, APassFillingALineItStartedStillDeliversAll)
{
    // A queue of two bounds each line to one delivery: the second match of
    // the pass for the same destination waits for the first to leave.
    TestManager m(2, 2);
    m.adapters = manager.adapters;
    WXNSmrPtr<IWexaObject> d = addDestination("d1");
    WXNSmrPtr<IWexaObject> f1 = addFilter("f1", "SELECT * FROM Test_Alert");
    WXNSmrPtr<IWexaObject> f2 = addFilter("f2", "SELECT * FROM Test_Alert");
    subscribe("s1", f1, d);
    subscribe("s2", f2, d);
    m.interop = manager.interop;
    std::promise<void> matched;
    std::future<void> done = matched.get_future();
    std::thread pass([&] {
        m.processIndication("root/src", alert());
        matched.set_value();
    });
    const bool ended = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended)
        m.stop();  // lets the waiting pass go, so the test ends
    pass.join();
    ASSERT_TRUE(ended) << "the pass waited for a line it had not started";
    m.drain();
    EXPECT_EQ((std::vector<std::string>{"d1", "d1"}), destinationsOf(deliveries.all()));
}

// A full line is no failed delivery: what it cannot hold waits in the
// store, in order, and the held listener gets all of it once it answers;
// without room in the store the rest is not kept, and the log says so
// with the counts. Either way no policy is applied and no other line waits.
TEST_F(SmisMatching, AFullLineWaitsInTheStoreAndHoldsBackNoOtherLine)
{
    const struct {
        const char* name;
        bool store;
        std::vector<std::string> heldAfterRelease;
        std::vector<std::string> storeLines;
    } cases[] = {
        {"with a store",
         true,
         {"held a1", "held a2", "held a3", "held a4"},
         {"Deliveries to destination 'held' wait in the indication store: its line holds 2 in memory",
          "Deliveries to destination 'held' no longer wait in the indication store; 2 went through it"}},
        {"without one",
         false,
         {"held a1", "held a2"},
         {"Indication store full (0 of 0 bytes): deliveries to destination 'held' that its line "
          "cannot hold are not kept; 2 wait in its line, 0 in the store",
          "Indication store: 2 deliveries to destination 'held' were not kept while it was full"}},
    };
    for (const auto& c : cases) {
        log.clear();
        DeliveryLog heard;
        wxn_test::ScratchDir scratch;
        // Two delivery workers and lines of two.
        TestManager m(4, 2);
        if (c.store)
            m.storeDirectory = scratch.path() + "/indications";
        HoldingAdapter* adapter = new HoldingAdapter(&heard);
        m.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(adapter)};
        m.interop.clear();
        const WXNSmrPtr<IWexaObject> f = filter("f1", "SELECT * FROM Test_Alert");
        m.interop["CIM_IndicationFilter"].push_back(f);
        for (const char* name : {"live", "held"}) {
            const WXNSmrPtr<IWexaObject> d = Builder("interop", "CIM_ListenerDestinationCIMXML", name)
                                                 .set("Destination", "http://listener/");
            m.interop["CIM_ListenerDestination"].push_back(d);
            Builder b("interop", "CIM_IndicationSubscription", (std::string("s-") + name).c_str());
            b.ref("Filter", f).ref("Handler", d).set("OnFatalErrorPolicy", uint16(3));
            m.interop["CIM_AbstractIndicationSubscription"].push_back(b);
        }

        // The held destination's worker holds the first, the next two fill
        // its line, and the last two find it full; the live listener takes
        // each before the next pass.
        std::promise<void> passes;
        std::future<void> done = passes.get_future();
        std::thread matcher([&] {
            for (const char* d : {"a0", "a1", "a2", "a3", "a4"}) {
                m.processIndication("root/src", alert(d));
                // Both take the first, then the live listener alone.
                if (!adapter->waitForTaken(2 + static_cast<size_t>(d[1] - '0')))
                    break;
            }
            passes.set_value();
        });
        const bool ended = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        std::vector<std::string> taken = adapter->taken();
        adapter->release();
        if (!ended)
            m.stop();  // lets a waiting pass go, so the test ends
        matcher.join();
        ASSERT_TRUE(ended) << c.name << ": a full line held the matcher back";
        // Taken at once: both first, then the live listener's alone while
        // the held one waits.
        ASSERT_EQ(6u, taken.size()) << c.name;
        std::sort(taken.begin(), taken.begin() + 2);
        EXPECT_EQ((std::vector<std::string>{"held a0", "live a0", "live a1", "live a2", "live a3",
                                            "live a4"}),
                  taken)
            << c.name;
        // Answering, the held listener gets what its line and the store kept.
        ASSERT_TRUE(adapter->waitForTaken(6 + c.heldAfterRelease.size())) << c.name;
        m.drain();
        taken = adapter->taken();
        EXPECT_EQ(c.heldAfterRelease, std::vector<std::string>(taken.begin() + 6, taken.end()))
            << c.name;
        EXPECT_TRUE(m.changes.empty()) << c.name;
        std::vector<std::string> lines = log.texts("deliver");
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) {
                                       return l.rfind("Attempting to deliver", 0) == 0 ||
                                              l.rfind("Indication delivery successful", 0) == 0;
                                   }),
                    lines.end());
        EXPECT_EQ(c.storeLines, lines) << c.name;
    }
}

// ---- normalisation and slicing ----------------------------------------------

// An instance named on the host given, embedded in a value.
WXNSmrPtr<IWexaValue> embeddedDisk(const char* host)
{
    WXNSmrPtr<CWexaObject::PropertyList> keys(new CWexaObject::PropertyList);
    keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("DeviceID", text("disk1"), true)));
    WXNSmrPtr<IWexaObject> disk(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(host, "root/src")), "Test_Disk",
        WXNString(), keys));
    return WXNSmrPtr<IWexaValue>(new CWexaValue(disk));
}

TEST_F(SmisMatching, NormalizingFillsTheNamespaceAndTheModelPath)
{
    manager.hostName = "H";
    manager.enableIndications();
    struct Case {
        const char* name;
        bool withModelPath;
        const char* host;  // of the embedded instance's path
        const char* expected;
    } cases[] = {
        {"advertised host", true, "", "//H/root/src:Test_Disk.DeviceID=\"disk1\""},
        {"localhost is replaced", true, "localhost", "//H/root/src:"},
        {"own host wins", true, "array9", "//array9/root/src:"},
        {"no model path asked for", false, "", "<absent>"},
    };
    for (const Case& c : cases) {
        Builder b("", "CIM_InstModification");
        b.set("SourceInstance", embeddedDisk(c.host));
        if (c.withModelPath)
            b.set("SourceInstanceModelPath", "");
        WXNSmrPtr<IWexaObject> raw = b;
        WXNSmrPtr<IWexaObject> normalized = manager.normalizeIndication(raw);
        EXPECT_EQ("root/vantor/qumo", str(IWexaObject::getLocalNameSpace(normalized))) << c.name;
        const std::string path = valueOf(normalized, "SourceInstanceModelPath");
        EXPECT_EQ(0u, path.find(c.expected)) << c.name << ": " << path;
        // The indication given is not changed.
        EXPECT_EQ(c.withModelPath ? "" : "<absent>", valueOf(raw, "SourceInstanceModelPath"));
    }
}

TEST_F(SmisMatching, SlicingCutsToTheParentOrLeavesTheIndication)
{
    WXNSmrPtr<IWexaObject> indication = alert();
    WXNSmrPtr<IWexaObject> slice =
        manager.sliceToParent(indication, classPath("root/src", "CIM_AlertIndication"));
    EXPECT_EQ("CIM_AlertIndication", str(slice->getClassName()));
    EXPECT_EQ("", str(IWexaObject::getLocalNameSpace(slice)));
    EXPECT_EQ(2u, slice->getNumberOfProperties(true));  // Description, PerceivedSeverity
    EXPECT_EQ("<absent>", valueOf(slice, "Extra"));
    EXPECT_EQ("x", valueOf(indication, "Extra"));  // the original is untouched
    struct Case {
        const char* nameSpace;
        const char* className;
    } unchanged[] = {{"root/src", "TEST_ALERT"}, {"root/src", "No_Such_Class"}};
    for (const Case& c : unchanged)
        EXPECT_EQ(indication.Get(),
                  manager.sliceToParent(indication, classPath(c.nameSpace, c.className)).Get())
            << c.className;
    EXPECT_EQ(indication.Get(),
              manager.sliceToParent(indication, WXNSmrPtr<IWexaInstanceName>()).Get());
}

// An adapter that takes longer for some indications than for others, so
// that workers left to themselves would finish them out of order.
class UnevenAdapter : public Adapter {
public:
    explicit UnevenAdapter(DeliveryLog* log) : Adapter("CIMXML", Adapter::YES, true, log) {}
    bool deliverIndication(WXNString nameSpace, WXNSmrPtr<IWexaObject> indication,
                           WXNSmrPtr<IWexaObject> destination, PropertyList list) override
    {
        const std::string n = valueOf(indication, "Description");
        std::this_thread::sleep_for(std::chrono::microseconds(n.empty() ? 0 : (n.back() % 3) * 700));
        return Adapter::deliverIndication(nameSpace, indication, destination, list);
    }
};

// Indications handed in one after the other reach each listener in that
// order, each once, however many workers match and deliver them.
TEST(SmisOrder, EachListenerGetsTheIndicationsInTheOrderTheyWereHandedIn)
{
    InstalledRepository repository;
    repository.registerInterop("interop");
    ServerLog log;
    DeliveryLog deliveries;
    // Four workers match, four deliver.
    TestManager manager{8, 200};
    manager.adapters = {WXNSmrPtr<IWexaProtocolAdapter>(new UnevenAdapter(&deliveries))};
    const WXNSmrPtr<IWexaObject> f = filter("f1", "SELECT * FROM CIM_AlertIndication");
    manager.interop["CIM_IndicationFilter"].push_back(f);
    for (const char* name : {"d1", "d2"}) {
        WXNSmrPtr<IWexaObject> d =
            Builder("interop", "CIM_ListenerDestinationCIMXML", name).set("Destination", "http://listener/");
        manager.interop["CIM_ListenerDestination"].push_back(d);
        Builder b("interop", "CIM_IndicationSubscription", (std::string("s-") + name).c_str());
        b.ref("Filter", f).ref("Handler", d);
        manager.interop["CIM_AbstractIndicationSubscription"].push_back(b);
    }
    manager.enableIndications();
    std::vector<std::string> handedIn;
    for (int i = 0; i < 120; ++i) {
        handedIn.push_back("alert " + std::to_string(i));
        manager.deliverIndication("root/src", Builder("root/src", "Test_Alert")
                                                  .set("Description", handedIn.back().c_str())
                                                  .set("PerceivedSeverity", uint16(6)));
    }
    // Every delivery before the pools close, which would refuse the rest.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (deliveries.all().size() < 2 * handedIn.size() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    manager.drain();
    std::map<std::string, std::vector<std::string> > heard;
    for (const Delivery& d : deliveries.all())
        heard[valueOf(d.destination, "Name")].push_back(valueOf(d.indication, "Description"));
    EXPECT_EQ(handedIn, heard["d1"]);
    EXPECT_EQ(handedIn, heard["d2"]);
    EXPECT_EQ(2u, heard.size());
}

}  // namespace
