// Synchronous and pooled enumeration of the provider session base, through
// the test provider.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "ProviderSupport.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/base/AcdsCollector.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "support/ExpectFailure.h"
#include "support/LogCapture.h"

namespace tirsatest::provider {
namespace {

namespace base = com::vantor::pelk::tirsa::api::base;
using api::Type;
using api::Value;

bool pooled(const api::Session::InstanceIteratorRef& it)
{
    return dynamic_cast<base::AcdsAsyncIterator*>(it.get()) != nullptr;
}

// Waits up to ten seconds for the condition.
template <class F>
bool eventually(F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class AsyncCollectionTest : public ::testing::Test {
protected:
    // A task that is still finishing holds its session: release until
    // every session made is gone.
    ~AsyncCollectionTest() override
    {
        sessions.clear();
        EXPECT_TRUE(eventually([&] {
            api::Session::releaseSessions(false);
            return p.sessionsMade.load() == p.sessionsDestroyed.load();
        }));
    }

    api::SessionRef open(const std::string& id, std::map<std::string, std::string> tags)
    {
        sessions.push_back(api::Session::getSession(id, providerSettings(id, dir.file(id), tags)));
        return sessions.back();
    }

    KeepLoaded loaded;
    Probe& p = loaded.probe();
    TempDir dir;
    std::vector<api::SessionRef> sessions;
};

TEST_F(AsyncCollectionTest, TheClassesAndTheSettingChooseTheWay)
{
    LogCapture log(com::vantor::pelk::bexl::log::Severity_TRACE);
    api::SessionRef plain = open("i1", {{"count", "3"}, {"link.count", "2"}});
    api::SessionRef async = open("i2", {{"count", "3"}, {"link.count", "2"}, {"async_collection", "true"}});
    const api::ClassDef& disk = providerClass(plain, "TST_Disk");
    const api::ClassDef& link = providerClass(plain, "TST_DiskLink");
    const struct {
        const api::SessionRef& session;
        const api::ClassDef& cls;
        bool pooled;
        std::size_t count;
        std::vector<std::string> trace;
    } cases[] = {
        {plain, disk, false, 3, {"TRACE : Collecting root/tirsatest:TST_Disk synchronously."}},
        {async, disk, true, 3, {"TRACE : Collecting root/tirsatest:TST_Disk asynchronously."}},
        {async, link, false, 2, {"TRACE : Collecting root/tirsatest:TST_DiskLink synchronously."}},
        // With the one log control instance; the collectors of the object
        // layer's filter and destination classes each read the subscriptions.
        {async, api::Instance::classDef(), true, 6,
         {"TRACE : Collecting :Instance asynchronously.",
          "TRACE : Collecting :CIM_IndicationSubscription synchronously.",
          "TRACE : Collecting :CIM_IndicationSubscription synchronously."}},
    };
    log.fresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace[0]);
        api::Session::InstanceIteratorRef it = c.session->getInstances(c.cls, api::PropertySet::EMPTY);
        EXPECT_EQ(c.pooled, pooled(it));
        EXPECT_EQ(c.count, drain(*it));
        EXPECT_EQ(c.trace, log.lines("TRACE : Collecting"));
    }
}

TEST_F(AsyncCollectionTest, ACollectionInsideAProducerOnAWorkerIsSynchronous)
{
    api::SessionRef s = open("i1", {{"count", "2"}, {"sub.count", "3"}, {"nested", "true"},
                                    {"async_collection", "true"}});
    api::Session::InstanceIteratorRef it =
        s->getInstances(providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
    EXPECT_TRUE(pooled(it));
    EXPECT_EQ(5u, drain(*it));
    EXPECT_EQ(0, p.nestedAsync.load());
}

// The pooled producer's work is its caller's read: on the worker it reads
// by the caller's token (a change's drafts and locks, were it a change's),
// and by none where the caller read by none.
TEST_F(AsyncCollectionTest, APooledProducerReadsByItsCallersToken)
{
    api::SessionRef s = open("i1", {{"count", "3"}, {"async_collection", "true"}});
    const api::ClassDef& disk = providerClass(s, "TST_Disk");
    const base::ReadToken caller(base::ReadToken(), nullptr);
    {
        const base::ReadToken::Entered in(caller);
        api::Session::InstanceIteratorRef it = s->getInstances(disk, api::PropertySet::EMPTY);
        ASSERT_TRUE(pooled(it));
        EXPECT_EQ(3u, drain(*it));
    }
    EXPECT_TRUE(p.lastReadBy().within(caller.reader()));
    api::Session::InstanceIteratorRef it = s->getInstances(disk, api::PropertySet::EMPTY);
    ASSERT_TRUE(pooled(it));
    EXPECT_EQ(3u, drain(*it));
    EXPECT_TRUE(p.lastReadBy().none());
}

TEST_F(AsyncCollectionTest, TheProducerWaitsWhileSixtyInstancesAreQueued)
{
    api::SessionRef s = open("i1", {{"count", "100"}, {"async_collection", "true"}});
    const long before = p.produced.load();
    api::Session::InstanceIteratorRef it =
        s->getInstances(providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
    ASSERT_TRUE(eventually([&] { return p.produced.load() - before >= 61; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(61, p.produced.load() - before) << "the 61st add waits for room";
    it->next();
    EXPECT_TRUE(eventually([&] { return p.produced.load() - before == 62; }));
    EXPECT_EQ(99u, drain(*it));
}

// The collector form of getInstances: each instance handed on as it is
// produced by a session that streams, after them all by one that does not;
// a failure of the producers ends it after the instances handed on, one of
// the collector's once the producers are done, with nothing handed on after.
TEST_F(AsyncCollectionTest, TheCollectorFormHandsOnWhatTheIteratorWouldGive)
{
    const struct {
        const char* name;
        std::map<std::string, std::string> tags;
        long producedAtFirst;
        long failingAdd;
        std::size_t handedOn;
        const char* error;
    } cases[] = {
        {"gathered", {{"count", "5"}}, 5, 0, 5, nullptr},
        {"streamed", {{"count", "5"}, {"streams", "true"}}, 1, 0, 5, nullptr},
        {"gathered, producer fails", {{"count", "5"}, {"throw.after", "3"}}, -1, 0, 0,
         "Producer stopped after 3 instances."},
        {"streamed, producer fails", {{"count", "5"}, {"throw.after", "3"}, {"streams", "true"}}, 1, 0, 3,
         "Producer stopped after 3 instances."},
        {"gathered, collector fails", {{"count", "5"}}, 5, 2, 1, "collector full"},
        {"streamed, collector fails", {{"count", "5"}, {"streams", "true"}}, 1, 2, 1, "collector full"},
        {"streamed, asynchronous", {{"count", "5"}, {"streams", "true"}, {"async_collection", "true"}}, -1, 0, 5,
         nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api::SessionRef s = open("i" + std::to_string(++n), c.tags);
        const base::AnyClassDefSession& session = dynamic_cast<const base::AnyClassDefSession&>(*s);
        struct Out : api::InstanceCollector {
            bool add(const api::InstanceRef& instance) override
            {
                if (ids.empty())
                    producedAtFirst = theProduced();
                if (failing != 0 && ids.size() + 1 == static_cast<std::size_t>(failing))
                    throw std::runtime_error("collector full");
                ids.push_back(instance->getProperty("Id").getValue().getUint32());
                return true;
            }
            std::function<long()> theProduced;
            long failing = 0;
            long producedAtFirst = -1;
            std::vector<uint32_t> ids;
        } out;
        const long before = p.produced.load();
        out.theProduced = [&] { return p.produced.load() - before; };
        out.failing = c.failingAdd;
        std::string error;
        try {
            session.getInstances(out, providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
        } catch (const std::exception& e) {
            error = e.what();
            if (const api::Exception* oe = dynamic_cast<const api::Exception*>(&e))
                error = oe->detail();
        }
        EXPECT_EQ(c.error != nullptr ? c.error : "", error);
        if (c.producedAtFirst >= 0) {
            EXPECT_EQ(c.producedAtFirst, out.producedAtFirst);
        }
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < c.handedOn; ++i)
            expected.push_back(i);
        EXPECT_EQ(expected, out.ids);
        // The producers ran to their end unless they failed themselves.
        if (c.tags.count("throw.after") == 0) {
            EXPECT_EQ(5, p.produced.load() - before);
        }
    }
}

TEST_F(AsyncCollectionTest, AnEmptyCollectionEndsAtOnce)
{
    api::SessionRef s = open("i1", {{"async_collection", "true"}});
    api::Session::InstanceIteratorRef it =
        s->getInstances(providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
    EXPECT_TRUE(pooled(it));
    EXPECT_FALSE(it->hasNext());
    expectFailure([&] { it->next(); }, {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL,
                                        0, "Attempt to iterate beyond end of collection."});
}

TEST_F(AsyncCollectionTest, AProducerErrorFollowsTheInstancesReadBeforeIt)
{
    api::SessionRef s = open("i1", {{"count", "10"}, {"throw.after", "5"}, {"async_collection", "true"}});
    api::Session::InstanceIteratorRef it =
        s->getInstances(providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
    std::vector<api::InstanceRef> read;
    try {
        while (it->hasNext())
            read.push_back(it->next());
        ADD_FAILURE() << "no error";
    } catch (const api::Exception& e) {
        EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, e.family());
        EXPECT_EQ(7u, e.location());
        EXPECT_STREQ("Producer stopped after 5 instances.", e.detail());
    }
    EXPECT_LE(read.size(), 5u);
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(i, read[i]->getProperty("Id").getValue().getUint32()) << "still valid, in order";
    EXPECT_FALSE(it->hasNext());

    api::SessionRef foreign = open("i2", {{"count", "10"}, {"throw.after", "0"},
                                          {"throw.foreign", "true"}, {"async_collection", "true"}});
    api::Session::InstanceIteratorRef odd =
        foreign->getInstances(providerClass(foreign, "TST_Disk"), api::PropertySet::EMPTY);
    EXPECT_TRUE(odd->hasNext());
    expectFailure([&] { odd->next(); }, {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED,
                                         0, "Unexpected collection error."});
    EXPECT_FALSE(odd->hasNext());

    // The synchronous way hands the error to the caller.
    api::SessionRef sync = open("i3", {{"count", "10"}, {"throw.after", "5"}});
    EXPECT_THROW(sync->getInstances(providerClass(sync, "TST_Disk"), api::PropertySet::EMPTY),
                 api::Exception);
}

TEST_F(AsyncCollectionTest, LeavingEarlyCancelsTheProducer)
{
    api::SessionRef s = open("i1", {{"count", "100"}, {"async_collection", "true"}});
    const int live = p.liveInstances.load();
    p.clearEvents();
    {
        api::Session::InstanceIteratorRef it =
            s->getInstances(providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
        for (int i = 0; i < 3; ++i)
            it->next();
        ASSERT_TRUE(eventually([&] { return p.liveInstances.load() - live >= 60; }));
    }
    EXPECT_TRUE(eventually([&] { return p.liveInstances.load() == live; }))
        << "the task and its queued instances are freed";
    EXPECT_EQ(std::vector<std::string>{"add failed: Collection cancelled."}, p.eventLog());
    EXPECT_LT(p.produced.load(), 100);
}

TEST_F(AsyncCollectionTest, ReferencesVisitOtherSessionsOnlySynchronously)
{
    api::SessionRef one = open("i1", {{"count", "2"}});
    api::SessionRef two = open("i2", {{"count", "2"}});
    api::SessionRef async = open("i3", {{"count", "2"}, {"async_collection", "true"}});
    const api::ClassDef& disk = providerClass(one, "TST_Disk");
    api::Session::InstanceIteratorRef disks = one->getInstances(disk, api::PropertySet::EMPTY);
    const api::ConstInstanceRef source = disks->next();
    api::Session::InstanceIteratorRef sync =
        one->getReferences(source, disk, disk, "", api::PropertySet::EMPTY);
    EXPECT_FALSE(pooled(sync));
    EXPECT_EQ(3u, drain(*sync)) << "one link from each session";
    api::Session::InstanceIteratorRef pooledRefs =
        async->getReferences(source, disk, disk, "", api::PropertySet::EMPTY);
    EXPECT_TRUE(pooled(pooledRefs));
    EXPECT_EQ(1u, drain(*pooledRefs)) << "only the session's own";

    // The traversal's wish for populated instances is kept on the source.
    api::PropertySet wish;
    wish.add(api::Property(api::InstanceConstraints::getAssurePopulated(), Value(true, Type::TYPE_BOOLEAN)));
    api::Session::InstanceIteratorRef again = one->getReferences(source, disk, disk, "", wish);
    const base::InstanceOps& ops = dynamic_cast<const base::InstanceOps&>(*source);
    const api::PropertySet held = ops.getConstraints();
    const api::Property* kept = held.find(api::InstanceConstraints::getAssurePopulated().getName());
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(kept->getValue().getBoolean());
    api::Session::InstanceIteratorRef without =
        one->getReferences(source, disk, disk, "", api::PropertySet::EMPTY);
    EXPECT_EQ(0u, ops.getConstraints().size());
}

TEST_F(AsyncCollectionTest, ASessionOfAnotherKindStopsTheSynchronousWay)
{
    api::SessionRef own = open("i1", {{"count", "2"}});
    bio::Properties other;
    other.setProperty(std::string("f1/") + PREFIX + "providers", "p1");
    other.setProperty(std::string("f1/") + PREFIX + "provider.p1.resource", "tirsa_registry_fixture");
    other.setProperty(std::string("f1/") + PREFIX + "provider.p1.entry", "tirsatest.fixture.Session");
    sessions.push_back(api::Session::getSession("f1", other));
    const api::ClassDef& disk = providerClass(own, "TST_Disk");
    api::Session::InstanceIteratorRef disks = own->getInstances(disk, api::PropertySet::EMPTY);
    const api::ConstInstanceRef source = disks->next();
    EXPECT_THROW(own->getReferences(source, disk, disk, "", api::PropertySet::EMPTY), std::bad_cast);
    EXPECT_THROW(own->getAssociators(source, disk, disk, "", "", api::PropertySet::EMPTY),
                 std::bad_cast);
}

TEST_F(AsyncCollectionTest, AClientsTransactionEndsWhereTheWayRequires)
{
    api::SessionRef async = open("i1", {{"count", "2"}, {"link.count", "1"}, {"async_collection", "true"}});
    api::SessionRef sync = open("i2", {{"count", "2"}, {"link.count", "1"}});
    const api::ClassDef& disk = providerClass(async, "TST_Disk");
    const api::ClassDef& link = providerClass(async, "TST_DiskLink");
    api::Session::InstanceIteratorRef links = async->getInstances(link, api::PropertySet::EMPTY);
    const api::ConstInstanceRef source = links->next();
    const struct {
        const char* what;
        const api::SessionRef& session;
        bool associators;
        bool pooled;
        int ended;
    } cases[] = {
        {"pooled associators end it before the task", async, true, true, 1},
        {"pooled references leave it", async, false, true, 0},
        {"synchronous references end it", sync, false, false, 1},
        {"synchronous associators end it", sync, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api::Transaction::TransactionRef txn = c.session->getTransaction(
            api::Transaction::Argument(api::Transaction::Flag_CalledByClient));
        ASSERT_TRUE(txn->start());
        const int ends = p.end2Calls.load();
        api::Session::InstanceIteratorRef it =
            c.associators
                ? c.session->getAssociators(source, api::Instance::classDef(), disk, "", "",
                                            api::PropertySet::EMPTY)
                : c.session->getReferences(source, disk, disk, "", api::PropertySet::EMPTY);
        EXPECT_EQ(c.pooled, pooled(it));
        EXPECT_EQ(ends + c.ended, p.end2Calls.load());
        drain(*it);
        if (c.ended == 0)
            txn->end();
        EXPECT_EQ(ends + 1, p.end2Calls.load());
    }
}

TEST_F(AsyncCollectionTest, TheSessionOutlivesItsLastTask)
{
    api::SessionRef s = open("i1", {{"count", "200"}, {"delay.us", "200"}, {"async_collection", "true"}});
    const int destroyed = p.sessionsDestroyed.load();
    api::Session::InstanceIteratorRef it =
        s->getInstances(providerClass(s, "TST_Disk"), api::PropertySet::EMPTY);
    it->next();
    s.clear();
    sessions.clear();
    api::Session::releaseSessions(false);
    EXPECT_EQ(destroyed, p.sessionsDestroyed.load()) << "the task still holds it";
    it = nullptr;
    EXPECT_TRUE(eventually([&] {
        api::Session::releaseSessions(false);
        return p.sessionsDestroyed.load() == destroyed + 1;
    })) << "released once the cancelled task has gone";
}

TEST_F(AsyncCollectionTest, EightReadersAtOnceEachReceiveTheirOwn)
{
    const unsigned COUNT = 10000;
    api::SessionRef sync = open("i1", {{"count", std::to_string(COUNT)}});
    api::SessionRef async = open("i2", {{"count", std::to_string(COUNT)}, {"async_collection", "true"},
                                        {"thread.pool.max", "8"}});
    const int live = p.liveInstances.load();
    for (const api::SessionRef& s : {sync, async}) {
        const api::ClassDef& disk = providerClass(s, "TST_Disk");
        std::vector<std::thread> readers;
        std::vector<std::size_t> received(8, 0);
        std::atomic<int> pooledRuns{0};
        for (int t = 0; t < 8; ++t)
            readers.emplace_back([&, t] {
                api::Session::InstanceIteratorRef it = s->getInstances(disk, api::PropertySet::EMPTY);
                pooledRuns += pooled(it) ? 1 : 0;
                uint64_t sum = 0;
                while (it->hasNext())
                    sum += it->next()->getProperty("Id").getValue().getUint32(), ++received[t];
                if (sum != uint64_t(COUNT) * (COUNT - 1) / 2)
                    received[t] = 0;
            });
        for (std::thread& r : readers)
            r.join();
        EXPECT_EQ(std::vector<std::size_t>(8, COUNT), received);
        EXPECT_EQ(s.get() == async.get() ? 8 : 0, pooledRuns.load());
    }
    EXPECT_TRUE(eventually([&] { return p.liveInstances.load() == live; }));
}

}  // namespace
}  // namespace tirsatest::provider
