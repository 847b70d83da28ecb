// The framework through its test provider, loaded by the session registry
// inside one object layer: the cache filled at start-up, answers from
// memory, life-cycle indications to a subscription of the indication
// manager, the clean-up of associations whose foreign end has gone, and the
// indication manager's and queue's own rules and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>
#include <unistd.h>

#include "FrameworkTestProvider.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/framework/IndicationManager.h"
#include "com/vantor/pelk/tirsa/framework/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"
#include "com/vantor/pelk/tirsa/framework/AutoTransactionIterator.h"
#include "com/vantor/pelk/tirsa/framework/LockHolder.h"
#include "com/vantor/pelk/tirsa/framework/MultiTransaction.h"
#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"

namespace fwtest {
namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace fw = com::vantor::pelk::tirsa::framework;
namespace bio = com::vantor::pelk::bexl::io;
namespace bl = com::vantor::pelk::bexl::log;
using api::Type;
using api::Value;
using Lines = std::vector<std::string>;

const char* const PREFIX = "com.vantor.pelk.tirsa.api.Session.";

void put(bio::Properties& p, const std::string& id, const std::map<std::string, std::string>& tags)
{
    p.setProperty(id + "/" + PREFIX + "providers", "p1");
    p.setProperty(id + "/" + PREFIX + "provider.p1.resource", provider::RESOURCE);
    p.setProperty(id + "/" + PREFIX + "provider.p1.entry", provider::ENTRY);
    for (const auto& tag : tags)
        p.setProperty(id + "/" + PREFIX + tag.first, tag.second);
}

// The item session "fwb" (three items) and the disk session "fwa" (four
// disks in two pools, disk i linked to item i), which is the indication
// manager's session. Open for the whole program, as a provider's are.
struct World {
    World()
    {
        put(settings, "fwb", {{"items", "3"}});
        put(settings, "fwa", {{"disks", "4"}, {"pools", "2"}, {"link.session", "fwb"},
                              {"indications", "true"}});
        put(settings, "fwc", {{"disks", "2"}, {"pools", "1"}, {"transactions", "true"}});
        items = api::Session::getSession("fwb", settings);
        disks = api::Session::getSession("fwa", settings);
        dealing = api::Session::getSession("fwc", settings);
    }
    const api::ClassDef& cls(const char* name) const
    {
        return disks->getClass(std::string(provider::NAMESPACE) + ":" + name);
    }
    fw::InstanceManager& manager(const api::SessionRef& s) const
    {
        return fw::Session::getSessionRef(s)->getInstanceManager();
    }

    bio::Properties settings;
    api::SessionRef items;
    api::SessionRef disks;
    // Hands out transactions that log their start and end.
    api::SessionRef dealing;
};

bool classHas(const api::ClassDef& cls, const char* name)
{
    CI_AutoPtr_U<api::ConstPropertyDefIterator> all = cls.getProperties(false);
    while (all->hasNext())
        if (all->next().getName() == name)
            return true;
    return false;
}

std::string keyOf(const api::Instance& inst)
{
    for (const char* key : {"DeviceID", "PoolID", "ItemID"})
        if (classHas(inst.getClass(), key))
            return inst.getProperty(key).getValue().getString();
    return inst.getClass().getName();
}

World& world()
{
    static World* w = new World;
    return *w;
}

// The manager outlives every test; the process's end takes it down.
class StopIndications : public ::testing::Environment {
public:
    void TearDown() override { fw::IndicationManager::shutdown(); }
};
const ::testing::Environment* const stopIndications =
    ::testing::AddGlobalTestEnvironment(new StopIndications);

api::InstanceRef in(const api::SessionRef& s, const char* cls, const std::string& key)
{
    api::Session::InstanceIteratorRef all = s->getInstances(world().cls(cls), api::PropertySet::EMPTY);
    while (all->hasNext()) {
        api::InstanceRef one = all->next();
        if (keyOf(*one) == key)
            return one;
    }
    return api::InstanceRef();
}

Lines keys(api::Session::InstanceIteratorRef it)
{
    Lines out;
    while (it->hasNext())
        out.push_back(keyOf(*it->next()));
    std::sort(out.begin(), out.end());
    return out;
}

Lines enumerate(const api::SessionRef& s, const char* cls)
{
    return keys(s->getInstances(world().cls(cls), api::PropertySet::EMPTY));
}

// An association's ends by their keys: "D0-P0".
Lines ends(api::Session::InstanceIteratorRef it)
{
    Lines out;
    while (it->hasNext()) {
        const api::InstanceRef assoc = it->next();
        std::string text;
        CI_AutoPtr_U<api::ConstPropertyIterator> all = assoc->getProperties(false);
        while (all->hasNext()) {
            const api::Property& p = all->next();
            if (p.getDefinition().getType().getType() == Type::TYPE_REFERENCE)
                text += (text.empty() ? "" : "-") + keyOf(*p.getValue().getReference());
        }
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

template <class Done>
bool waitFor(Done done, int milliseconds = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What the subscriptions hand over: class and source key (or the alert's
// description), in arrival order.
class Recorder : public api::ind::IndicationReceiver {
public:
    using api::ind::IndicationReceiver::receive;
    void receive(const api::ConstInstanceRef& indication, const api::InstanceRef&) override
    {
        const api::ClassDef& cls = indication->getClass();
        std::string text = cls.getName();
        if (classHas(cls, "SourceInstance")) {
            const api::InstanceRef inst =
                indication->getProperty("SourceInstance").getValue().getReference();
            text += " " + keyOf(*inst);
            if (classHas(inst->getClass(), "Label"))
                text += " " + inst->getProperty("Label").getValue().getString();
        }
        if (classHas(cls, "PreviousInstance") && indication->hasProperty("PreviousInstance"))
            text += " with previous";
        if (classHas(cls, "Description") && indication->hasProperty("Description"))
            text += " " + indication->getProperty("Description").getValue().getString();
        if (skip && skip(text))
            return;
        std::lock_guard<std::mutex> hold(lock);
        got.push_back(text);
    }
    // Deliveries left out, set before the subscription exists.
    std::function<bool(const std::string&)> skip;
    Lines all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return got;
    }
    // The next n deliveries (up to ten seconds), and a short look for more.
    Lines take(std::size_t n)
    {
        waitFor([&] { return all().size() >= n; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> hold(lock);
        Lines out;
        out.swap(got);
        return out;
    }

private:
    std::mutex lock;
    Lines got;
};

std::string subscriptionPart(const api::InstanceRef& subscription, const char* end,
                             const char* property)
{
    return subscription->getProperty(end).getValue().getReference()->getProperty(property)
        .getValue().toString();
}

uint16_t state(const api::InstanceRef& subscription)
{
    const api::FoundProperty p = subscription->findProperty("SubscriptionState");
    return p == nullptr || p->getValue().isNull() ? 0 : p->getValue().getUint16();
}

fw::IndicationManager& indications()
{
    world();
    return fw::IndicationManager::getInstance();
}

api::Value call(const api::InstanceRef& target, const char* method,
                const std::vector<std::pair<const char*, std::string>>& args)
{
    std::vector<std::unique_ptr<com::vantor::pelk::tirsa::api::meta::ParameterDef>> defs;
    api::ParameterSet params;
    for (const auto& a : args) {
        defs.emplace_back(new com::vantor::pelk::tirsa::api::meta::ParameterDef(
            a.first, Type::TYPE_STRING, nullptr, nullptr));
        params.add(api::Parameter(*defs.back(), Value(a.second, Type::TYPE_STRING)));
    }
    return target->invokeMethod(method, params);
}

// ---------------------------------------------------------------------------

TEST(FrameworkProviderTest, CacheFilledAtStartup)
{
    World& w = world();
    EXPECT_EQ((Lines{"D0", "D1", "D2", "D3"}), enumerate(w.disks, "FW_Disk"));
    EXPECT_EQ((Lines{"P0", "P1"}), enumerate(w.disks, "FW_Pool"));
    EXPECT_EQ((Lines{"I0", "I1", "I2"}), enumerate(w.items, "FW_Item"));
    EXPECT_EQ(Lines{}, enumerate(w.items, "FW_Disk"));
    EXPECT_EQ((Lines{"D0-P0", "D1-P1", "D2-P0", "D3-P1"}),
              ends(w.disks->getInstances(w.cls("FW_DiskInPool"), api::PropertySet::EMPTY)));
    // Disk 3 has no item to be linked to.
    EXPECT_EQ((Lines{"D0-I0", "D1-I1", "D2-I2"}),
              ends(w.disks->getInstances(w.cls("FW_DiskOnItem"), api::PropertySet::EMPTY)));
    // The session's lookups are the cache's own objects.
    const api::InstanceRef d2 = in(w.disks, "FW_Disk", "D2");
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2.get(), w.disks->findInstance(d2->instanceName(), api::PropertySet::EMPTY).get());
    EXPECT_EQ(d2.get(), w.manager(w.disks).lookupInstance(d2->instanceName(),
                                                           api::PropertySet::EMPTY).get());
}

TEST(FrameworkProviderTest, AssociationQueriesFromMemory)
{
    World& w = world();
    const api::InstanceRef d0 = in(w.disks, "FW_Disk", "D0");
    const api::InstanceRef p0 = in(w.disks, "FW_Pool", "P0");
    const api::ClassDef& link = w.cls("FW_DiskInPool");
    struct Case {
        const char* name;
        api::InstanceRef source;
        const char* result;
        const char* role;
        const char* resultRole;
        Lines expected;
    } cases[] = {
        {"disk to its pool", d0, "FW_Pool", "", "", {"P0"}},
        {"by its role", d0, "FW_Pool", "Disk", "Pool", {"P0"}},
        {"role in another letter case", d0, "FW_Pool", "disk", "", {"P0"}},
        {"the other role", d0, "FW_Pool", "Pool", "", {}},
        {"a result class it is not", d0, "FW_Disk", "", "", {}},
        {"pool to its disks", p0, "FW_Disk", "", "", {"D0", "D2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, keys(w.disks->getAssociators(d0 == c.source ? d0 : p0, link,
                                                           w.cls(c.result), c.role, c.resultRole,
                                                           api::PropertySet::EMPTY)))
            << c.name;
    EXPECT_EQ((Lines{"D0-P0"}), ends(w.disks->getReferences(d0, link, w.cls("FW_Pool"), "",
                                                             api::PropertySet::EMPTY)));
    EXPECT_EQ((Lines{"D0-P0", "D2-P0"}), ends(w.disks->getReferences(p0, link, w.cls("FW_Disk"),
                                                                      "Pool",
                                                                      api::PropertySet::EMPTY)));
    // The answer is the cached pool itself.
    api::Session::InstanceIteratorRef found = w.disks->getAssociators(
        d0, link, w.cls("FW_Pool"), "", "", api::PropertySet::EMPTY);
    ASSERT_TRUE(found->hasNext());
    EXPECT_EQ(p0.get(), found->next().get());
}

// The query's constraints reach the answers: a pool comes back populated
// when they ask for it, and only then.
TEST(FrameworkProviderTest, AssociationAnswersTakeTheConstraints)
{
    World& w = world();
    const api::InstanceRef d3 = in(w.disks, "FW_Disk", "D3");
    const api::InstanceRef p1 = in(w.disks, "FW_Pool", "P1");
    auto holdsCapacity = [&] {
        CI_AutoPtr_U<api::ConstPropertyIterator> all = p1->getProperties(false);
        while (all->hasNext())
            if (all->next().getName() == "Capacity")
                return true;
        return false;
    };
    ASSERT_FALSE(holdsCapacity());
    EXPECT_EQ((Lines{"P1"}), keys(w.disks->getAssociators(d3, w.cls("FW_DiskInPool"),
                                                          w.cls("FW_Pool"), "", "",
                                                          api::PropertySet::EMPTY)));
    EXPECT_FALSE(holdsCapacity());
    api::PropertySet populate;
    populate.add(api::Property(api::InstanceConstraints::getAssurePopulated(),
                               Value(true, Type::TYPE_BOOLEAN)));
    EXPECT_EQ((Lines{"P1"}), keys(w.disks->getAssociators(d3, w.cls("FW_DiskInPool"),
                                                          w.cls("FW_Pool"), "", "", populate)));
    EXPECT_TRUE(holdsCapacity());
    // Health is read afresh, under the write lock, on every read.
    auto health = [&] {
        CI_AutoPtr_U<api::ConstPropertyIterator> all = p1->getProperties(false);
        while (all->hasNext()) {
            const api::Property& p = all->next();
            if (p.getName() == "Health")
                return p.getValue().getString();
        }
        return std::string("<none>");
    };
    const std::string first = health();
    EXPECT_EQ(0u, first.find("OK ")) << first;
    EXPECT_NE(first, health());
}

TEST(FrameworkProviderTest, ExternalEndsAreTheForeignSessionsInstances)
{
    World& w = world();
    const api::InstanceRef d0 = in(w.disks, "FW_Disk", "D0");
    const api::InstanceRef i0 = in(w.items, "FW_Item", "I0");
    api::Session::InstanceIteratorRef found = w.disks->getAssociators(
        d0, w.cls("FW_DiskOnItem"), w.cls("FW_Item"), "", "", api::PropertySet::EMPTY);
    ASSERT_TRUE(found->hasNext());
    EXPECT_EQ(i0.get(), found->next().get());
    EXPECT_FALSE(found->hasNext());
}

TEST(FrameworkProviderTest, LifeCycleIndicationsReachTheSubscription)
{
    World& w = world();
    Recorder* recorder = new Recorder;
    // The queue matches at delivery: creations of the start-up cache may
    // still be on their way when the subscription is made.
    recorder->skip = [](const std::string& text) {
        return text.rfind("TIRSA_InstCreation D", 0) == 0 && text.find(" disk D") != std::string::npos;
    };
    const api::ind::IndicationReceiverRef receiver(recorder);
    const api::InstanceRef subscription =
        indications().createSubscription(receiver, "SELECT * FROM CIM_Indication", true);
    const std::string number =
        subscriptionPart(subscription, "Handler", "Name").substr(std::string("Framework_ListenerDestination_").size());
    EXPECT_EQ("Framework_IndicationFilter_" + number, subscriptionPart(subscription, "Filter", "Name"));
    EXPECT_EQ("DMTF:CQL", subscriptionPart(subscription, "Filter", "QueryLanguage"));
    EXPECT_EQ(2, state(subscription));

    const api::InstanceRef p0 = in(w.disks, "FW_Pool", "P0");
    call(p0, "CreateDisk", {{"DeviceID", "D9"}, {"Label", "new"}});
    EXPECT_EQ((Lines{"TIRSA_InstCreation D9 new"}), recorder->take(1));
    EXPECT_EQ((Lines{"D0", "D2", "D9"}), keys(w.disks->getAssociators(
                                             p0, w.cls("FW_DiskInPool"), w.cls("FW_Disk"), "", "",
                                             api::PropertySet::EMPTY)));

    const api::InstanceRef d9 = in(w.disks, "FW_Disk", "D9");
    ASSERT_TRUE(d9);
    d9->setProperty("Label", Value("renamed", Type::TYPE_STRING));
    EXPECT_EQ((Lines{"TIRSA_InstModification D9 renamed"}), recorder->take(1));

    call(p0, "DeleteDisk", {{"DeviceID", "D9"}});
    EXPECT_EQ((Lines{"TIRSA_InstDeletion D9 renamed"}), recorder->take(1));
    EXPECT_FALSE(in(w.disks, "FW_Disk", "D9"));
    EXPECT_EQ((Lines{"D0", "D2"}), keys(w.disks->getAssociators(p0, w.cls("FW_DiskInPool"),
                                                                w.cls("FW_Disk"), "", "",
                                                                api::PropertySet::EMPTY)));

    call(p0, "RaiseAlert", {{"Description", "pool nearly full"}});
    EXPECT_EQ((Lines{"TIRSA_AlertIndication pool nearly full"}), recorder->take(1));
    fw::IndicationManager::disableSubscription(subscription);
    EXPECT_EQ(4, state(subscription));
}

// A disk a user creates is announced once the creation has written all of
// it: the subscriber's creation shows the label it was made with.
TEST(FrameworkProviderTest, AUserCreationIsAnnouncedWhole)
{
    World& w = world();
    Recorder* recorder = new Recorder;
    recorder->skip = [](const std::string& text) {
        return text.rfind("TIRSA_InstCreation D", 0) == 0 && text.find(" disk D") != std::string::npos;
    };
    const api::ind::IndicationReceiverRef receiver(recorder);
    const api::InstanceRef subscription =
        indications().createSubscription(receiver, "SELECT * FROM CIM_InstCreation", true);
    const api::ClassDef& disk = w.cls("FW_Disk");
    api::PropertySet properties;
    properties.add(api::Property(disk.getProperty("DeviceID", false), Value("D8", Type::TYPE_STRING)));
    properties.add(api::Property(disk.getProperty("Label", false), Value("made", Type::TYPE_STRING)));
    const api::InstanceRef made = w.disks->createInstance(disk, properties, api::PropertySet::EMPTY);
    ASSERT_TRUE(made);
    EXPECT_EQ((Lines{"TIRSA_InstCreation D8 made"}), recorder->take(1));
    EXPECT_TRUE(in(w.disks, "FW_Disk", "D8"));
    w.disks->deleteInstance(made->instanceName());
    fw::IndicationManager::disableSubscription(subscription);
}

// The item behind disk 1's external end goes: the next associators query
// leaves the association out, and the cleanup thread removes it with the
// external instance.
TEST(FrameworkProviderTest, VanishedForeignEndIsCleanedUp)
{
    World& w = world();
    fw::InstanceManager& manager = w.manager(w.disks);
    const api::InstanceRef d1 = in(w.disks, "FW_Disk", "D1");
    const api::InstanceRef i1 = in(w.items, "FW_Item", "I1");
    ASSERT_TRUE(manager.lookupExternalInstance(i1));
    const api::ClassDef& onItem = w.cls("FW_DiskOnItem");
    w.items->deleteInstance(i1->instanceName());
    EXPECT_FALSE(in(w.items, "FW_Item", "I1"));
    EXPECT_EQ(Lines{}, keys(w.disks->getAssociators(d1, onItem, w.cls("FW_Item"), "", "",
                                                    api::PropertySet::EMPTY)));
    EXPECT_TRUE(waitFor([&] {
        return !manager.lookupExternalInstance(i1)
               && ends(w.disks->getInstances(onItem, api::PropertySet::EMPTY)).size() == 2;
    }));
    EXPECT_EQ((Lines{"D0-I0", "D2-I2"}), ends(w.disks->getInstances(onItem, api::PropertySet::EMPTY)));
    EXPECT_EQ(Lines{}, ends(w.disks->getReferences(d1, onItem, w.cls("FW_Item"), "",
                                                   api::PropertySet::EMPTY)));
    // The disk and its pool association stay.
    EXPECT_EQ((Lines{"D1-P1"}), ends(w.disks->getReferences(d1, w.cls("FW_DiskInPool"),
                                                            w.cls("FW_Pool"), "",
                                                            api::PropertySet::EMPTY)));
}

// ---------------------------------------------------------------------------
// Transactions of a framework session

Lines transactionLines(tirsatest::LogCapture& log)
{
    return log.lines("NOTICE : fwtest transaction ");
}

TEST(FrameworkTransactionSessionTest, OperationsRunInTheirTransaction)
{
    World& w = world();
    tirsatest::LogCapture log(bl::Severity_NOTICE);
    api::Session::InstanceIteratorRef all =
        w.dealing->getInstances(w.cls("FW_Disk"), api::PropertySet::EMPTY);
    // Ended before the caller walks the answer.
    EXPECT_EQ((Lines{"NOTICE : fwtest transaction start EnumerateInstances root/fwtest:FW_Disk in fwc",
                     "NOTICE : fwtest transaction end EnumerateInstances root/fwtest:FW_Disk in fwc"}),
              transactionLines(log));
    EXPECT_EQ((Lines{"D0", "D1"}), keys(all));
    api::PropertySet properties;
    properties.add(api::Property(w.cls("FW_Pool").getProperty("PoolID", false),
                                 Value("P7", Type::TYPE_STRING)));
    const api::InstanceRef made =
        w.dealing->createInstance(w.cls("FW_Pool"), properties, api::PropertySet::EMPTY);
    ASSERT_TRUE(made);
    EXPECT_EQ("P7", keyOf(*made));
    EXPECT_EQ((Lines{"NOTICE : fwtest transaction start CreateInstance root/fwtest:FW_Pool in fwc",
                     "NOTICE : fwtest transaction end CreateInstance root/fwtest:FW_Pool in fwc"}),
              transactionLines(log));
    // Without transactions nothing is logged, as the base session does.
    EXPECT_EQ((Lines{"D0", "D1", "D2", "D3"}), enumerate(w.disks, "FW_Disk"));
    EXPECT_EQ(Lines{}, transactionLines(log));
}

// Within a client's transaction: an operation neither starts nor ends the
// transaction it is given, and association answers are wrapped to open
// transactions as they are walked.
TEST(FrameworkTransactionSessionTest, ClientCallsKeepTheirTransaction)
{
    World& w = world();
    const api::InstanceRef d0 = in(w.dealing, "FW_Disk", "D0");
    auto wrapped = [&] {
        api::Session::InstanceIteratorRef found = w.dealing->getAssociators(
            d0, w.cls("FW_DiskInPool"), w.cls("FW_Pool"), "", "", api::PropertySet::EMPTY);
        const bool isWrapped = dynamic_cast<fw::AutoTransactionIterator*>(found.get()) != nullptr;
        EXPECT_EQ((Lines{"P0"}), keys(found));
        return isWrapped;
    };
    EXPECT_FALSE(wrapped());
    tirsatest::LogCapture log(bl::Severity_NOTICE);
    const api::Transaction::TransactionRef client =
        w.dealing->getTransaction(api::Transaction::Argument(0, api::Transaction::Flag_CalledByClient));
    ASSERT_TRUE(client->start());
    EXPECT_EQ((Lines{"D0", "D1"}), enumerate(w.dealing, "FW_Disk"));
    EXPECT_EQ((Lines{"NOTICE : fwtest transaction start client in fwc"}), transactionLines(log));
    // The object layer's collection ends the client's transaction; the
    // walk then runs in a transaction of the pool's session, for a
    // get-property operation of its class, ended with the iterator.
    EXPECT_TRUE(wrapped());
    EXPECT_EQ((Lines{"NOTICE : fwtest transaction end client in fwc",
                     "NOTICE : fwtest transaction start GetProperty root/fwtest:FW_Pool in fwc",
                     "NOTICE : fwtest transaction end GetProperty root/fwtest:FW_Pool in fwc"}),
              transactionLines(log));
    EXPECT_EQ(api::Transaction::State_Ended, client->getState());
}

bool byName(const fw::MultiTransaction::TransactionRef& a, const fw::MultiTransaction::TransactionRef& b)
{
    return a->name() < b->name();
}

// The group collects the transactions of the other sessions that serve an
// association's external ends, never the enclosing session's.
TEST(FrameworkTransactionSessionTest, GroupOfTheExternalEndsSessions)
{
    World& w = world();
    com::vantor::pelk::bexl::mem::RcoRef<fw::MultiTransaction> group(new fw::MultiTransaction(byName));
    group->addTransactionsForAssociationReferences(w.cls("FW_DiskOnItem"), w.dealing);
    EXPECT_FALSE(group->hasTransactionFromSession(w.dealing));
    group->addTransactionsForAssociationReferences(w.cls("FW_DiskOnItem"), w.disks);
    // Only the session with transactions to give has one.
    EXPECT_FALSE(group->hasTransactionFromSession(w.items));
    EXPECT_FALSE(group->hasTransactionFromSession(w.disks));
    const fw::MultiTransaction::TransactionRef held = group->hasTransactionFromSession(w.dealing);
    ASSERT_TRUE(held);
    EXPECT_EQ("FrameworkTestTransaction GetProperty root/fwtest:FW_Item", held->name());
    // The pool end is not external.
    group->addTransactionsForAssociationReference(
        w.cls("FW_DiskInPool"), "Pool", fw::OperationFactory::createGetPropertyOperation(w.cls("FW_Pool")),
        w.items);
    EXPECT_EQ(held.get(), group->hasTransactionFromSession(w.dealing).get());
    tirsatest::LogCapture log(bl::Severity_NOTICE);
    group->start();
    group->end();
    EXPECT_EQ((Lines{"NOTICE : fwtest transaction start GetProperty root/fwtest:FW_Item in fwc",
                     "NOTICE : fwtest transaction end GetProperty root/fwtest:FW_Item in fwc"}),
              transactionLines(log));
}

// ---------------------------------------------------------------------------
// The indication manager's and queue's own rules

void restartIndications()
{
    world();
    fw::IndicationManager::shutdown();
    fw::IndicationManager::initialize(world().disks);
}

std::string failure(const std::function<void()>& body)
{
    try {
        body();
    } catch (const api::Exception& e) {
        return std::to_string(e.classification()) + "/" + std::to_string(e.family()) + "/"
               + std::to_string(e.flags()) + " " + e.detail();
    }
    return "no failure";
}

TEST(IndicationManagerTest, ShutdownAndRestart)
{
    indications();
    tirsatest::LogCapture log;
    fw::IndicationManager::shutdown();
    EXPECT_EQ("4/1/32768 Indication Manager is already shutdown",
              failure([] { fw::IndicationManager::getInstance(); }));
    log.fresh();
    fw::IndicationManager::shutdown();
    EXPECT_EQ("", log.fresh());
    fw::IndicationManager::initialize(world().disks);
    EXPECT_EQ(world().disks.get(), fw::IndicationManager::getInstance().getSession().get());
    const std::string twice = failure([] { fw::IndicationManager::initialize(world().disks); });
    EXPECT_EQ(0u, twice.find("4/1/32768 NULL == _pSingleton at ")) << twice;
}

TEST(IndicationManagerTest, SubscriptionsCountFromOnePerManager)
{
    restartIndications();
    const api::ind::IndicationReceiverRef receiver(new Recorder);
    const api::InstanceRef first = indications().createSubscription(receiver, "SELECT * FROM CIM_InstCreation", true);
    EXPECT_EQ("Framework_ListenerDestination_1", subscriptionPart(first, "Handler", "Name"));
    EXPECT_EQ("Framework_IndicationFilter_1", subscriptionPart(first, "Filter", "Name"));
    EXPECT_EQ("SELECT * FROM CIM_InstCreation", subscriptionPart(first, "Filter", "Query"));
    EXPECT_EQ(2, state(first));
    // A null receiver creates nothing and leaves the count.
    const std::string refused = failure([] {
        indications().createSubscription(api::ind::IndicationReceiverRef(), "SELECT * FROM CIM_Indication", true);
    });
    EXPECT_EQ(0u, refused.find("4/1/32768 NULL != receiverRef at ")) << refused;
    const api::InstanceRef second = indications().createSubscription(receiver, "SELECT * FROM CIM_Indication", false);
    EXPECT_EQ("Framework_ListenerDestination_2", subscriptionPart(second, "Handler", "Name"));
    // Not enabled by the manager: as the factory made it.
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(world().disks);
    const api::InstanceRef plain = factory->createSubscription(
        factory->createFilter("plain", "SELECT * FROM CIM_Indication", "DMTF:CQL", false),
        factory->createListenerDestination("plain-dest", receiver));
    EXPECT_EQ(state(plain), state(second));
    EXPECT_NE(2, state(second));
    restartIndications();
    const api::InstanceRef again = indications().createSubscription(receiver, "SELECT * FROM CIM_Indication", false);
    EXPECT_EQ("Framework_IndicationFilter_1", subscriptionPart(again, "Filter", "Name"));
    // The first manager's enabled subscription was disabled by its shutdown.
    EXPECT_EQ(4, state(first));
}

TEST(IndicationManagerTest, SendRules)
{
    restartIndications();
    Recorder* recorder = new Recorder;
    const api::ind::IndicationReceiverRef receiver(recorder);
    const api::InstanceRef sub = indications().createSubscription(receiver, "SELECT * FROM CIM_Indication", true);
    const api::InstanceRef d0 = in(world().disks, "FW_Disk", "D0");
    indications().sendInstModification(d0, api::InstanceRef());
    indications().sendInstModification(d0, d0);
    Lines got = recorder->take(2);
    std::sort(got.begin(), got.end());
    EXPECT_EQ((Lines{"TIRSA_InstModification D0 disk D0", "TIRSA_InstModification D0 disk D0 with previous"}), got);
    // An alert of another session is refused and nothing is queued.
    const api::InstanceRef foreign = api::ind::getIndicationFactory(world().items)->createAlert(api::PropertySet());
    const std::string refused = failure([&] { indications().sendAlertIndication(foreign); });
    EXPECT_EQ(0u, refused.find("4/1/32768 alertIndication->getSession() == this->getSession() at "))
        << refused;
    EXPECT_EQ(Lines{}, recorder->take(0));
    fw::IndicationManager::disableSubscription(sub);
}

// A session whose cached instances cannot be listed.
class BrokenSession : public tirsatest::FixtureSession {
public:
    BrokenSession() : tirsatest::FixtureSession({}, "broken:p") {}
    InstanceIteratorRef getCachedInstances(const api::ClassDef&,
                                           const api::PropertySet&) const override
    {
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "cache unavailable");
    }

protected:
    ~BrokenSession() override {}
};

// A manager whose destruction fails is logged and counts as shut down.
TEST(IndicationManagerTest, FailedShutdownIsLogged)
{
    world();
    fw::IndicationManager::shutdown();
    fw::IndicationManager::initialize(api::SessionRef(new BrokenSession));
    tirsatest::LogCapture log(bl::Severity_ERROR);
    fw::IndicationManager::shutdown();
    const Lines errors = log.lines("ERROR : ");
    ASSERT_LE(2u, errors.size());
    EXPECT_EQ("ERROR : Exception caught when shutting down IndicationManager : cache unavailable",
              errors[0]);
    EXPECT_EQ(0u, errors[1].find("ERROR : Exception location")) << errors[1];
    EXPECT_EQ("4/1/32768 Indication Manager is already shutdown",
              failure([] { fw::IndicationManager::getInstance(); }));
    fw::IndicationManager::initialize(world().disks);
    EXPECT_EQ(world().disks.get(), fw::IndicationManager::getInstance().getSession().get());
}

// The session's lock comes before the manager's section: a sender that
// must wait for the session lock to populate its instance holds no section
// meanwhile, so the lock's holder can send as well.
TEST(IndicationManagerTest, SendTakesTheSessionLockFirst)
{
    restartIndications();
    World& w = world();
    const api::InstanceRef d0 = in(w.disks, "FW_Disk", "D0");
    const api::InstanceRef d1 = in(w.disks, "FW_Disk", "D1");
    std::atomic<bool> sent(false);
    std::thread other;
    {
        fw::LockHolder hold(w.disks);
        hold.requestLock(fw::LockHolder::WriteLockRequest);
        other = std::thread([&] {
            indications().sendInstCreation(d0);
            sent = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(sent.load());
        indications().sendInstCreation(d1);
    }
    other.join();
    EXPECT_TRUE(sent.load());
}

// Indications still queued when the manager shuts down are dropped; each
// task finishes the one it holds, and the subscriptions are disabled.
TEST(IndicationManagerTest, ShutdownDropsWhatWaits)
{
    restartIndications();
    struct Blocking : api::ind::IndicationReceiver {
        using api::ind::IndicationReceiver::receive;
        void receive(const api::ConstInstanceRef&, const api::InstanceRef&) override
        {
            std::unique_lock<std::mutex> hold(lock);
            ++entered;
            changed.notify_all();
            changed.wait(hold, [&] { return released; });
        }
        std::mutex lock;
        std::condition_variable changed;
        int entered = 0;
        bool released = false;
    };
    Blocking* blocking = new Blocking;
    const api::ind::IndicationReceiverRef receiver(blocking);
    const api::InstanceRef sub = indications().createSubscription(receiver, "SELECT * FROM CIM_Indication", true);
    // A cached subscription the manager did not make is disabled too.
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(world().disks);
    const api::InstanceRef other = factory->createSubscription(
        factory->createFilter("other", "SELECT * FROM CIM_AlertIndication", "DMTF:CQL", false),
        factory->createListenerDestination("other-dest", api::ind::IndicationReceiverRef(new Recorder)));
    api::ind::Operations::setSubscriptionState(other, 2);
    const api::InstanceRef d0 = in(world().disks, "FW_Disk", "D0");
    for (int i = 0; i < 100; ++i)
        indications().sendInstCreation(d0);
    {
        std::unique_lock<std::mutex> hold(blocking->lock);
        ASSERT_TRUE(blocking->changed.wait_for(hold, std::chrono::seconds(10),
                                               [&] { return blocking->entered == 4; }));
    }
    tirsatest::LogCapture log(bl::Severity_INFO);
    std::atomic<bool> done(false);
    std::thread stopper([&] {
        fw::IndicationManager::shutdown();
        done = true;
    });
    // The shutdown waits for the four tasks to finish their delivery.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load());
    {
        std::lock_guard<std::mutex> hold(blocking->lock);
        blocking->released = true;
        blocking->changed.notify_all();
    }
    stopper.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> hold(blocking->lock);
        EXPECT_EQ(4, blocking->entered);
    }
    EXPECT_EQ(4, state(sub));
    EXPECT_EQ(4, state(other));
    const std::string text = log.fresh();
    const Lines exits = tirsatest::LogCapture::select(text, "INFO : =====> Exiting run method of ");
    ASSERT_EQ(4u, exits.size());
    for (const std::string& line : exits)
        EXPECT_TRUE(std::regex_match(line, std::regex("INFO : =====> Exiting run method of Indication task [1-4][0-9]+")))
            << line;
    const Lines summary = tirsatest::LogCapture::select(text, "INFO : IndicationQueue statistics - summary: ");
    ASSERT_EQ(1u, summary.size());
    EXPECT_TRUE(std::regex_match(summary[0], std::regex("INFO : IndicationQueue statistics - summary: "
                                                        "average : [0-9.e+]+ms  max : [0-9.e+]+ms  "
                                                        "min : [0-9.e+]+ms  datapoints : 4")))
        << summary[0];
    fw::IndicationManager::initialize(world().disks);
}

TEST(IndicationQueueTest, EmptySummaryAndWrongTypes)
{
    indications();
    fw::IndicationManager::shutdown();
    tirsatest::LogCapture log(bl::Severity_INFO);
    fw::IndicationManager::initialize(world().disks);
    fw::IndicationManager::shutdown();
    const std::string text = log.fresh();
    EXPECT_EQ((Lines{"INFO : IndicationQueue statistics - summary: average : 0ms  max : "
                     "2.22507e-308ms  min : 1.79769e+308ms  datapoints : 0"}),
              tirsatest::LogCapture::select(text, "INFO : IndicationQueue statistics"));

    fw::IndicationManager::initialize(world().disks);
    Recorder* recorder = new Recorder;
    const api::InstanceRef sub = indications().createSubscription(
        api::ind::IndicationReceiverRef(recorder), "SELECT * FROM CIM_AlertIndication", true);
    // Not an indication: logged and dropped, and the next one goes through.
    fw::IndicationQueue::getInstance().sendIndication(in(world().disks, "FW_Disk", "D0"));
    const api::InstanceRef alert = indications().createAlertIndication();
    alert->setProperty("Description", Value("after", Type::TYPE_STRING));
    indications().sendAlertIndication(alert);
    EXPECT_EQ((Lines{"TIRSA_AlertIndication after"}), recorder->take(1));
    // Another task may deliver the alert before the one that took the
    // instance has logged it.
    Lines wrong;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (wrong.empty() && std::chrono::steady_clock::now() < until) {
        wrong = log.lines("ERROR : Got wrong type of indication!! in ");
        if (wrong.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(1u, wrong.size());
    EXPECT_TRUE(std::regex_match(wrong[0], std::regex("ERROR : Got wrong type of indication!! in Indication task [1-4][0-9]+")))
        << wrong[0];
    fw::IndicationManager::disableSubscription(sub);
}

// A new queue is built before the one it replaces goes, with that one's
// statistics; indications then go through the new one.
TEST(IndicationQueueTest, StartupReplacesTheQueue)
{
    indications();
    Recorder* recorder = new Recorder;
    const api::InstanceRef sub = indications().createSubscription(
        api::ind::IndicationReceiverRef(recorder), "SELECT * FROM CIM_AlertIndication", true);
    fw::IndicationQueue* before = &fw::IndicationQueue::getInstance();
    tirsatest::LogCapture log(bl::Severity_INFO);
    fw::IndicationQueue::startup();
    EXPECT_NE(before, &fw::IndicationQueue::getInstance());
    EXPECT_EQ(1u, log.lines("INFO : IndicationQueue statistics - summary: ").size());
    const api::InstanceRef alert = indications().createAlertIndication();
    alert->setProperty("Description", Value("through the new queue", Type::TYPE_STRING));
    indications().sendAlertIndication(alert);
    EXPECT_EQ((Lines{"TIRSA_AlertIndication through the new queue"}), recorder->take(1));
    fw::IndicationManager::disableSubscription(sub);
}

TEST(IndicationQueueTest, Statistics)
{
    struct Case {
        std::vector<double> points;
        double average, minimum, maximum;
    } cases[] = {
        {{}, 0, 1.7976931348623157e+308, 2.2250738585072014e-308},
        {{0, 0}, 0, 0, 0},
        {{5, 1, 3}, 3, 1, 5},
    };
    for (const Case& c : cases) {
        fw::SimpleStatistics stats;
        for (double p : c.points)
            stats.addData(p);
        EXPECT_EQ(c.points.size(), stats.getNumData());
        EXPECT_EQ(c.average, stats.getAverage());
        EXPECT_EQ(c.minimum, stats.getMinimum());
        EXPECT_EQ(c.maximum, stats.getMaximum());
    }
}

// The meta-session's shutdown, once per process: in a child of its own.
// A handler replaced by a new manager is gone from the meta-session's list
// (running it would be a use after free under the address sanitizer); the
// live one shuts the manager down.
TEST(IndicationManagerDeathTest, MetaSessionShutdownRunsOnlyLiveHandlers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            indications();
            restartIndications();
            restartIndications();
            api::MetaSession::Shutdown::runAll();
            const std::string after = failure([] { fw::IndicationManager::getInstance(); });
            std::exit(after == "4/1/32768 Indication Manager is already shutdown" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fwtest
