// The session and its cache over a local operation that the test feeds
// itself: batch sizes and ends of sequence, the three result groups, the
// filter rules, caching, the pull lock and the recorded status.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "LocalAssociatorsOperation.h"
#include "LocalEnumerateInstanceNamesOperation.h"
#include "LocalEnumerateInstancesOperation.h"
#include "PulledEnumerationSession.h"
#include "../../ProtocolAdapter/Common/test/StillProducer.h"
#include "WXNCIMStatus.h"
#include "WXNValMap.h"

namespace {

std::string text(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

// A sink that keeps what a pull delivers.
template <class T>
class Sink : public qumo::IMultiResponse<T> {
public:
    void Close() override {}
    bool add(T item, bool) override
    {
        items.push_back(item);
        return true;
    }
    void setErrorCode(int) override {}
    std::vector<T> items;
};

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > Properties;

WXNSmrPtr<IWexaProperty> stringProperty(const char* name, const char* value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        name, value ? WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value))) : WXNSmrPtr<IWexaValue>(),
        key));
}

// An instance of Test_Disk with key Id and the given extra properties.
WXNSmrPtr<IWexaObject> disk(const std::string& id, std::vector<WXNSmrPtr<IWexaProperty> > more = {})
{
    Properties properties(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    properties->append(stringProperty("Id", id.c_str(), true));
    for (const WXNSmrPtr<IWexaProperty>& p : more)
        properties->append(p);
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject("root/t", "Test_Disk", id.c_str(), properties));
}

std::string idOf(const WXNSmrPtr<IWexaInstanceName>& path)
{
    return text(path->getKeyPropertyAt(0)->getValue()->getAsString());
}
std::string ids(const std::vector<WXNSmrPtr<IWexaObject> >& items)
{
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : ",") + idOf(i->getInstanceName());
    return s;
}
std::string ids(const std::vector<WXNSmrPtr<IWexaInstanceName> >& items)
{
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : ",") + idOf(i);
    return s;
}
std::string ids(const std::vector<WXNSmrPtr<IWexaValue> >& items)
{
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : ",") + idOf(i->getObject()->getInstanceName());
    return s;
}

// A reference value whose text carries escaped quotes.
class EscapedReference : public IWexaValue {
public:
    explicit EscapedReference(const char* text)
        : _text(text), _type(new CWexaType("Test_Disk", false, true, false, false, false))
    {
    }
    const WXNSmrPtr<IWexaType> getType() const override { return _type; }
    WXNString getAsString() const override { return _text; }

private:
    WXNString _text;
    WXNSmrPtr<IWexaType> _type;
};

// A local EnumerateInstances whose results the test writes: all of them
// at once into an unbounded collection, which is then complete.
WXNSmrPtr<IWexaOperation> fedInstances(const std::vector<WXNSmrPtr<IWexaObject> >& results)
{
    WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op(new qumo::LocalEnumerateInstancesOperation(
        "root/t", "Test_Disk", WXNSmrPtr<qumo::security::ISecurityToken>(), 0, true, false,
        WXNSmrPtr<WXNValSlist<WXNString> >()));
    {
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = op->getResponse();
        op->allowComplete();
        for (const auto& r : results)
            writer->add(r, true);
    }
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    return base;
}

std::vector<WXNSmrPtr<IWexaObject> > disks(int n)
{
    std::vector<WXNSmrPtr<IWexaObject> > v;
    for (int i = 1; i <= n; ++i)
        v.push_back(disk("d" + std::to_string(i)));
    return v;
}

// A bounded operation whose writer the test holds: a pull waits until the
// test adds a result or drops the writer.
struct Held {
    WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op;
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer;
    WXNSmrPtr<IWexaOperation> base;
};

Held heldOperation()
{
    Held held;
    held.op = new qumo::LocalEnumerateInstancesOperation(
        "root/t", "Test_Disk", WXNSmrPtr<qumo::security::ISecurityToken>(), 3, true, false,
        WXNSmrPtr<WXNValSlist<WXNString> >());
    held.writer = held.op->getResponse();
    held.op->allowComplete();
    CopySmrPtr(held.base, held.op);
    return held;
}

// One pull of instances: "ids|eos".
std::string pullInstances(PulledEnumerationSession& session, unsigned int max)
{
    WXNSmrPtr<Sink<WXNSmrPtr<IWexaObject> > > sink(new Sink<WXNSmrPtr<IWexaObject> >());
    PulledEnumerationSession::InstanceResponse response;
    CopySmrPtr(response, sink);
    bool eos = false;
    session.pull(max, response, eos);
    return ids(sink->items) + (eos ? "|end" : "|more");
}

}  // namespace

TEST(PulledEnumerationSession, BatchesAndEndsOfSequence)
{
    const struct {
        int results;
        std::vector<unsigned int> pulls;
        std::vector<std::string> answers;
    } cases[] = {
        {5, {3, 3}, {"d1,d2,d3|more", "d4,d5|end"}},
        {3, {3}, {"d1,d2,d3|end"}},
        {2, {0, 0, 5}, {"|more", "|more", "d1,d2|end"}},
        {0, {0}, {"|end"}},
        {1, {1, 1}, {"d1|end", "|end"}},
    };
    for (const auto& c : cases) {
        PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCES,
                                         fedInstances(disks(c.results)), 0);
        for (size_t i = 0; i < c.pulls.size(); ++i)
            EXPECT_EQ(c.answers[i], pullInstances(session, c.pulls[i]))
                << c.results << " results, pull " << i;
    }
    // The same answers from a bounded operation whose provider is still
    // delivering while the pulls run.
    for (const auto& c : cases) {
        Held held = heldOperation();
        const std::vector<WXNSmrPtr<IWexaObject> > results = disks(c.results);
        {
            PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCES, held.base, 0);
            actest::StillProducer provider(
                [&](int i) { return held.writer->add(results[i], true); }, c.results,
                [&] { held.writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(); });
            for (size_t i = 0; i < c.pulls.size(); ++i)
                EXPECT_EQ(c.answers[i], pullInstances(session, c.pulls[i]))
                    << c.results << " results from a provider, pull " << i;
        }
    }
}

// While a pull of N runs, the provider runs N ahead of the client, without
// waiting for the pull to take each; a pull that leaves the sequence open
// lets it make the next N too (an open of none, the most a session makes
// ahead), beyond the three it may always run ahead. So a client pulling in
// turn finds its next batch made, and a client that stops pulling holds the
// provider within what it asked for. Counted once the provider sleeps.
TEST(PulledEnumerationSession, TheProviderRunsAheadByWhatThePullsAskFor)
{
    Held held = heldOperation();
    const std::vector<WXNSmrPtr<IWexaObject> > results = disks(20);
    PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCES, held.base, 0);
    actest::StillProducer provider(
        [&](int i) { return held.writer->add(results[i], true); }, 20,
        [&] { held.writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(); });
    EXPECT_EQ(3, provider.acceptedWhenStill()) << "before the first pull";
    // A response that looks at the provider when the pull hands it its
    // first result.
    struct Watching : Sink<WXNSmrPtr<IWexaObject> > {
        bool add(WXNSmrPtr<IWexaObject> item, bool wait) override
        {
            if (items.empty())
                acceptedAtFirst = look();
            return Sink<WXNSmrPtr<IWexaObject> >::add(item, wait);
        }
        std::function<int()> look;
        int acceptedAtFirst = -1;
    };
    Watching* watching = new Watching();
    watching->look = [&provider] { return provider.acceptedWhenStill(); };
    PulledEnumerationSession::InstanceResponse response;
    CopySmrPtr(response, WXNSmrPtr<Watching>(watching));
    bool eos = true;
    session.pull(5, response, eos);
    EXPECT_EQ("d1,d2,d3,d4,d5", ids(watching->items));
    EXPECT_FALSE(eos);
    EXPECT_EQ(8, watching->acceptedAtFirst) << "the pull's five and three beyond, one taken";
    EXPECT_EQ(13, provider.acceptedWhenStill()) << "five delivered, the next five made, three beyond";
    EXPECT_EQ("d6,d7|more", pullInstances(session, 2));
    EXPECT_EQ(13, provider.acceptedWhenStill()) << "seven delivered from what was made";
    EXPECT_EQ("d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20|end", pullInstances(session, 50));
    EXPECT_EQ(20, provider.acceptedWhenStill());

    // After an open of none, the most a session makes ahead.
    const int many = static_cast<int>(PulledEnumerationSession::PrefetchedPerSession) + 10;
    const std::vector<WXNSmrPtr<IWexaObject> > more = disks(many);
    Held opened = heldOperation();
    actest::StillProducer second(
        [&](int i) { return opened.writer->add(more[i], true); }, many,
        [&] { opened.writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(); });
    // Destroyed first: it drains what the provider has left.
    PulledEnumerationSession fresh(IWexaOperation::ENUMERATE_INSTANCES, opened.base, 0);
    EXPECT_EQ("|more", pullInstances(fresh, 0));
    EXPECT_EQ(many - 7, second.acceptedWhenStill()) << "the most made ahead and three beyond";
}

// What sessions make ahead of pulls not yet asked for is bounded over all
// of them: once it is spent a session runs three ahead between pulls, and
// a session that ends gives its share back.
TEST(PulledEnumerationSession, WhatIsMadeAheadIsBoundedOverAllSessions)
{
    const unsigned int each = PulledEnumerationSession::PrefetchedPerSession;
    ASSERT_EQ(PulledEnumerationSession::PrefetchedOverall, PulledEnumerationSession::prefetchBudgetLeft());
    {
        // Providers without a bound run ahead anyway: such a session spends
        // none of it.
        PulledEnumerationSession unbounded(IWexaOperation::ENUMERATE_INSTANCES, fedInstances(disks(20)), 0);
        EXPECT_EQ("d1,d2,d3,d4,d5|more", pullInstances(unbounded, 5));
        EXPECT_EQ(PulledEnumerationSession::PrefetchedOverall, PulledEnumerationSession::prefetchBudgetLeft());
    }
    const size_t spenders = PulledEnumerationSession::PrefetchedOverall / each;
    const std::vector<WXNSmrPtr<IWexaObject> > results = disks(static_cast<int>(each) + 10);
    // The session goes first and drains what its provider has left.
    struct Spender {
        Held held;
        std::unique_ptr<actest::StillProducer> provider;
        std::unique_ptr<PulledEnumerationSession> session;
    };
    std::vector<std::unique_ptr<Spender> > spent;
    for (size_t i = 0; i < spenders; ++i) {
        std::unique_ptr<Spender> s(new Spender);
        s->held = heldOperation();
        s->session.reset(new PulledEnumerationSession(IWexaOperation::ENUMERATE_INSTANCES, s->held.base, 0));
        Held& h = s->held;
        s->provider.reset(new actest::StillProducer(
            [&results, &h](int n) { return h.writer->add(results[n], true); }, static_cast<int>(results.size()),
            [&h] { h.writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(); }));
        EXPECT_EQ("|more", pullInstances(*s->session, 0));
        EXPECT_EQ(static_cast<int>(each) + 3, s->provider->acceptedWhenStill()) << "session " << i;
        spent.push_back(std::move(s));
    }
    EXPECT_EQ(0u, PulledEnumerationSession::prefetchBudgetLeft());

    Held held = heldOperation();
    const std::vector<WXNSmrPtr<IWexaObject> > late = disks(20);
    {
        actest::StillProducer provider(
            [&](int i) { return held.writer->add(late[i], true); }, 20,
            [&] { held.writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(); });
        PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCES, held.base, 0);
        EXPECT_EQ("d1,d2,d3,d4,d5|more", pullInstances(session, 5));
        EXPECT_EQ(8, provider.acceptedWhenStill()) << "nothing left to make ahead with";
        spent.pop_back();
        EXPECT_EQ(each, PulledEnumerationSession::prefetchBudgetLeft()) << "an ended session's share";
        EXPECT_EQ("d6,d7|more", pullInstances(session, 2));
        EXPECT_EQ(12, provider.acceptedWhenStill()) << "seven delivered, the next two made, three beyond";
        EXPECT_EQ(each - 2, PulledEnumerationSession::prefetchBudgetLeft());
    }
    spent.clear();
    EXPECT_EQ(PulledEnumerationSession::PrefetchedOverall, PulledEnumerationSession::prefetchBudgetLeft());
}

TEST(PulledEnumerationSession, TheFilterMap)
{
    auto arrayProperty = [](std::vector<const char*> entries) {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
        for (const char* e : entries)
            list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(e))));
        return WXNSmrPtr<IWexaProperty>(
            new CWexaProperty("Tags", WXNSmrPtr<IWexaValue>(new CWexaValue(list, CWexaType::string)), false));
    };
    // A reference whose text escapes its key quotes; the filter writes them as &quot;.
    WXNSmrPtr<IWexaValue> peer(new EscapedReference("Test_Disk.Id=\\\"d1\\\""));
    const std::string quoted = "Test_Disk.Id=&quot;d1&quot;";
    const std::string other = "Test_Disk.Id=&quot;d2&quot;";
    auto refProperty = [&]() { return WXNSmrPtr<IWexaProperty>(new CWexaProperty("Peer", peer, false)); };
    const struct {
        const char* what;
        const char* name;
        const char* expected;
        WXNSmrPtr<IWexaObject> item;
        bool passes;
    } cases[] = {
        {"equal string", "Name", "disk1", disk("a", {stringProperty("Name", "disk1")}), true},
        {"case differs", "Name", "disk1", disk("a", {stringProperty("Name", "Disk1")}), false},
        {"other value", "Name", "disk1", disk("a", {stringProperty("Name", "disk2")}), false},
        {"no such property", "Name", "disk1", disk("a"), true},
        {"null value", "Name", "disk1", disk("a", {stringProperty("Name", nullptr)}), false},
        {"array holds it", "Tags", "Fast", disk("a", {arrayProperty({"slow", "fast"})}), true},
        {"array lacks it", "Tags", "fast", disk("a", {arrayProperty({"slower"})}), false},
        {"reference with quotes", "Peer", quoted.c_str(), disk("a", {refProperty()}), true},
        {"reference differs", "Peer", other.c_str(), disk("a", {refProperty()}), false},
    };
    for (const auto& c : cases) {
        PulledEnumerationSession::FilterMap filter(
            new WXNValMap<WXNString, WXNString>(hashKeyWXNString, 8));
        filter->insert(c.name, c.expected);
        PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCES,
                                         fedInstances({c.item}), 0, filter);
        EXPECT_EQ(c.passes ? "a|end" : "|end", pullInstances(session, 5)) << c.what;
    }
    // Dropped items do not count towards the batch.
    PulledEnumerationSession::FilterMap filter(new WXNValMap<WXNString, WXNString>(hashKeyWXNString, 8));
    filter->insert("Name", "x");
    PulledEnumerationSession session(
        IWexaOperation::ENUMERATE_INSTANCES,
        fedInstances({disk("a", {stringProperty("Name", "y")}), disk("b", {stringProperty("Name", "x")}),
                      disk("c", {stringProperty("Name", "y")}), disk("d", {stringProperty("Name", "x")})}),
        0, filter);
    EXPECT_EQ("b|more", pullInstances(session, 1));
    EXPECT_EQ("d|end", pullInstances(session, 1));
}

TEST(PulledEnumerationSession, PathsAndValuesAndCachingKeepTheOrder)
{
    // Paths, cached part-way.
    WXNSmrPtr<qumo::LocalEnumerateInstanceNamesOperation> names(
        new qumo::LocalEnumerateInstanceNamesOperation("root/t", "Test_Disk",
                                                       WXNSmrPtr<qumo::security::ISecurityToken>(), 0));
    {
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > writer = names->getResponse();
        names->allowComplete();
        for (const auto& d : disks(4))
            writer->add(d->getInstanceName(), true);
    }
    WXNSmrPtr<IWexaOperation> namesOp;
    CopySmrPtr(namesOp, names);
    PulledEnumerationSession pathSession(IWexaOperation::ENUMERATE_INSTANCENAMES, namesOp, 0);
    WXNSmrPtr<Sink<WXNSmrPtr<IWexaInstanceName> > > pathSink(new Sink<WXNSmrPtr<IWexaInstanceName> >());
    PulledEnumerationSession::PathResponse pathResponse;
    CopySmrPtr(pathResponse, pathSink);
    bool eos = false;
    pathSession.pull(1, pathResponse, eos);
    pathSession.startCaching();
    pathSession.pull(5, pathResponse, eos);
    EXPECT_EQ("d1,d2,d3,d4", ids(pathSink->items));
    EXPECT_TRUE(eos);

    // Values, pulled as values and as instances; a value without an
    // instance is passed over.
    WXNSmrPtr<IWexaInstanceName> source = disk("s")->getInstanceName();
    WXNSmrPtr<qumo::LocalAssociatorsOperation> assoc(new qumo::LocalAssociatorsOperation(
        "root/t", source, WXNSmrPtr<qumo::security::ISecurityToken>(), 0, "", "", "", "", false,
        WXNSmrPtr<WXNValSlist<WXNString> >()));
    {
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > writer = assoc->getResponse();
        assoc->allowComplete();
        writer->add(WXNSmrPtr<IWexaValue>(new CWexaValue(disk("v1"))), true);
        writer->add(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("not an instance"))), true);
        writer->add(WXNSmrPtr<IWexaValue>(new CWexaValue(disk("v2"))), true);
        writer->add(WXNSmrPtr<IWexaValue>(new CWexaValue(disk("v3"))), true);
    }
    EXPECT_EQ("Associators", text(assoc->getOperationName()));
    EXPECT_EQ("Test_Disk", text(assoc->getClassName())) << "the class of the source path";
    WXNSmrPtr<IWexaOperation> assocOp;
    CopySmrPtr(assocOp, assoc);
    PulledEnumerationSession valueSession(IWexaOperation::ASSOCIATORS, assocOp, 0);
    WXNSmrPtr<Sink<WXNSmrPtr<IWexaValue> > > valueSink(new Sink<WXNSmrPtr<IWexaValue> >());
    PulledEnumerationSession::ValueResponse valueResponse;
    CopySmrPtr(valueResponse, valueSink);
    valueSession.pull(2, valueResponse, eos);
    EXPECT_EQ("v1,v2", ids(valueSink->items));
    EXPECT_FALSE(eos);
    valueSession.startCaching();
    EXPECT_EQ("v3|end", pullInstances(valueSession, 5));
}

// The time-out sweeper starts caching only when no pull holds the session:
// a pull may be waiting on its client, and the sweeper holds every session.
TEST(PulledEnumerationSession, CachingByTheSweeperNeverWaitsForAPull)
{
    WXNSmrPtr<qumo::LocalEnumerateInstanceNamesOperation> names(
        new qumo::LocalEnumerateInstanceNamesOperation("root/t", "Test_Disk",
                                                       WXNSmrPtr<qumo::security::ISecurityToken>(), 0));
    {
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > writer = names->getResponse();
        names->allowComplete();
        for (const auto& d : disks(3))
            writer->add(d->getInstanceName(), true);
    }
    WXNSmrPtr<IWexaOperation> namesOp;
    CopySmrPtr(namesOp, names);
    PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCENAMES, namesOp, 0);

    // A client that reads its first result only when let go.
    struct SlowClient : Sink<WXNSmrPtr<IWexaInstanceName> > {
        bool add(WXNSmrPtr<IWexaInstanceName> item, bool wait) override
        {
            if (items.empty()) {
                reading.set_value();
                letGo.get_future().wait();
            }
            return Sink<WXNSmrPtr<IWexaInstanceName> >::add(item, wait);
        }
        std::promise<void> reading;
        std::promise<void> letGo;
    };
    SlowClient* client = new SlowClient();
    PulledEnumerationSession::PathResponse response;
    CopySmrPtr(response, WXNSmrPtr<SlowClient>(client));
    std::future<void> reading = client->reading.get_future();
    std::future<void> pull = std::async(std::launch::async, [&] {
        bool eos = false;
        session.pull(1, response, eos);
    });
    reading.wait();
    EXPECT_FALSE(session.tryStartCaching());
    EXPECT_FALSE(session.cachingStarted());
    client->letGo.set_value();
    pull.get();
    EXPECT_TRUE(session.tryStartCaching());
    EXPECT_TRUE(session.cachingStarted());
    bool eos = false;
    session.pull(5, response, eos);
    EXPECT_EQ("d1,d2,d3", ids(client->items));
    EXPECT_TRUE(eos);
}

TEST(PulledEnumerationSession, OnePullAtATimeAndTheRecordedStatus)
{
    // A bounded operation whose writer the test holds open keeps a pull waiting.
    Held held = heldOperation();
    WXNSmrPtr<qumo::LocalEnumerateInstancesOperation>& op = held.op;
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >& writer = held.writer;
    WXNSmrPtr<PulledEnumerationSession> session(
        new PulledEnumerationSession(IWexaOperation::ENUMERATE_INSTANCES, held.base, 7));
    EXPECT_EQ(7u, session->secondsLeft());
    EXPECT_EQ(6u, session->decSecondsLeft());
    EXPECT_EQ(1u, session->age());
    EXPECT_EQ(2u, session->age());

    // While it waits, the session's lock is taken: a second pull and a
    // close's try are refused. The probe below is such a try, so a pull
    // that meets it is refused too and is started again.
    std::future<std::string> waiting;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool busy = false;
    while (!busy && std::chrono::steady_clock::now() < deadline) {
        if (!waiting.valid() || waiting.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            if (waiting.valid()) {
                try {
                    ADD_FAILURE() << "the pull ended without results: " << waiting.get();
                } catch (const WexaBaseException& e) {
                    EXPECT_EQ("Another Pull operation is in progress", text(e.getMessage()));
                }
            }
            waiting = std::async(std::launch::async, [session] { return pullInstances(*session, 2); });
        }
        if (session->lock()) {
            session->unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            busy = true;
        }
    }
    if (!busy)
        writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >();  // lets the session end
    ASSERT_TRUE(busy);
    try {
        pullInstances(*session, 1);
        ADD_FAILURE() << "second pull accepted";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(CIM_ERR_FAILED, e.getCode());
        EXPECT_EQ("Another Pull operation is in progress", text(e.getMessage()));
    }
    EXPECT_EQ(6u, session->decSecondsLeft());
    EXPECT_EQ(6u, session->secondsLeft()) << "a refused pull leaves the count";
    writer->add(disk("d1"), true);
    // A failure recorded after a delivery: this pull keeps its result and
    // leaves the sequence open; the next reports the failure.
    op->setErrorContext(WexaBaseException("", "test", "", "provider broke", CIM_ERR_NOT_FOUND));
    writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >();
    ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(20)));
    EXPECT_EQ("d1|more", waiting.get());
    for (int i = 0; i < 2; ++i) {
        try {
            pullInstances(*session, 2);
            ADD_FAILURE() << "failure not reported, pull " << i;
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(CIM_ERR_NOT_FOUND, e.getCode());
            EXPECT_EQ("provider broke", text(e.getMessage()));
        }
    }
    EXPECT_EQ(7u, session->secondsLeft()) << "each pull starts the count again";
}

// The time-out is a minimum counted from the end of the last request: the
// test reads the clock around each request, so no sleep decides anything.
TEST(PulledEnumerationSession, LivesAtLeastItsTimeoutAfterItsLastRequest)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::nanoseconds tick(1);
    const Clock::time_point beforeOpen = Clock::now();
    PulledEnumerationSession session(IWexaOperation::ENUMERATE_INSTANCES,
                                     fedInstances(disks(3)), 1);
    const Clock::time_point afterOpen = Clock::now();
    EXPECT_FALSE(session.expiredAt(beforeOpen + std::chrono::seconds(1) - tick));
    EXPECT_TRUE(session.expiredAt(afterOpen + std::chrono::seconds(1)));

    // A pull moves the time-out on from its own end.
    const Clock::time_point beforePull = Clock::now();
    EXPECT_EQ("d1|more", pullInstances(session, 1));
    const Clock::time_point afterPull = Clock::now();
    EXPECT_FALSE(session.expiredAt(beforePull + std::chrono::seconds(1) - tick));
    EXPECT_FALSE(session.expiredAt(afterOpen + std::chrono::seconds(1)));
    EXPECT_TRUE(session.expiredAt(afterPull + std::chrono::seconds(1)));

    // While a pull runs the session does not end, however long it takes.
    Held held = heldOperation();
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >& writer = held.writer;
    WXNSmrPtr<PulledEnumerationSession> waiting(
        new PulledEnumerationSession(IWexaOperation::ENUMERATE_INSTANCES, held.base, 1));
    std::future<std::string> pull =
        std::async(std::launch::async, [waiting] { return pullInstances(*waiting, 1); });
    // The pull waits for a result the test has not given yet.
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (waiting->expiredAt(Clock::now() + std::chrono::hours(1)) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(waiting->expiredAt(Clock::now() + std::chrono::hours(1)));
    EXPECT_FALSE(waiting->lock());
    writer->add(disk("late"), true);
    writer = WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >();
    ASSERT_EQ(std::future_status::ready, pull.wait_for(std::chrono::seconds(20)));
    EXPECT_EQ("late|end", pull.get());
    const Clock::time_point afterLatePull = Clock::now();
    EXPECT_TRUE(waiting->expiredAt(afterLatePull + std::chrono::seconds(1)));

    // Time-out 0: never.
    PulledEnumerationSession forever(IWexaOperation::ENUMERATE_INSTANCES, fedInstances(disks(1)),
                                     0);
    EXPECT_FALSE(forever.expiredAt(Clock::now() + std::chrono::hours(24 * 365)));
}

TEST(PulledEnumerationSession, AKindWithoutAGroupFails)
{
    try {
        PulledEnumerationSession session(IWexaOperation::GET_INSTANCE, fedInstances({}), 0);
        pullInstances(session, 1);
        ADD_FAILURE() << "pull of a session without a group";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("reached default case", text(e.getMessage()));
        EXPECT_EQ(CIM_ERR_FAILED, e.getCode());
    }
}
