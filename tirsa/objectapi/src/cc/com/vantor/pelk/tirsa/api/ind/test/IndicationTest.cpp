// The object layer's indications over sessions of the test provider that
// serve the registered classes: the factories' tables, the concrete
// indications, the filter, destination and subscription rules, the WQL
// rewrite, and delivery end to end and under threads.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "ProviderSupport.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstIndication.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFilterMatch.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace tirsatest::ind {
namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace ind = com::vantor::pelk::tirsa::api::ind;
namespace bio = com::vantor::pelk::bexl::io;
using api::Type;
using api::Value;

provider::Probe& probe()
{
    static provider::KeepLoaded* loaded = new provider::KeepLoaded;
    return loaded->probe();
}

// A test-provider session (every session serves the object layer's
// registered classes) with count CIM_X
// items (Count 0..count-1, Name "item-<Count>").
class Fixture {
public:
    Fixture(const std::string& id, unsigned count, std::map<std::string, std::string> tags = {})
    {
        probe();
        tags["x.count"] = std::to_string(count);
        settings = provider::providerSettings(id, dir.file(id), tags);
        session = api::Session::getSession(id, settings);
        api::Session::InstanceIteratorRef all = session->getInstances(
            provider::providerClass(session, "CIM_X"), api::PropertySet::EMPTY);
        while (all->hasNext()) {
            api::InstanceRef one = all->next();
            items[one->getProperty("Count").getValue().getUint32()] = one;
        }
    }
    ind::IndicationFactoryRef factory() const { return ind::getIndicationFactory(session); }

    provider::TempDir dir;
    bio::Properties settings;
    api::SessionRef session;
    std::map<unsigned, api::InstanceRef> items;
};

Fixture& few()
{
    static Fixture* f = new Fixture("ind1", 20);
    return *f;
}

std::string outcome(const std::function<std::string()>& body)
{
    try {
        return body();
    } catch (const api::Exception& e) {
        return "E" + std::to_string(e.family()) + "/" + std::to_string(e.reason()) + ":" + e.detail();
    } catch (const std::exception& e) {
        return std::string("X:") + e.what();
    }
}

std::string text(const api::Instance& inst, const char* name)
{
    const api::FoundProperty p = inst.findProperty(name);
    return p == nullptr ? "<absent>" : p->getValue().toString();
}

// What a receiver was handed: indication identifier, the subscription's
// filter name and the delivering thread, in order.
struct Delivery {
    std::string id;
    std::string filter;
    std::thread::id thread;
    std::string cls;
    bool hasSource;
    bool hasModelPath;
};

class Recorder : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_Indication>& indication,
                 const com::vantor::pelk::bexl::mem::RcoRef<api::CIM_IndicationSubscription>& sub)
        override
    {
        Delivery d;
        d.id = indication->getIndicationIdentifier();
        const api::Instance& inst = *indication;
        d.cls = inst.getClass().getName();
        d.hasSource = inst.findProperty("SourceInstance") != nullptr;
        d.hasModelPath = inst.findProperty("SourceInstanceModelPath") != nullptr;
        d.filter = text(*sub->getProperty("Filter").getValue().getReference(), "Name");
        d.thread = std::this_thread::get_id();
        std::lock_guard<std::mutex> hold(lock);
        got.push_back(d);
    }
    std::vector<Delivery> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return got;
    }

private:
    std::mutex lock;
    std::vector<Delivery> got;
};

class Failing : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const api::ConstInstanceRef&, const api::InstanceRef&) override
    {
        throw std::runtime_error("handler down");
    }
};

// Filter, destination with the receiver, subscription: the provider's set-up.
api::InstanceRef subscribe(const Fixture& f, const std::string& name, const std::string& query,
                           const std::string& language, const ind::IndicationReceiverRef& receiver,
                           bool external = false, bool enable = true)
{
    ind::IndicationFactoryRef factory = f.factory();
    api::InstanceRef filter = factory->createFilter(name, query, language, external);
    api::InstanceRef dest = factory->createListenerDestination("dest-" + name, receiver);
    api::InstanceRef sub = factory->createSubscription(filter, dest);
    if (enable)
        ind::Operations::setSubscriptionState(sub, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled);
    return sub;
}

void disable(const api::InstanceRef& sub)
{
    ind::Operations::setSubscriptionState(sub, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled);
}

std::string sendCreation(const Fixture& f, const api::InstanceRef& source)
{
    api::InstanceRef made = f.factory()->createInstCreation(source);
    dynamic_cast<ind::InstCreation&>(*made).send();
    return made->getProperty("IndicationIdentifier").getValue().getString();
}

// ---------------------------------------------------------------------------
// Factories.

// A filter made from named values needs all four keys.
void filterKeys(api::NamedValueSet& values, const char* name)
{
    values.add("SystemCreationClassName", Value("S", Type::TYPE_STRING), false);
    values.add("SystemName", Value("host", Type::TYPE_STRING), false);
    values.add("CreationClassName", Value("TIRSA_IndicationFilter", Type::TYPE_STRING), false);
    values.add("Name", Value(name, Type::TYPE_STRING), false);
}

TEST(IndicationFactoryTest, ClassTypeTables)
{
    EXPECT_EQ(0, ind::ClassType_Unknown);
    EXPECT_EQ(5, ind::ClassType_Subscription_Max);
    EXPECT_EQ(5, ind::ClassType_Indications_Min);
    EXPECT_EQ(10, ind::ClassType_Max);
    ind::IndicationFactoryRef factory = few().factory();
    const std::vector<std::string> names = {
        "CIM_IndicationFilter", "CIM_ListenerDestination", "CIM_IndicationSubscription",
        "CIM_FilterCollectionSubscription", "CIM_FilterCollection", "CIM_MemberOfCollection",
        "CIM_AlertIndication", "CIM_InstModification", "CIM_InstCreation", "CIM_InstDeletion"};
    EXPECT_EQ(names, factory->getClassNames());
    const ind::ClassDefVector& defs = factory->getClassDefs();
    ASSERT_EQ(10u, defs.size());
    const std::vector<std::string> defNames = {
        "TIRSA_IndicationFilter", "TIRSA_ListenerDestination", "TIRSA_IndicationSubscription",
        "<null>", "<null>", "<null>", "TIRSA_AlertIndication", "TIRSA_InstModification",
        "TIRSA_InstCreation", "TIRSA_InstDeletion"};
    std::vector<std::string> got;
    for (const api::ClassDef* cd : defs)
        got.push_back(cd != nullptr ? cd->getName() : "<null>");
    EXPECT_EQ(defNames, got);

    // A default class type makes a filter.
    api::NamedValueSet* values = new api::NamedValueSet(true);
    filterKeys(*values, "f0");
    ind::IndicationNamedValueSet pair(ind::ClassType_Unknown, CI_AutoPtr_U<api::NamedValueSet>(values));
    api::InstanceRef filter = factory->createInstance(pair);
    EXPECT_EQ("TIRSA_IndicationFilter", filter->getClass().getName());
    EXPECT_EQ("f0", text(*filter, "Name"));
}

TEST(IndicationFactoryTest, RejectedTypesAndPropertySets)
{
    ind::IndicationFactoryRef factory = few().factory();
    struct Row {
        int type;
        std::vector<std::pair<std::string, Value>> values;
        bool ignoreUnknown;
        bool create;
        std::string want;
    };
    const Value str("x", Type::TYPE_STRING);
    const std::vector<Row> rows = {
        {3, {}, false, true, "E6/0:Unspported class type: CIM_FilterCollectionSubscription"},
        {3, {}, false, false, "E4/3:Unknown indication type: 3"},
        {4, {}, false, false, "E4/4:Unknown indication type: 4"},
        {5, {}, false, false, "E4/5:Unknown indication type: 5"},
        {10, {}, false, true, "E4/0:Unknown class type: 10"},
        {15, {}, false, true, "E4/0:Unknown class type: 15"},
        {6, {{"NoSuch", str}}, true, true, "0 properties"},
        {6, {{"NoSuch", str}}, false, true, "E6/0:Property \"NoSuch\" not found."},
        {2, {{"SubscriptionState", str}}, false, true,
         "E13/0:TIRSA_IndicationSubscription:SubscriptionState: Property types do not match. "
         "Definition type: UINT16, Given type: STRING"},
        {6, {{"AlertType", Value(uint16_t(2), Type::TYPE_UINT16)}}, false, true, "1 properties"},
    };
    for (const Row& r : rows) {
        api::NamedValueSet* values = new api::NamedValueSet(true);
        for (const auto& v : r.values)
            values->add(v.first, v.second, false);
        const ind::IndicationNamedValueSet pair(static_cast<ind::ClassType>(r.type),
                                                CI_AutoPtr_U<api::NamedValueSet>(values));
        const std::string got = outcome([&] {
            if (r.create)
                return std::to_string(factory->createPropertySet(pair, r.ignoreUnknown)->size())
                       + " properties";
            factory->createInstance(static_cast<ind::ClassType>(r.type), api::PropertySet::EMPTY);
            return std::string("made");
        });
        EXPECT_EQ(r.want, got) << r.type;
    }
}

TEST(IndicationFactoryTest, FactoriesAreDistinctAndDefinitionsOutliveThem)
{
    const api::ClassDef* indication = nullptr;
    {
        ind::DefFactoryRef defs = ind::getDefFactory(few().session);
        indication = &defs->getCIM_IndicationClassDef();
        EXPECT_EQ("CIM_IndicationSubscription", defs->getCIM_IndicationSubscriptionClassDef().getName());
        EXPECT_EQ("CIM_IndicationFilter", defs->getCIM_IndicationFilterClassDef().getName());
        EXPECT_EQ("CIM_ListenerDestination", defs->getCIM_ListenerDestinationClassDef().getName());
        EXPECT_EQ("TIRSA_ListenerDestination", defs->getConcreteListenerDestinationClassDef().getName());
    }
    EXPECT_EQ("CIM_Indication", indication->getName());
    ind::IndicationFactoryRef a = few().factory();
    ind::IndicationFactoryRef b = few().factory();
    EXPECT_NE(a.get(), b.get());
    a.clear();
    EXPECT_EQ(10u, b->getClassDefs().size());
}

TEST(IndicationFactoryTest, SubscriptionsOfWrongOrNullEnds)
{
    ind::IndicationFactoryRef factory = few().factory();
    api::InstanceRef dest = factory->createListenerDestination("d-cast", ind::IndicationReceiverRef());
    EXPECT_EQ("X:std::bad_cast", outcome([&] {
                  factory->createSubscription(few().items.at(1), dest);
                  return std::string("made");
              }));
    api::InstanceRef empty = factory->createSubscription(api::InstanceRef(), api::InstanceRef());
    EXPECT_EQ("4", text(*empty, "SubscriptionState"));
    EXPECT_EQ("<absent>", text(*empty, "Filter"));
    EXPECT_EQ("<absent>", text(*empty, "Handler"));
}

// A class outside the indication tree that carries SourceInstance.
class Foreign : public api::base::InstanceOps {
public:
    Foreign(const api::SessionRef& s, const api::ClassDef& cd) : InstanceOps(s), cls(cd) {}
    const api::ClassDef& getClass() const override { return cls; }
    void put(const char* name, const Value& v) { privilegedSetProperty(name, v); }

protected:
    ~Foreign() override {}
    void privilegedPopulate() override {}
    void interceptInstanceName(Value::StringVector& names) const override
    {
        names.push_back("SourceInstanceHost");
    }

private:
    const api::ClassDef& cls;
};

struct ForeignDefs {
    explicit ForeignDefs(const char* name)
        : path("sourceinstancemodelpath", Type::TYPE_STRING,
               static_cast<const api::meta::Qualifier*>(nullptr), nullptr, nullptr,
               Value(Type::TYPE_STRING)),
          host("SourceInstanceHost", Type::TYPE_STRING, static_cast<const api::meta::Qualifier*>(nullptr),
               &path, nullptr, Value(Type::TYPE_STRING)),
          source("SourceInstance", Type::TYPE_REFERENCE, static_cast<const api::meta::Qualifier*>(nullptr),
                 &host, nullptr, Value(Type::TYPE_REFERENCE)),
          cls(&api::Instance::classDef(), name, nullptr, &source)
    {
    }
    const api::meta::PropertyDef path, host, source;
    const api::meta::ClassDef cls;
};

api::InstanceRef foreign(const ForeignDefs& defs)
{
    Foreign* f = new Foreign(few().session, defs.cls);
    api::InstanceRef made(f);
    f->put("SourceInstance", Value(few().items.at(2), Type::TYPE_REFERENCE));
    f->put("SourceInstanceHost", Value("h1", Type::TYPE_STRING));
    f->put("sourceinstancemodelpath", Value("p", Type::TYPE_STRING));
    return made;
}

TEST(IndicationFactoryTest, CopiesOfForeignIndications)
{
    static const ForeignDefs deleted("X_InstDeleted");
    static const ForeignDefs added("X_InstAdded");
    ind::IndicationFactoryRef factory = few().factory();
    api::InstanceRef del = factory->copyIndication(foreign(deleted));
    EXPECT_EQ("TIRSA_InstDeletion", del->getClass().getName());
    EXPECT_EQ("<absent>", text(*del, "SourceInstanceModelPath"));
    EXPECT_EQ("h1", text(*del, "SourceInstanceHost"));
    EXPECT_EQ(few().items.at(2).get(), del->getProperty("SourceInstance").getValue().getReference().get());
    EXPECT_EQ("TIRSA_InstCreation", factory->copyIndication(foreign(added))->getClass().getName());

    // The Instance form of receive hands a concrete copy, without the path.
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> rec(new Recorder);
    api::InstanceRef sub = subscribe(few(), "foreign", "", "", rec.get(), false, false);
    rec->receive(api::ConstInstanceRef(foreign(added)), sub);
    const std::vector<Delivery> got = rec->all();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("TIRSA_InstCreation", got[0].cls);
    EXPECT_TRUE(got[0].hasSource);
    EXPECT_FALSE(got[0].hasModelPath);
    EXPECT_EQ("E7/0:Source instance class name X_Plain is not a supported Indication class type.",
              outcome([&] {
                  static const api::meta::ClassDef none(&api::Instance::classDef(), "X_Plain");
                  return factory->copyIndication(api::InstanceRef(new Foreign(few().session, none)))
                      ->getClass()
                      .getName();
              }));
}

// ---------------------------------------------------------------------------
// Concrete indications.

TEST(IndicationTest, IdentifiersTimesAndGuardedWrites)
{
    ind::IndicationFactoryRef factory = few().factory();
    api::InstanceRef a = factory->createInstCreation(few().items.at(0));
    api::InstanceRef b = factory->createInstCreation(few().items.at(0));
    const std::string ida = text(*a, "IndicationIdentifier");
    const std::string idb = text(*b, "IndicationIdentifier");
    EXPECT_NE(ida, idb);
    for (const std::string& id : {ida, idb}) {
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789"));
        EXPECT_TRUE(id == "0" || id[0] != '0');
    }
    EXPECT_EQ(Type::TYPE_DATETIME, a->getProperty("IndicationTime").getValue().getType().getType());
    EXPECT_EQ("E4/0:Property IndicationIdentifier is immutable and cannot be changed.", outcome([&] {
                  a->setProperty("IndicationIdentifier", Value("1", Type::TYPE_STRING));
                  return std::string("set");
              }));
    EXPECT_EQ(ida, text(*a, "IndicationIdentifier"));
    EXPECT_EQ("E6/0:Property \"Nope\" not found.", outcome([&] {
                  a->setProperty("Nope", Value("1", Type::TYPE_STRING));
                  return std::string("set");
              }));
    // The name depends on the identifier alone.
    EXPECT_NE(std::string::npos, a->instanceName().find(ida));

    // A copy built from another's properties keeps its identifier and time.
    api::PropertySet props;
    CI_AutoPtr_U<api::ConstPropertyIterator> all = a->getProperties(true);
    while (all->hasNext())
        props.add(all->next());
    api::InstanceRef alert = factory->createAlert(api::PropertySet());
    api::InstanceRef copy(new ind::InstCreation(few().session, props));
    EXPECT_EQ(ida, text(*copy, "IndicationIdentifier"));
    EXPECT_EQ(text(*a, "IndicationTime"), text(*copy, "IndicationTime"));
    EXPECT_NE(ida, text(*alert, "IndicationIdentifier"));

    // Modification: no previous instance unless given; both may be one object.
    api::InstanceRef m1 = factory->createInstModification(few().items.at(1), api::InstanceRef());
    EXPECT_EQ("<absent>", text(*m1, "PreviousInstance"));
    api::InstanceRef m2 = factory->createInstModification(few().items.at(1), few().items.at(1));
    EXPECT_EQ(m2->getProperty("SourceInstance").getValue().getReference().get(),
              m2->getProperty("PreviousInstance").getValue().getReference().get());
}

// A change raises thousands of indications from one call chain: they share
// one copy of its trace, and one raised from elsewhere has its own.
TEST(IndicationTest, IndicationsRaisedFromOneCallChainShareItsTrace)
{
    ind::IndicationFactoryRef factory = few().factory();
    const auto traceOf = [](const api::InstanceRef& made) -> const com::vantor::pelk::bexl::sys::StackTrace& {
        return dynamic_cast<const ind::IndicationBase&>(*made).trace();
    };
    std::vector<std::string> marks;
    const auto raise = [&](const char* where) {
        com::vantor::pelk::bexl::sys::StackTrack mark(where, "IndicationTest", "tirsatest.ind", __LINE__);
        marks.push_back(mark.label());
        return factory->createInstCreation(few().items.at(0));
    };
    std::vector<api::InstanceRef> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(raise(i % 3 == 2 ? "raiseElsewhere()" : "raiseInAChange()"));
    const std::vector<std::string>& chain = traceOf(made[0]).trace();
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(marks[0], chain.front());
    const std::vector<std::string>& other = traceOf(made[2]).trace();
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(marks[2], other.front());
    EXPECT_NE(marks[0], marks[2]);
    EXPECT_EQ(std::vector<std::string>(chain.begin() + 1, chain.end()),
              std::vector<std::string>(other.begin() + 1, other.end()));
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(&traceOf(made[i % 3 == 2 ? 2 : 0]), &traceOf(made[i])) << i;
}

// The chain is the key, not the thread: what two threads raise from one
// chain (two jobs' ends, each on a thread of its own) shares one trace.
TEST(IndicationTest, OneCallChainOnTwoThreadsSharesItsTrace)
{
    ind::IndicationFactoryRef factory = few().factory();
    const auto raiseOnAThread = [&] {
        api::InstanceRef made;
        std::thread thread([&] {
            com::vantor::pelk::bexl::sys::StackTrack mark("raiseOnAThread()", "IndicationTest", "tirsatest.ind", 1);
            made = factory->createInstCreation(few().items.at(0));
        });
        thread.join();
        return made;
    };
    const api::InstanceRef first = raiseOnAThread();
    const api::InstanceRef second = raiseOnAThread();
    const auto& a = dynamic_cast<const ind::IndicationBase&>(*first).trace();
    const auto& b = dynamic_cast<const ind::IndicationBase&>(*second).trace();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.trace(), b.trace());
    EXPECT_EQ(&a, &b);
}

TEST(IndicationTest, ClassDefinitions)
{
    struct Row {
        const api::ClassDef& cd;
        std::string name;
        std::string super;
        std::vector<const api::ClassDef*> is;
        std::vector<const api::ClassDef*> isNot;
    };
    const std::vector<Row> rows = {
        {ind::AlertIndication::classDef(), "TIRSA_AlertIndication", "VANTOR_AlertIndication",
         {&api::CIM_AlertIndication::classDef()}, {&api::VANTOR_JobCompletion::classDef()}},
        {ind::InstDeletion::classDef(), "TIRSA_InstDeletion", "VANTOR_InstDeletion",
         {&api::CIM_InstDeletion::classDef(), &api::CIM_InstIndication::classDef()},
         {&api::CIM_InstCreation::classDef()}},
        {ind::InstCreation::classDef(), "TIRSA_InstCreation", "VANTOR_InstCreation", {}, {}},
        {ind::InstModification::classDef(), "TIRSA_InstModification", "VANTOR_InstModification", {}, {}},
        {ind::JobCompletion::classDef(), "TIRSA_JobCompletion", "VANTOR_JobCompletion",
         {&api::VANTOR_JobCompletion::classDef(), &api::VANTOR_AlertIndication::classDef(),
          &api::CIM_AlertIndication::classDef()},
         {}},
        {ind::JobInstCreation::classDef(), "TIRSA_JobInstCreation", "VANTOR_JobInstCreation",
         {&api::VANTOR_InstCreation::classDef()}, {}},
        {ind::JobInstDeletion::classDef(), "TIRSA_JobInstDeletion", "VANTOR_JobInstDeletion", {}, {}},
        {ind::JobInstModification::classDef(), "TIRSA_JobInstModification",
         "VANTOR_JobInstModification", {&api::CIM_InstModification::classDef()}, {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.name, r.cd.getName());
        EXPECT_EQ(r.super, r.cd.getSuperClass().getName()) << r.name;
        EXPECT_EQ("root/vantor", r.cd.getNamespace()) << r.name;
        for (const api::ClassDef* c : r.is)
            EXPECT_TRUE(r.cd.isA(*c)) << r.name << " " << c->getName();
        for (const api::ClassDef* c : r.isNot)
            EXPECT_FALSE(r.cd.isA(*c)) << r.name << " " << c->getName();
    }
    // newInstance of a job class with a property set.
    api::PropertySet props;
    props.add(api::Property(ind::JobInstCreation::classDef().getProperty("SourceInstance"),
                            Value(few().items.at(3), Type::TYPE_REFERENCE)));
    api::InstanceRef job = ind::JobInstCreation::classDef().newInstance(few().session, props, props);
    EXPECT_EQ("TIRSA_JobInstCreation", job->getClass().getName());
    EXPECT_EQ(few().items.at(3).get(), job->getProperty("SourceInstance").getValue().getReference().get());
    EXPECT_NE("<absent>", text(*job, "IndicationIdentifier"));
    EXPECT_FALSE(ind::AlertIndication::classDef().isA(api::VANTOR_JobCompletion::classDef()));
}

// ---------------------------------------------------------------------------
// Filters, destinations, subscriptions.

TEST(IndicationFilterTest, KeysAndSelection)
{
    ind::IndicationFactoryRef factory = few().factory();
    api::InstanceRef filter = factory->createFilter("keys", "", "", false);
    EXPECT_EQ(few().session->instanceName(), text(*filter, "SystemCreationClassName"));
    EXPECT_EQ(com::vantor::pelk::bexl::sys::System::hostname(), text(*filter, "SystemName"));
    EXPECT_EQ("TIRSA_IndicationFilter", text(*filter, "CreationClassName"));
    EXPECT_EQ("false", text(*filter, "VantorIsExternallyControlled"));

    api::InstanceRef ind1 = factory->createInstCreation(few().items.at(4));
    com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_Indication> typed;
    typed.assign(ind1);
    api::NamedValueSet* values = new api::NamedValueSet(true);
    filterKeys(*values, "noquery");
    api::InstanceRef noQuery = factory->createInstance(
        ind::IndicationNamedValueSet(ind::ClassType_IndicationFilter, CI_AutoPtr_U<api::NamedValueSet>(values)));
    EXPECT_TRUE(dynamic_cast<ind::IndicationFilter&>(*noQuery).selected(typed));
    api::InstanceRef unknown = factory->createFilter("lang", "SELECT * FROM CIM_InstCreation", "X:Y", false);
    EXPECT_FALSE(dynamic_cast<ind::IndicationFilter&>(*unknown).selected(typed));
    api::InstanceRef cql = factory->createFilter(
        "sel", "SELECT * FROM CIM_InstCreation WHERE SourceInstance.CIM_X::Count = 4", "DMTF:CQL", false);
    EXPECT_TRUE(dynamic_cast<ind::IndicationFilter&>(*cql).selected(typed));

    // Walks from the filter: by role Filter (any case), not Handler.
    api::InstanceRef sub = subscribe(few(), "walk", "", "", ind::IndicationReceiverRef());
    api::InstanceRef walked = sub->getProperty("Filter").getValue().getReference();
    auto& f = dynamic_cast<ind::IndicationFilter&>(*walked);
    EXPECT_EQ(1u, provider::drain(*f.references(api::CIM_ListenerDestination::classDef(),
                                                api::CIM_IndicationSubscription::classDef(),
                                                "filter", api::PropertySet())));
    EXPECT_EQ(0u, provider::drain(*f.references(f.getClass(), "Handler")));
    EXPECT_EQ(1u, provider::drain(*f.associators()));
    EXPECT_EQ(0u, provider::drain(*dynamic_cast<ind::IndicationFilter&>(*cql).references()));
    auto& d = dynamic_cast<ind::ListenerDestination&>(*sub->getProperty("Handler").getValue().getReference());
    EXPECT_EQ(1u, provider::drain(*d.references(d.getClass(), "HANDLER")));
    EXPECT_EQ(0u, provider::drain(*d.references(d.getClass(), "Filter")));
    disable(sub);
}

const api::ParameterDef& extraParam()
{
    static const api::meta::ParameterDef def("other", Type::TYPE_STRING,
                                             static_cast<const api::meta::Qualifier*>(nullptr), nullptr);
    return def;
}

TEST(ListenerDestinationTest, ExtrinsicMethod)
{
    ind::IndicationFactoryRef factory = few().factory();
    api::InstanceRef bare = factory->createListenerDestination("bare", ind::IndicationReceiverRef());
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> rec(new Recorder);
    api::InstanceRef held = factory->createListenerDestination("held", rec.get());
    const api::MethodDef& method = bare->getClass().getMethod("receiveIndication");
    api::InstanceRef indication = factory->createInstCreation(few().items.at(0));
    api::InstanceRef sub = subscribe(few(), "method", "", "", ind::IndicationReceiverRef(), false, false);
    const auto call = [&](const api::InstanceRef& dest, const std::string& name, bool withInd,
                          bool withSub, bool extra) {
        return outcome([&] {
            api::ParameterSet params;
            if (withInd)
                params.add(api::Parameter(method.getParameter("indicationInstance"),
                                          Value(indication, Type::TYPE_REFERENCE)));
            if (withSub)
                params.add(api::Parameter(method.getParameter("subscription"),
                                          Value(sub, Type::TYPE_REFERENCE)));
            if (extra)
                params.add(api::Parameter(extraParam(), Value("x", Type::TYPE_STRING)));
            Value r = dest->invokeMethod(name, params);
            return r.toString() + ":" + Type::typeName(r.getType().getType());
        });
    };
    EXPECT_EQ("0:UINT32", call(bare, "receiveIndication", false, false, false));
    EXPECT_EQ("0:UINT32", call(bare, "RECEIVEINDICATION", true, true, false));
    EXPECT_EQ("E6/0:Method \"noSuch\" not found.", call(held, "noSuch", true, true, false));
    EXPECT_EQ("E4/0:Parameter 'other' does not match input requirements of method 'receiveIndication'",
              call(held, "receiveIndication", true, true, true));
    EXPECT_EQ("E1/0:Attempt to access non-existent optional value.",
              call(held, "receiveIndication", true, false, false));
    EXPECT_EQ(0u, rec->all().size());
    EXPECT_EQ("0:UINT32", call(held, "receiveIndication", true, true, false));
    EXPECT_EQ(1u, rec->all().size());

    // A second receiver replaces the first.
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> second(new Recorder);
    dynamic_cast<ind::ListenerDestination&>(*held).registerReceiver(second.get());
    EXPECT_EQ("0:UINT32", call(held, "receiveIndication", true, true, false));
    EXPECT_EQ(1u, rec->all().size());
    EXPECT_EQ(1u, second->all().size());
}

TEST(IndicationSubscriptionTest, StateRules)
{
    api::InstanceRef sub = subscribe(few(), "rules", "", "", ind::IndicationReceiverRef(), false, false);
    auto& typed = dynamic_cast<ind::IndicationSubscription&>(*sub);
    const api::ClassDef& subs = ind::IndicationQueue::getSubscriptionClassDef(few().session);
    const auto listed = [&] {
        api::Session::InstanceIteratorRef it = few().session->getCachedInstances(subs, api::PropertySet());
        while (it->hasNext())
            if (it->next().get() == sub.get())
                return true;
        return false;
    };
    EXPECT_EQ("4", text(*sub, "SubscriptionState"));
    EXPECT_FALSE(typed.isActive());
    EXPECT_FALSE(listed());
    const auto write = [&](const char* name, const Value& v) {
        return outcome([&] {
            sub->setProperty(name, v);
            return std::string("ok");
        });
    };
    const Value later(api::DateTime(std::string("20231114221320.000000+000")), Type::TYPE_DATETIME);
    struct Row {
        const char* name;
        Value value;
        std::string want;
        bool active;
    };
    const std::vector<Row> rows = {
        {"SubscriptionState", Value(uint16_t(3), Type::TYPE_UINT16),
         "E4/0:Cannot set 'SubscriptionState' to 'Enabled Degraded' (3). Writable values are "
         "'Enabled' (2) and 'Disabled' (4).",
         false},
        {"subscriptionstate", Value(uint16_t(1), Type::TYPE_UINT16),
         "E4/0:Cannot set 'subscriptionstate' to 'Other' (1). Writable values are 'Enabled' (2) "
         "and 'Disabled' (4).",
         false},
        {"SubscriptionState", Value(uint16_t(5), Type::TYPE_UINT16), "X:vector", false},
        {"SUBSCRIPTIONSTATE", Value(uint16_t(2), Type::TYPE_UINT16), "ok", true},
        // Read-only in the class: the write check refuses it before the state rule.
        {"SubscriptionStartTime", later,
         "E7/0:Property SubscriptionStartTime is immutable and cannot be changed.", true},
        {"SubscriptionDuration", Value(Value::uint64(60), Type::TYPE_UINT64), "ok", true},
        {"SubscriptionState", Value(uint16_t(4), Type::TYPE_UINT16), "ok", false},
        {"SubscriptionStartTime", later,
         "E7/0:Property SubscriptionStartTime is immutable and cannot be changed.", false},
        {"SubscriptionState", Value(uint16_t(2), Type::TYPE_UINT16), "ok", true},
    };
    std::string started;
    for (const Row& r : rows) {
        if (started.empty() && typed.isActive())
            started = text(*sub, "SubscriptionStartTime");
        std::string got = write(r.name, r.value);
        if (got.rfind("X:", 0) == 0 && got.find("vector") != std::string::npos)
            got = "X:vector";
        EXPECT_EQ(r.want, got) << r.name;
        EXPECT_EQ(r.active, typed.isActive()) << r.name;
        EXPECT_EQ(r.active, listed()) << r.name;
        EXPECT_EQ(r.active ? "2" : "4", text(*sub, "SubscriptionState")) << r.name;
    }
    // The start time of the first enabling is kept on re-enabling.
    EXPECT_NE("<absent>", started);
    EXPECT_EQ(started, text(*sub, "SubscriptionStartTime"));
    // Writing the stored value changes nothing, not even the change time.
    const std::string changed = text(*sub, "TimeOfLastStateChange");
    EXPECT_EQ("ok", write("SubscriptionState", Value(uint16_t(2), Type::TYPE_UINT16)));
    EXPECT_EQ(changed, text(*sub, "TimeOfLastStateChange"));
    disable(sub);
    EXPECT_FALSE(listed());

    EXPECT_TRUE(ind::Operations::isANamedClass(sub->getClass(), "CIM_IndicationSubscription"));
    EXPECT_FALSE(ind::Operations::isANamedClass(sub->getClass(), "cim_indicationsubscription"));
}

// ---------------------------------------------------------------------------
// The WQL rewrite.

TEST(IndicationQueueTest, WqlToCql)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"SELECT * FROM CIM_InstCreation", "SELECT * FROM CIM_InstCreation"},
        {"SELECT * FROM CIM_InstCreation WHERE SourceInstance.Name = 'A'",
         "SELECT * FROM CIM_InstCreation WHERE SourceInstance.Name = 'A'"},
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance ISA CIM_StorageVolume AND "
         "SourceInstance.OperationalStatus <> PreviousInstance.OperationalStatus",
         "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA CIM_StorageVolume AND "
         "SourceInstance.CIM_StorageVolume::OperationalStatus <> "
         "PreviousInstance.CIM_StorageVolume::OperationalStatus"},
        {"SELECT * FROM CIM_InstCreation WHERE sourceinstance.Name = 'Disk-A' AND SOURCEINSTANCE ISA \t CIM_X",
         "SELECT * FROM CIM_InstCreation WHERE sourceinstance.CIM_X::Name = 'Disk-A' AND SOURCEINSTANCE ISA \t CIM_X"},
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance.Id = 1 AND PreviousInstance ISA TST_Disk",
         "SELECT * FROM CIM_InstModification WHERE SourceInstance.TST_Disk::Id = 1 AND PreviousInstance ISA TST_Disk"},
        // Two blanks do not make the ISA pattern.
        {"SELECT * FROM C WHERE SourceInstance  ISA X AND SourceInstance.P = 1",
         "SELECT * FROM C WHERE SourceInstance  ISA X AND SourceInstance.P = 1"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.second, ind::translateWqlToCql(r.first));
    EXPECT_TRUE(ind::isWhitespace('\r'));
    EXPECT_FALSE(ind::isWhitespace('\f'));
    EXPECT_FALSE(ind::isWhitespace('\v'));
}

// ---------------------------------------------------------------------------
// Delivery end to end.

const char* const SELECT_300 =
    "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA CIM_X AND "
    "SourceInstance.CIM_X::Count < 300";

TEST(IndicationDeliveryTest, ThousandCreationsThreeHundredSelected)
{
    Fixture f("ind2", 1000);
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> rec(new Recorder);
    api::InstanceRef sub = subscribe(f, "cql300", SELECT_300, "DMTF:CQL", rec.get());
    std::set<std::string> selected;
    for (unsigned i = 0; i < 1000; ++i) {
        const std::string id = sendCreation(f, f.items.at(i));
        if (i < 300)
            selected.insert(id);
    }
    std::vector<Delivery> got = rec->all();
    std::set<std::string> ids;
    for (const Delivery& d : got) {
        EXPECT_EQ(std::this_thread::get_id(), d.thread);
        EXPECT_EQ("TIRSA_InstCreation", d.cls);
        EXPECT_TRUE(d.hasSource);
        EXPECT_EQ("cql300", d.filter);
        ids.insert(d.id);
    }
    EXPECT_EQ(300u, got.size());
    EXPECT_EQ(selected, ids);

    disable(sub);
    for (unsigned i = 0; i < 300; ++i)
        sendCreation(f, f.items.at(i));
    EXPECT_EQ(300u, rec->all().size());

    // WQL: the scope is inserted, the literal keeps its case.
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> wql(new Recorder);
    api::InstanceRef wsub = subscribe(
        f, "wql", "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA CIM_X AND SourceInstance.Name = 'item-7'",
        "wql", wql.get());
    sendCreation(f, f.items.at(6));
    const std::string seven = sendCreation(f, f.items.at(7));
    sendCreation(f, f.items.at(70));
    ASSERT_EQ(1u, wql->all().size());
    EXPECT_EQ(seven, wql->all()[0].id);
    disable(wsub);
}

TEST(IndicationDeliveryTest, ExternalControlFailuresAndUnknownLanguages)
{
    Fixture& f = few();
    using Ref = com::vantor::pelk::bexl::mem::RcoRef<Recorder>;
    Ref ext1(new Recorder), ext2(new Recorder), plain(new Recorder), lang(new Recorder),
        noQuery(new Recorder);
    // A filter made from its keys alone has no Query property.
    ind::IndicationFactoryRef factory = f.factory();
    api::NamedValueSet* keys = new api::NamedValueSet(true);
    filterKeys(*keys, "noquery");
    api::InstanceRef bare = factory->createInstance(
        ind::IndicationNamedValueSet(ind::ClassType_IndicationFilter, CI_AutoPtr_U<api::NamedValueSet>(keys)));
    ASSERT_EQ("<absent>", text(*bare, "Query"));
    api::InstanceRef nq = factory->createSubscription(
        bare, factory->createListenerDestination("dest-noquery", noQuery.get()));
    ind::Operations::setSubscriptionState(nq, 2);
    std::vector<api::InstanceRef> subs = {
        subscribe(f, "ext1", "", "", ext1.get(), true),
        subscribe(f, "ext2", "", "", ext2.get(), true),
        subscribe(f, "plain", "SELECT * FROM CIM_InstCreation", "DMTF:CQL", plain.get()),
        subscribe(f, "lang", "SELECT * FROM CIM_InstCreation", "X:NONE", lang.get()),
        nq,
    };
    sendCreation(f, f.items.at(0));
    EXPECT_EQ(1u, ext1->all().size() + ext2->all().size());
    EXPECT_EQ(1u, plain->all().size());
    EXPECT_EQ(0u, lang->all().size());
    EXPECT_EQ(0u, noQuery->all().size());
    for (const api::InstanceRef& s : subs)
        disable(s);
}

TEST(IndicationDeliveryTest, FilteringOffAndIndicationsOff)
{
    using Ref = com::vantor::pelk::bexl::mem::RcoRef<Recorder>;
    {
        Fixture f("ind3", 5, {{"indications.filter.enable", "false"}});
        Ref a(new Recorder), b(new Recorder), c(new Recorder);
        com::vantor::pelk::bexl::mem::RcoRef<Failing> bad(new Failing);
        std::vector<api::InstanceRef> subs = {
            subscribe(f, "bad", SELECT_300, "DMTF:CQL", bad.get()),
            subscribe(f, "a", SELECT_300, "DMTF:CQL", a.get()),
            subscribe(f, "b", SELECT_300, "DMTF:CQL", b.get()),
            subscribe(f, "c", SELECT_300, "DMTF:CQL", c.get()),
        };
        sendCreation(f, f.items.at(1));
        // Exactly one of the working handlers; the failing one passes it on.
        EXPECT_EQ(1u, a->all().size() + b->all().size() + c->all().size());
        for (const api::InstanceRef& s : subs)
            disable(s);
    }
    {
        Fixture f("ind4", 5, {{"indications.enable", "false"}});
        Ref a(new Recorder);
        api::InstanceRef sub = subscribe(f, "off", SELECT_300, "DMTF:CQL", a.get());
        sendCreation(f, f.items.at(1));
        EXPECT_EQ(0u, a->all().size());
        disable(sub);
    }
}

// ---------------------------------------------------------------------------
// Raised together: one change's indications handed over once.

// What each receiveAll call held: the identifiers, in order.
class BatchRecorder : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const api::ConstInstanceRef&, const api::InstanceRef&) override { ++singles; }
    void receiveAll(const ind::ConstInstanceVector& indications, const api::InstanceRef&) override
    {
        std::vector<std::string> ids;
        for (const api::ConstInstanceRef& i : indications)
            ids.push_back(i->getProperty("IndicationIdentifier").getValue().getString());
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back(ids);
    }
    std::vector<std::vector<std::string>> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
    std::atomic<int> singles{0};

private:
    std::mutex lock;
    std::vector<std::vector<std::string>> calls;
};

class FailingBatch : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receiveAll(const ind::ConstInstanceVector&, const api::InstanceRef&) override
    {
        throw std::runtime_error("handler down");
    }
};

// Creation indications of the items, in order, not sent.
api::Value::InstanceVector creations(const Fixture& f, std::initializer_list<unsigned> items)
{
    api::Value::InstanceVector out;
    for (unsigned i : items)
        out.push_back(f.factory()->createInstCreation(f.items.at(i)));
    return out;
}

std::vector<std::string> idsOf(const api::Value::InstanceVector& batch, std::initializer_list<size_t> at)
{
    std::vector<std::string> out;
    for (size_t i : at)
        out.push_back(text(*batch[i], "IndicationIdentifier"));
    return out;
}

TEST(IndicationBatchTest, EachDestinationIsHandedWhatPassesItsFilterInOneCall)
{
    Fixture f("ind6", 400);
    using Ref = com::vantor::pelk::bexl::mem::RcoRef<BatchRecorder>;
    Ref all(new BatchRecorder), some(new BatchRecorder), none(new BatchRecorder), ext1(new BatchRecorder),
        ext2(new BatchRecorder);
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> single(new Recorder);
    std::vector<api::InstanceRef> subs = {
        subscribe(f, "all", "SELECT * FROM CIM_InstCreation", "DMTF:CQL", all.get()),
        subscribe(f, "some", SELECT_300, "DMTF:CQL", some.get()),
        subscribe(f, "none", "SELECT * FROM CIM_InstDeletion", "DMTF:CQL", none.get()),
        subscribe(f, "ext1", "", "", ext1.get(), true),
        subscribe(f, "ext2", "", "", ext2.get(), true),
        // A receiver of the single form has each, as before.
        subscribe(f, "single", "SELECT * FROM CIM_InstCreation", "DMTF:CQL", single.get()),
    };
    const api::Value::InstanceVector batch = creations(f, {5, 350, 7, 399});
    ind::IndicationQueue::sendAll(batch);

    typedef std::vector<std::vector<std::string>> Calls;
    EXPECT_EQ(Calls{idsOf(batch, {0, 1, 2, 3})}, all->all());
    EXPECT_EQ(Calls{idsOf(batch, {0, 2})}, some->all());
    EXPECT_EQ(Calls{}, none->all());
    // The externally controlled share one delivery, of the whole batch.
    EXPECT_EQ(1u, ext1->all().size() + ext2->all().size());
    EXPECT_EQ(idsOf(batch, {0, 1, 2, 3}), (ext1->all().empty() ? ext2 : ext1)->all().at(0));
    std::vector<std::string> singles;
    for (const Delivery& d : single->all())
        singles.push_back(d.id);
    EXPECT_EQ(idsOf(batch, {0, 1, 2, 3}), singles);
    EXPECT_EQ(0, all->singles.load());

    // Nothing, and none raised: no call.
    ind::IndicationQueue::sendAll(api::Value::InstanceVector());
    EXPECT_EQ(1u, all->all().size());
    for (const api::InstanceRef& s : subs)
        disable(s);
}

TEST(IndicationBatchTest, AFailingDestinationPassesTheBatchOnAndOffMeansNothing)
{
    using Ref = com::vantor::pelk::bexl::mem::RcoRef<BatchRecorder>;
    {
        Fixture f("ind7", 5, {{"indications.filter.enable", "false"}});
        com::vantor::pelk::bexl::mem::RcoRef<FailingBatch> bad(new FailingBatch);
        Ref a(new BatchRecorder), b(new BatchRecorder);
        std::vector<api::InstanceRef> subs = {
            subscribe(f, "bad", SELECT_300, "DMTF:CQL", bad.get()),
            subscribe(f, "a", SELECT_300, "DMTF:CQL", a.get()),
            subscribe(f, "b", SELECT_300, "DMTF:CQL", b.get()),
        };
        const api::Value::InstanceVector batch = creations(f, {1, 2, 3});
        ind::IndicationQueue::sendAll(batch);
        // Without filtering the batch goes once, whole, past the failing one.
        EXPECT_EQ(1u, a->all().size() + b->all().size());
        EXPECT_EQ(idsOf(batch, {0, 1, 2}), (a->all().empty() ? b : a)->all().at(0));
        for (const api::InstanceRef& s : subs)
            disable(s);
    }
    {
        Fixture f("ind8", 5, {{"indications.enable", "false"}});
        Ref a(new BatchRecorder);
        api::InstanceRef sub = subscribe(f, "off", SELECT_300, "DMTF:CQL", a.get());
        ind::IndicationQueue::sendAll(creations(f, {1, 2}));
        EXPECT_EQ(0u, a->all().size());
        disable(sub);
    }
}

TEST(IndicationBatchTest, ABatchOfTwoSessionsOrOfNoIndicationIsRefusedWhole)
{
    Fixture& f = few();
    Fixture other("ind9", 2);
    com::vantor::pelk::bexl::mem::RcoRef<BatchRecorder> rec(new BatchRecorder);
    api::InstanceRef sub = subscribe(f, "mixed", "SELECT * FROM CIM_InstCreation", "DMTF:CQL", rec.get());
    api::Value::InstanceVector mixed = creations(f, {1});
    mixed.push_back(other.factory()->createInstCreation(other.items.at(0)));
    EXPECT_EQ("E4/0:sendAll: indications of more than one session", outcome([&] {
                  ind::IndicationQueue::sendAll(mixed);
                  return std::string("sent");
              }));
    api::Value::InstanceVector notOne = creations(f, {1});
    notOne.push_back(f.items.at(2));
    EXPECT_EQ("E4/0:sendAll: not an indication", outcome([&] {
                  ind::IndicationQueue::sendAll(notOne);
                  return std::string("sent");
              }));
    EXPECT_EQ(0u, rec->all().size());
    disable(sub);
}

TEST(IndicationBatchTest, AnIndicationRaisedAgainKeepsItsFirstIdentifier)
{
    Fixture& f = few();
    com::vantor::pelk::bexl::mem::RcoRef<BatchRecorder> rec(new BatchRecorder);
    api::InstanceRef sub = subscribe(f, "again", "SELECT * FROM CIM_InstCreation", "DMTF:CQL", rec.get());
    api::Value::InstanceVector batch = creations(f, {3, 4});
    dynamic_cast<ind::IndicationBase&>(*batch[0]).keepIdentifier("first-raised-17");
    EXPECT_EQ("first-raised-17", text(*batch[0], "IndicationIdentifier"));
    EXPECT_NE(std::string::npos, batch[0]->instanceName().find("first-raised-17"));
    EXPECT_EQ("E4/0:An indication's identifier cannot be empty.", outcome([&] {
                  dynamic_cast<ind::IndicationBase&>(*batch[1]).keepIdentifier("");
                  return std::string("kept");
              }));
    ind::IndicationQueue::sendAll(batch);
    ASSERT_EQ(1u, rec->all().size());
    EXPECT_EQ("first-raised-17", rec->all()[0].at(0));
    disable(sub);
}

// ---------------------------------------------------------------------------
// Under threads: eight senders over ten subscriptions while a ninth thread
// disables and enables five of them.

struct Toggled {
    std::atomic<bool> off{false};
    std::atomic<long> enables{0};
};
Toggled toggled[5];
// What the sending thread saw of the toggled subscriptions when its send began.
thread_local bool startedOff[5];
thread_local long startEnables[5];

class Watch : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    explicit Watch(int i) : index(i) {}
    void receive(const api::ConstInstanceRef& indication, const api::InstanceRef&) override
    {
        const std::string id = indication->getProperty("IndicationIdentifier").getValue().getString();
        // Disabled before the send began and not enabled since: a fault.
        if (index < 5 && startedOff[index] && toggled[index].enables == startEnables[index])
            ++late;
        std::lock_guard<std::mutex> hold(lock);
        if (!seen.insert(id).second)
            ++twice;
    }
    const int index;
    std::mutex lock;
    std::set<std::string> seen;
    long twice = 0;
    std::atomic<long> late{0};
};

TEST(IndicationDeliveryTest, SendersAndTogglesAgree)
{
    Fixture f("ind5", 10);
    std::vector<com::vantor::pelk::bexl::mem::RcoRef<Watch>> watches;
    std::vector<api::InstanceRef> subs;
    for (int i = 0; i < 10; ++i) {
        watches.emplace_back(new Watch(i));
        subs.push_back(subscribe(f, "t" + std::to_string(i), "SELECT * FROM CIM_InstCreation",
                                 "DMTF:CQL", watches.back().get()));
    }
    std::thread toggler([&] {
        for (int round = 0; round < 1000; ++round)
            for (int i = 0; i < 5; ++i) {
                disable(subs[i]);
                toggled[i].off = true;
                toggled[i].off = false;
                ++toggled[i].enables;
                ind::Operations::setSubscriptionState(subs[i], 2);
            }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t)
        senders.emplace_back([&, t] {
            for (int n = 0; n < 1000; ++n) {
                for (int i = 0; i < 5; ++i) {
                    startEnables[i] = toggled[i].enables;
                    startedOff[i] = toggled[i].off;
                }
                sendCreation(f, f.items.at((t + n) % 10));
            }
        });
    for (std::thread& s : senders)
        s.join();
    toggler.join();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(0, watches[i]->twice) << i;
        EXPECT_EQ(0, watches[i]->late) << i;
        EXPECT_TRUE(dynamic_cast<ind::IndicationSubscription&>(*subs[i]).isActive()) << i;
    }
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(8000u, watches[i]->seen.size()) << i;
    const api::ClassDef& cls = ind::IndicationQueue::getSubscriptionClassDef(f.session);
    EXPECT_EQ(10u, provider::drain(*f.session->getCachedInstances(cls, api::PropertySet())));
    for (const api::InstanceRef& s : subs)
        disable(s);
    EXPECT_EQ(0u, provider::drain(*f.session->getCachedInstances(cls, api::PropertySet())));
}


// ---------------------------------------------------------------------------
// The log control class, served by the same sessions.

std::vector<std::string> strings(const api::Instance& inst, const char* name)
{
    return inst.getProperty(name).getValue().getStringArray();
}

TEST(LogControlTest, ReadAndChangeTheLogger)
{
    namespace bl = com::vantor::pelk::bexl::log;
    bl::Control& ctl = bl::com_vantor_pelk_bexl_log_control;
    Fixture& f = few();
    using Coll = bl::Control::StringColl;
    const auto mask = [&] {
        Coll c;
        ctl.getSeverityMask(c);
        return c;
    };
    const auto filter = [&] {
        Coll c;
        ctl.getModuleFilter(c);
        return c;
    };
    const auto enumerate = [&] {
        std::vector<api::InstanceRef> all;
        api::Session::InstanceIteratorRef it =
            f.session->getInstances(f.session->getClass("TIRSA_LogControl", "root/vantor"),
                                    api::PropertySet::EMPTY);
        while (it->hasNext())
            all.push_back(it->next());
        return all;
    };
    std::vector<api::InstanceRef> all = enumerate();
    ASSERT_EQ(1u, all.size());
    api::Instance& lc = *all[0];
    EXPECT_EQ("LogControl:default:" + f.session->getConfigSessionId(), text(lc, "ElementName"));
    EXPECT_EQ("BEXL Log Control interface.", text(lc, "Caption"));
    EXPECT_EQ("BEXL Log Control interface.", text(lc, "Description"));
    EXPECT_EQ(bl::getSeverityName(ctl.getSeverity()), text(lc, "VantorSeverityId"));
    EXPECT_EQ(mask(), strings(lc, "VantorSeverityMask"));
    EXPECT_EQ(filter(), strings(lc, "VantorModulesRequested"));
    Coll available;
    ctl.getModulesRegisteredStatic(available);
    EXPECT_EQ(available, strings(lc, "VantorModulesAvailable"));
    EXPECT_NE(available.end(), std::find(available.begin(), available.end(), "com.vantor.pelk.tirsa.api.ind"));

    const bl::Severity severity = ctl.getSeverity();
    const Coll maskBefore = mask();
    const Coll filterBefore = filter();
    const std::string pathBefore = ctl.getPath();
    const auto write = [&](const char* name, const Value& v) {
        return outcome([&] {
            lc.setProperty(name, v);
            return std::string("ok");
        });
    };
    const auto array = [](std::vector<std::string> texts) {
        Value v(Type::TYPE_STRING_ARRAY);
        Value::ValueArray& elements = v.getArray();
        for (const std::string& t : texts)
            elements.push_back(Value(t, Type::TYPE_STRING));
        return v;
    };

    // Remote control off: every write fails and nothing changes.
    ctl.allowRemoteControl(false);
    const std::vector<std::pair<const char*, Value>> writes = {
        {"VantorSeverityId", Value("ERROR", Type::TYPE_STRING)},
        {"vantorseveritymask", array({"ERROR"})},
        {"VantorModulesRequested", array({"+a"})},
    };
    for (const auto& w : writes)
        EXPECT_EQ("E2/0:Remote logging control is not enabled.", write(w.first, w.second)) << w.first;
    EXPECT_EQ(severity, ctl.getSeverity());
    EXPECT_EQ(maskBefore, mask());
    EXPECT_EQ(filterBefore, filter());

    provider::TempDir logDir;
    const std::string logFile = logDir.file("log");
    ctl.setPath(logFile);
    ctl.allowRemoteControl(true);
    EXPECT_EQ("ok", write("VantorSeverityMask", array({"ERROR", "FATAL"})));
    EXPECT_EQ(Coll({"ERROR", "FATAL"}), mask());
    EXPECT_EQ("ok", write("VantorSeverityMask", array({})));
    EXPECT_EQ(bl::Control::getSeverityDefault(), ctl.getSeverity());
    ctl.setModuleFilter("b", true);
    EXPECT_EQ("ok", write("VantorModulesRequested", array({"+a", "-b", "c", "", "+"})));
    Coll now = filter();
    EXPECT_NE(now.end(), std::find(now.begin(), now.end(), "a"));
    EXPECT_NE(now.end(), std::find(now.begin(), now.end(), "c"));
    EXPECT_EQ(now.end(), std::find(now.begin(), now.end(), "b"));
    EXPECT_EQ("ok", write("vantorseverityid", Value("WARNING", Type::TYPE_STRING)));
    EXPECT_EQ(bl::Severity_WARNING, ctl.getSeverity());
    EXPECT_EQ("E1/0:Unrecognized BEXL Log Severity", write("VantorSeverityId", Value("warning", Type::TYPE_STRING)));
    EXPECT_EQ("ok", write("VantorModulesRequested", array({"-"})));
    EXPECT_EQ(Coll(), filter());

    // Every change left its record.
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* record : {"Changing logging setting: SeverityMask",
                               "Changing logging setting: ModuleFilter\n\tmodule \"a\" added",
                               "Changing logging setting: ModuleFilter\n\tmodule \"b\" removed",
                               "Changing logging setting: ModuleFilter\n\tmodule \"c\" added",
                               "Changing logging setting: Severity\n"})
        EXPECT_NE(std::string::npos, log.find(record)) << record;

    ctl.allowRemoteControl(false);
    ctl.setSeverityMask(bl::Severity_NONE, false);
    if (!maskBefore.empty())
        ctl.setSeverityMask(maskBefore, true);
    ctl.setSeverity(severity);
    for (const std::string& m : filterBefore)
        ctl.setModuleFilter(m, true);
    ctl.setPath(pathBefore);
}


// ---------------------------------------------------------------------------
// Filter matching.

class Matcher : public ind::IndicationFilterMatch {
public:
    using IndicationFilterMatch::IndicationFilterMatch;
    using IndicationFilterMatch::getErrorCodesFatal;
    using IndicationFilterMatch::setErrorCodesFatal;
};

TEST(IndicationFilterMatchTest, SubscriptionsFiltersAndCodes)
{
    Fixture f("ind6", 5);
    typedef ind::IndicationFilterMatch M;
    api::InstanceRef indication = f.factory()->createInstCreation(f.items.at(2));
    const char* const reject = "SELECT * FROM CIM_InstCreation WHERE SourceInstance.CIM_X::Count = 3";
    const char* const accept = "SELECT * FROM CIM_InstCreation WHERE SourceInstance.CIM_X::Count = 2";

    // No filters and no subscriptions in the session.
    {
        Matcher m(f.session, indication);
        EXPECT_FALSE(m.isSatisfied());
        EXPECT_EQ(uint32_t(M::Error_None | M::Error_NoMatch_Instances), m.getErrorCodes());
        EXPECT_EQ(uint32_t(M::Error_NotFound_ClassType), m.getErrorCodesFatal());
        m.setErrorCodesFatal(M::Error_Exception_Unknown, true);
        m.setErrorCodesFatal(M::Error_Null_Session, false);
        EXPECT_EQ(uint32_t(M::Error_NotFound_ClassType), m.getErrorCodesFatal());
        m.setErrorCodesFatal(M::Error_Null_Session, true);
        m.setErrorCodesFatal(M::Error_Null_Session, false);
        EXPECT_EQ(uint32_t(M::Error_NotFound_ClassType | M::Error_Null_Session), m.getErrorCodesFatal());
    }
    // A disabled subscription, one whose filter rejects, one in WQL that
    // selects: satisfied, the no-match bits cleared.
    api::InstanceRef off = subscribe(f, "m-off", accept, "DMTF:CQL", ind::IndicationReceiverRef(), false, false);
    api::InstanceRef no = subscribe(f, "m-no", reject, "DMTF:CQL", ind::IndicationReceiverRef());
    api::InstanceRef yes = subscribe(f, "m-yes", accept, "Wql", ind::IndicationReceiverRef());
    {
        Matcher m(f.session, indication);
        m.addFilter(off).addFilter(no).addFilter(yes);
        EXPECT_TRUE(m.isSatisfied());
        EXPECT_EQ(uint32_t(M::Error_None), m.getErrorCodes());
    }
    {
        Matcher m(f.session, indication);
        m.addFilter(off).addFilter(no);
        EXPECT_FALSE(m.isSatisfied());
        EXPECT_EQ(uint32_t(M::Error_None | M::Error_NoMatch_SubscriptionDisabled | M::Error_NoMatch_Query),
                  m.getErrorCodes());
        // The answer stays until the list is cleared.
        m.addFilter(yes);
        EXPECT_FALSE(m.isSatisfied());
        m.clearFilters();
        m.addFilter(yes);
        EXPECT_TRUE(m.isSatisfied());
    }
    // Without filters: the session's subscriptions (the enabled ones; the
    // disabled one is not in the table).
    {
        Matcher m(f.session, indication);
        EXPECT_TRUE(m.isSatisfied());
    }
    // An element of no filter class stops the walk.
    {
        Matcher m(f.session, indication);
        m.addFilter(f.items.at(1)).addFilter(yes);
        EXPECT_FALSE(m.isSatisfied());
        EXPECT_EQ(uint32_t(M::Error_None | M::Error_NotFound_ClassType | M::Error_Exception_Exception),
                  m.getErrorCodes());
    }
    // The report line, made fatal so that it leaves the matcher.
    {
        Matcher m(f.session, indication);
        m.setErrorCodesFatal(M::Error_NoMatch_Query | M::Error_Exception_Exception, true);
        m.addFilter(no);
        const api::InstanceRef noFilter = no->getProperty("Filter").getValue().getReference();
        EXPECT_EQ("E1/16777216:Code: 24, Message: No match for filter, Query: " + std::string(reject)
                      + ", Filter: " + noFilter->instanceName(),
                  outcome([&] { return std::to_string(m.isSatisfied()); }));
    }
    // From named values, with a filter made from a query.
    {
        api::NamedValueSet* values = new api::NamedValueSet(true);
        values->add("SourceInstance", Value(f.items.at(2), Type::TYPE_REFERENCE), false);
        Matcher m(f.session, ind::IndicationNamedValueSet(ind::ClassType_InstCreation,
                                                          CI_AutoPtr_U<api::NamedValueSet>(values)));
        m.addFilter(yes);
        EXPECT_TRUE(m.isSatisfied());
    }
    // Filters made from query texts, the default language for an empty one.
    {
        Matcher m(f.session, indication);
        m.setIndicationFactory(f.factory());
        m.addFilter(reject, "").addFilter(accept, "");
        EXPECT_TRUE(m.isSatisfied());
        Matcher n(f.session, indication);
        n.setIndicationFactory(f.factory());
        n.addFilter(reject, "DMTF:CQL");
        EXPECT_FALSE(n.isSatisfied());
        EXPECT_EQ(uint32_t(M::Error_None | M::Error_NoMatch_Query), n.getErrorCodes());
    }
    for (const api::InstanceRef& s : {no, yes})
        disable(s);
}

}  // namespace
}  // namespace tirsatest::ind
