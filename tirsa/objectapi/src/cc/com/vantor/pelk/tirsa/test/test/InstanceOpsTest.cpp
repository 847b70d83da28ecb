// The provider instance base, the association, indication and enumeration
// bases and the functional companion, over small classes of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/base/EnumerateOps.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/func/Instance.h"
#include "com/vantor/pelk/tirsa/api/meta/AssociatedClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "support/ExpectFailure.h"
#include "support/FixtureSession.h"
#include "support/RequestedBytes.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace func = com::vantor::pelk::tirsa::api::func;
using api::Type;
using api::Value;
using tirsatest::expectFailure;
using tirsatest::Failure;

// One property row: name, type, key, Write qualifier (-1 none, 0 false,
// 1 true), Required.
struct Row {
    const char* name;
    Type::TypeE type;
    bool key;
    int write;
    bool required;
};

api::InstanceRef makeItem(const api::SessionRef&, const api::ClassDef&, const api::PropertySet&,
                          const api::PropertySet&);

class Cls {
public:
    Cls(const char* fq, const api::ClassDef* super, const std::vector<Row>& rows,
        meta::ClassDef::InstanceFactory_f factory = &makeItem)
    {
        const meta::PropertyDef* next = nullptr;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            const meta::Qualifier* q = nullptr;
            if (row->write >= 0) {
                quals.emplace_back(api::getWriteQualifierDef(),
                                   Value(row->write == 1, Type::TYPE_BOOLEAN), q);
                q = &quals.back();
            }
            if (row->required) {
                quals.emplace_back(api::getRequiredQualifierDef(), Value(true, Type::TYPE_BOOLEAN), q);
                q = &quals.back();
            }
            if (row->key) {
                quals.emplace_back(api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN), q);
                q = &quals.back();
            }
            props.emplace_back(row->name, row->type, q, next, nullptr, Value(row->type));
            next = &props.back();
        }
        cls.reset(new meta::ClassDef(super, fq, nullptr, next, nullptr, nullptr, nullptr, factory,
                                     nullptr, 0));
    }
    const api::ClassDef& def() const { return *cls; }

private:
    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> props;
    std::unique_ptr<meta::ClassDef> cls;
};

// ns:Item keys Id (uint32), Name (string); Label (Write), Size (no Write),
// Fixed (Write false), Owner (Write, Required), Ref (reference, Write).
const api::ClassDef& itemClass()
{
    static const Cls c("ns:Item", nullptr,
                       {{"Id", Type::TYPE_UINT32, true, -1, false},
                        {"Name", Type::TYPE_STRING, true, -1, false},
                        {"Label", Type::TYPE_STRING, false, 1, false},
                        {"Size", Type::TYPE_UINT64, false, -1, false},
                        {"Fixed", Type::TYPE_STRING, false, 0, false},
                        {"Owner", Type::TYPE_STRING, false, 1, true},
                        {"Ref", Type::TYPE_REFERENCE, false, 1, false}});
    return c.def();
}

// ns:Loose has no key; Tag (Write).
const api::ClassDef& looseClass()
{
    static const Cls c("ns:Loose", nullptr, {{"Tag", Type::TYPE_STRING, false, 1, false}});
    return c.def();
}

class Item : public base::InstanceOps {
public:
    explicit Item(const api::SessionRef& session, const api::ClassDef& cls = itemClass())
        : InstanceOps(session), type(cls)
    {
    }
    Item(const Item& other) : RefCntObject(other), Instance(other), InstanceOps(other), type(other.type) {}

    const api::ClassDef& getClass() const override { return type; }
    bool sparse() const { return isSparse(); }
    void keys(uint32_t id, const std::string& name)
    {
        api::PropertySet set;
        set.add(api::Property(type.getProperty("Id"), Value(id, Type::TYPE_UINT32)));
        set.add(api::Property(type.getProperty("Name"), Value(name, Type::TYPE_STRING)));
        setKeyProperties(set);
    }
    void keySet(const api::PropertySet& set) { setKeyProperties(set); }
    void privileged(const std::string& name, const Value& value) { privilegedSetProperty(name, value); }
    void assign(const Item& other) { InstanceOps::operator=(other); }

    int populates = 0;
    int fillDelayMs = 0;
    std::string readDuringFill;  // what the fill reads of the instance it fills
    std::string readInFill;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::vector<std::string> nameKeys;
    int setsCalls = 0;

protected:
    ~Item() override {}

    void privilegedPopulate() override
    {
        ++populates;
        if (fillDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fillDelayMs));
        if (!readDuringFill.empty()) {
            const api::FoundProperty p = findProperty(readDuringFill);
            readInFill = p == nullptr ? "<none>" : p->getValue().toString();
        }
        if (type.hasProperty("Size"))
            privilegedSetProperty("Size", Value(Value::uint64(7), Type::TYPE_UINT64));
        if (type.hasProperty("Label"))
            privilegedSetProperty("Label", Value("populated", Type::TYPE_STRING));
    }
    void interceptGetProperty(const std::string& name) const override
    {
        const_cast<Item*>(this)->reads.push_back(name);
    }
    void interceptSetProperty(const std::string& name, Value& value) override
    {
        writes.push_back(name);
        if (value.isAssigned() && value.getType().getType() == Type::TYPE_STRING) {
            if (value.getString() == "refuse")
                throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_ACCESS_DENIED,
                                     0, 0, "refused");
            if (value.getString() == "rewrite")
                value = Value("rewritten", Type::TYPE_STRING);
        }
    }
    void interceptSetProperties(std::vector<api::Property>& list) override
    {
        ++setsCalls;
        InstanceOps::interceptSetProperties(list);
    }
    void interceptInstanceName(Value::StringVector& names) const override
    {
        names.insert(names.end(), nameKeys.begin(), nameKeys.end());
    }

private:
    const api::ClassDef& type;
};

api::InstanceRef makeItem(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    Item* item = new Item(session, type);
    api::InstanceRef made(item);
    item->keySet(keys);
    return made;
}

class InstanceOpsTest : public ::testing::Test {
protected:
    InstanceOpsTest()
        : session(new tirsatest::FixtureSession({&itemClass(), &looseClass()})),
          item(new Item(session))
    {
        item->keys(1, "a");
    }

    api::SessionRef session;
    com::vantor::pelk::bexl::mem::RcoRef<Item> item;
};


Failure software(api::ErrorFamily family, const std::string& detail, bool logic = false)
{
    return {logic, 0, api::ERROR_CLASS_SOFTWARE, family, 0, detail};
}

std::string valueOf(const api::Instance& inst, const std::string& name)
{
    const api::FoundProperty p = inst.findProperty(name);
    return p == nullptr ? "<none>" : p->getValue().toString();
}

TEST_F(InstanceOpsTest, ANewInstanceIsSparseAndPopulatesOnceOnAMiss)
{
    EXPECT_TRUE(item->sparse());
    EXPECT_EQ("1", valueOf(*item, "Id"));
    EXPECT_EQ(0, item->populates) << "a key read never populates";
    EXPECT_EQ("7", valueOf(*item, "Size"));
    EXPECT_EQ(1, item->populates);
    EXPECT_FALSE(item->sparse());
    EXPECT_EQ("<none>", valueOf(*item, "Owner"));
    EXPECT_EQ("<none>", valueOf(*item, "Fixed"));
    EXPECT_EQ(1, item->populates) << "a populated instance is not filled again";
}

// A cached instance is read by many requests at once: the first misses
// fill it once, and no reader sees the map while it fills.
TEST_F(InstanceOpsTest, ConcurrentReadsOfASparseInstanceFillItOnce)
{
    item->fillDelayMs = 20;
    const std::vector<std::string> names = {"Size", "Label", "Owner", "Id"};
    const std::vector<std::string> want = {"7", "populated", "<none>", "1"};
    constexpr int kThreads = 8;
    std::vector<std::vector<std::string>> seen(kThreads);
    std::atomic<int> ready(0);
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t)
        readers.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (std::size_t i = 0; i < names.size(); ++i)
                seen[t].push_back(valueOf(*item, names[(i + t) % names.size()]));
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(1, item->populates);
    EXPECT_FALSE(item->sparse());
    for (int t = 0; t < kThreads; ++t)
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(want[(i + t) % names.size()], seen[t][i]) << "reader " << t << " read " << i;
}

TEST_F(InstanceOpsTest, AFillThatReadsItsOwnInstanceFindsWhatIsThereSoFar)
{
    item->readDuringFill = "Owner";
    EXPECT_EQ("7", valueOf(*item, "Size"));
    EXPECT_EQ("<none>", item->readInFill);
    EXPECT_EQ(1, item->populates);
}

TEST_F(InstanceOpsTest, NamesMatchIgnoringCaseAndTheFirstWriteKeepsTheEntry)
{
    item->privileged("label", Value("one", Type::TYPE_STRING));
    EXPECT_EQ("one", valueOf(*item, "LABEL"));
    item->setProperty("LaBeL", Value("two", Type::TYPE_STRING));
    EXPECT_EQ("two", valueOf(*item, "label"));
    std::size_t labels = 0;
    CI_AutoPtr_U<api::ConstPropertyIterator> all = item->getProperties(false);
    while (all->hasNext())
        labels += all->next().getName() == "Label" ? 1 : 0;
    EXPECT_EQ(1u, labels);
}

TEST_F(InstanceOpsTest, ClientWritesAreChecked)
{
    const struct {
        const char* name;
        Value value;
        Failure failure;
    } cases[] = {
        {"Id", Value(uint32_t(1), Type::TYPE_UINT32),
         software(api::ERROR_FAMILY_NOT_SUPPORTED, "Property Id is a key and cannot be changed.")},
        {"Size", Value(Value::uint64(1), Type::TYPE_UINT64),
         software(api::ERROR_FAMILY_NOT_SUPPORTED,
                  "Property Size is immutable and cannot be changed.")},
        {"Fixed", Value("x", Type::TYPE_STRING),
         software(api::ERROR_FAMILY_NOT_SUPPORTED,
                  "Property Fixed is immutable and cannot be changed.")},
        {"Label", Value(uint16_t(3), Type::TYPE_UINT16),
         software(api::ERROR_FAMILY_TYPE_MISMATCH,
                  "Property Label is type STRING and cannot be set to a value of type UINT16",
                  true)},
        {"Owner", Value(Type::TYPE_STRING),
         software(api::ERROR_FAMILY_INVALID_PARAMETER,
                  "Property Owner is required and cannot be null.", true)},
    };
    item->privileged("Owner", Value("kept", Type::TYPE_STRING));
    for (const auto& c : cases)
        expectFailure([&] { item->setProperty(c.name, c.value); }, c.failure, c.name);
    EXPECT_EQ("kept", valueOf(*item, "Owner"));
    EXPECT_EQ("1", valueOf(*item, "Id"));
    // The provider's own write skips the checks of keys and Write.
    item->privileged("Id", Value(uint32_t(1), Type::TYPE_UINT32));
    item->privileged("Size", Value(Value::uint64(9), Type::TYPE_UINT64));
    EXPECT_EQ("9", valueOf(*item, "Size"));
    // ...but not the value checks.
    expectFailure([&] { item->privileged("Owner", Value(Type::TYPE_STRING)); },
                  software(api::ERROR_FAMILY_INVALID_PARAMETER,
                           "Property Owner is required and cannot be null.", true));
}

TEST_F(InstanceOpsTest, NullValuesRemoveAndHooksSeeEveryWrite)
{
    item->assurePopulated();
    item->setProperty("Label", Value("rewrite", Type::TYPE_STRING));
    EXPECT_EQ("rewritten", valueOf(*item, "Label"));
    expectFailure([&] { item->setProperty("Label", Value("refuse", Type::TYPE_STRING)); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_ACCESS_DENIED, 0,
                   "refused"});
    EXPECT_EQ("rewritten", valueOf(*item, "Label"));
    // An unassigned value of unknown type is taken for any property.
    item->setProperty("Label", Value());
    EXPECT_EQ("<none>", valueOf(*item, "Label"));
    item->setProperty("Ref", Value(api::InstanceRef(item.get()), Type::TYPE_REFERENCE));
    EXPECT_NE("<none>", valueOf(*item, "Ref"));
    item->setProperty("Ref", Value(api::InstanceRef(), Type::TYPE_REFERENCE));
    EXPECT_EQ("<none>", valueOf(*item, "Ref"));
    EXPECT_EQ((std::vector<std::string>{"Label", "Label", "Label", "Ref", "Ref"}), item->writes);
}

TEST_F(InstanceOpsTest, RemovePropertyNeedsAValueAndTheChecks)
{
    expectFailure([&] { item->removeProperty("Owner"); },
                  {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                   api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0, "Property \"Owner\" not found."});
    EXPECT_EQ(1, item->populates) << "the lookup populated first";
    item->privileged("Owner", Value("x", Type::TYPE_STRING));
    expectFailure([&] { item->removeProperty("Owner"); },
                  software(api::ERROR_FAMILY_INVALID_PARAMETER,
                           "Property Owner is required and cannot be null.", true));
    item->removeProperty("Label");
    EXPECT_EQ("<none>", valueOf(*item, "Label"));
    expectFailure([&] { item->removeProperty("Size"); },
                  software(api::ERROR_FAMILY_NOT_SUPPORTED,
                           "Property Size is immutable and cannot be changed."));
}

TEST_F(InstanceOpsTest, SetPropertiesChecksEverythingFirst)
{
    const api::ClassDef& cls = itemClass();
    api::PropertySet none;
    item->setProperties(none);
    EXPECT_EQ(0, item->setsCalls);

    api::PropertySet mixed;
    mixed.add(api::Property(cls.getProperty("Label"), Value("new", Type::TYPE_STRING)));
    mixed.add(api::Property(cls.getProperty("Size"), Value(Value::uint64(1), Type::TYPE_UINT64)));
    expectFailure([&] { item->setProperties(mixed); },
                  software(api::ERROR_FAMILY_NOT_SUPPORTED,
                           "Property Size is immutable and cannot be changed."));
    EXPECT_EQ(0, item->setsCalls);

    api::PropertySet values;
    values.add(api::Property(cls.getProperty("Label"), Value("rewrite", Type::TYPE_STRING)));
    item->setProperties(values);
    EXPECT_TRUE(item->sparse()) << "non-null writes leave a sparse instance sparse";
    EXPECT_EQ(1, item->setsCalls);
    EXPECT_EQ((std::vector<std::string>{"Label"}), item->writes);

    api::PropertySet clearing;
    clearing.add(api::Property(cls.getProperty("Label"), Value(Type::TYPE_STRING)));
    item->setProperties(clearing);
    EXPECT_EQ(1, item->populates);
    EXPECT_FALSE(item->sparse());
    EXPECT_EQ("<none>", valueOf(*item, "Label")) << "the population cannot bring it back";
    EXPECT_EQ("7", valueOf(*item, "Size"));
}

TEST_F(InstanceOpsTest, InvalidateDropsNonKeysOfAPopulatedInstance)
{
    EXPECT_FALSE(item->invalidate()) << "a sparse instance stays as it is";
    EXPECT_TRUE(item->sparse());
    item->assurePopulated();
    const std::string name = item->instanceName();
    EXPECT_TRUE(item->invalidate());
    EXPECT_TRUE(item->sparse());
    EXPECT_EQ(name, item->instanceName());
    EXPECT_EQ("7", valueOf(*item, "Size"));
    EXPECT_EQ(2, item->populates);

    com::vantor::pelk::bexl::mem::RcoRef<Item> bare(new Item(session));
    bare->keys(2, "b");
    bare->privileged("Id", Value(uint32_t(2), Type::TYPE_UINT32));
    bare->assurePopulated();
    bare->privileged("Size", Value(Type::TYPE_UINT64));
    bare->privileged("Label", Value(Type::TYPE_STRING));
    EXPECT_FALSE(bare->invalidate()) << "only keys were held";
    EXPECT_TRUE(bare->sparse());
}

TEST_F(InstanceOpsTest, TheNameIsComputedOnceFromTheKeys)
{
    const std::string name = item->instanceName();
    EXPECT_EQ(api::InstanceName::encode(api::ConstInstanceRef(item.get())), name);
    item->privileged("Id", Value(uint32_t(5), Type::TYPE_UINT32));
    EXPECT_EQ(name, item->instanceName());

    com::vantor::pelk::bexl::mem::RcoRef<Item> loose(new Item(session, looseClass()));
    com::vantor::pelk::bexl::mem::RcoRef<Item> tagged(new Item(session, looseClass()));
    tagged->nameKeys = {"Tag"};
    tagged->privileged("Tag", Value("t1", Type::TYPE_STRING));
    CI_AutoPtr_U<api::ConstPropertyDefIterator> noKeys(new meta::PropertyDefVectorIterator);
    EXPECT_EQ(api::InstanceName::encode(api::ConstInstanceRef(loose.get()), noKeys),
              loose->instanceName());
    meta::PropertyDefVectorIterator* tag = new meta::PropertyDefVectorIterator;
    tag->getVector().push_back(&looseClass().getProperty("Tag"));
    CI_AutoPtr_U<api::ConstPropertyDefIterator> tagKeys(tag);
    EXPECT_EQ(api::InstanceName::encode(api::ConstInstanceRef(tagged.get()), tagKeys),
              tagged->instanceName());
    EXPECT_NE(loose->instanceName(), tagged->instanceName());
}

TEST_F(InstanceOpsTest, ACopyHasTheSourcesStateButNoConstraints)
{
    item->setProperty("Label", Value("copied", Type::TYPE_STRING));
    api::PropertySet constraints;
    constraints.add(api::Property(itemClass().getProperty("Label"), Value("c", Type::TYPE_STRING)));
    item->setConstraints(constraints);
    EXPECT_EQ(1u, item->getConstraints().size());
    const std::string name = item->instanceName();
    com::vantor::pelk::bexl::mem::RcoRef<Item> copy(new Item(*item));
    EXPECT_EQ(name, copy->instanceName());
    EXPECT_EQ("copied", valueOf(*copy, "Label"));
    EXPECT_TRUE(copy->sparse());
    EXPECT_EQ(0u, copy->getConstraints().size());
    EXPECT_EQ(session.get(), copy->getSession().get());
}

// An instance holds its values: a property costs its definition's address
// and its value, not a copy of its name (the class's definition holds it)
// nor a node of its own, so that ten thousand instances of long-named
// properties ask for less than twice what the properties themselves are.
TEST_F(InstanceOpsTest, AnInstanceHoldsNoNameOfItsProperties)
{
    const std::size_t COUNT = 20;
    std::vector<Row> rows = {{"Id", Type::TYPE_UINT32, true, -1, false},
                             {"Name", Type::TYPE_STRING, true, -1, false}};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < COUNT; ++i)
        names.push_back("ALongPropertyNameOfTheArray" + std::to_string(100 + i));
    for (const std::string& name : names)
        rows.push_back({name.c_str(), Type::TYPE_UINT64, false, 1, false});
    const Cls wide("ns:Wide", nullptr, rows);
    const int INSTANCES = 1000;
    std::vector<com::vantor::pelk::bexl::mem::RcoRef<Item>> made;
    for (int i = 0; i < INSTANCES; ++i) {
        made.emplace_back(new Item(session, wide.def()));
        made.back()->keys(static_cast<uint32_t>(i), "w");
    }
    const long long before = tirsatest::requestedBytes();
    for (const auto& instance : made)
        for (const std::string& name : names)
            instance->privileged(name, Value(Value::uint64(7), Type::TYPE_UINT64));
    const long long perProperty = (tirsatest::requestedBytes() - before) / (INSTANCES * static_cast<long long>(COUNT));
    EXPECT_LT(perProperty, static_cast<long long>(2 * sizeof(api::Property)));
    EXPECT_EQ("7", valueOf(*made.back(), names.back()));
    EXPECT_EQ("w", valueOf(*made.back(), "name"));
}

// A copy made in a change of an instance the change has drafted shares the
// draft's values (an announcement's copy of each instance it names), and
// keeps them as they were: the instance's later writes, in the change and
// after it, and the copy's own, change only the one written.
TEST_F(InstanceOpsTest, ACopyOfADraftSharesItsValuesAndKeepsThemAsTheyWere)
{
    std::vector<Row> rows = {{"Id", Type::TYPE_UINT32, true, -1, false},
                             {"Name", Type::TYPE_STRING, true, -1, false}};
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("ALongPropertyNameOfTheArray" + std::to_string(100 + i));
    for (const std::string& name : names)
        rows.push_back({name.c_str(), Type::TYPE_UINT64, false, 1, false});
    const Cls wide("ns:Wide", nullptr, rows);
    const auto number = [](uint64_t n) { return Value(Value::uint64(n), Type::TYPE_UINT64); };
    const int INSTANCES = 200;
    std::vector<com::vantor::pelk::bexl::mem::RcoRef<Item>> made, copies;
    for (int i = 0; i < INSTANCES; ++i) {
        made.emplace_back(new Item(session, wide.def()));
        made.back()->keys(static_cast<uint32_t>(i), "w");
        for (const std::string& name : names)
            made.back()->privileged(name, number(7));
    }
    copies.reserve(INSTANCES);
    {
        base::ValueDrafts change;
        for (const auto& instance : made)
            instance->privileged(names[0], number(8));
        const long long before = tirsatest::requestedBytes();
        for (const auto& instance : made)
            copies.emplace_back(new Item(*instance));
        const long long perCopy = (tirsatest::requestedBytes() - before) / INSTANCES;
        EXPECT_LT(perCopy, static_cast<long long>(sizeof(Item) + 4 * sizeof(api::Property)));
        for (const auto& instance : made)
            instance->privileged(names[0], number(9));
        EXPECT_EQ("8 9", valueOf(*copies.back(), names[0]) + " " + valueOf(*made.back(), names[0]));
        change.publish();
    }
    copies.front()->privileged(names[1], number(5));
    made.front()->privileged(names[2], number(6));
    for (const std::string& name : {names[0], names[1], names[2], names[3]})
        EXPECT_EQ(name == names[0] ? "8 9" : name == names[1] ? "5 7" : name == names[2] ? "7 6" : "7 7",
                  valueOf(*copies.front(), name) + " " + valueOf(*made.front(), name))
            << name;
    EXPECT_EQ("8 9", valueOf(*copies.back(), names[0]) + " " + valueOf(*made.back(), names[0]));
}

// Most instances (an announcement, its copies of what it names, a record's
// mirror) never get constraints nor keep anything made from their values:
// they hold no place for them until one is set or kept.
TEST_F(InstanceOpsTest, AnInstanceHoldsNoPlaceForWhatItNeverKeeps)
{
    const long long before = tirsatest::requestedBytes();
    com::vantor::pelk::bexl::mem::RcoRef<Item> bare(new Item(session));
    const long long made = tirsatest::requestedBytes() - before;
    EXPECT_LT(made, static_cast<long long>(sizeof(Item) - sizeof(base::InstanceOps) + 320));
    bare->setConstraints(item->getConstraints());
    const api::Instance::Derived kept = std::make_shared<const int>(5);
    bare->keepDerived(bare->contentVersion(), &made, kept);
    EXPECT_EQ(kept, bare->derived(bare->contentVersion(), &made));
    EXPECT_EQ(nullptr, bare->derived(bare->contentVersion(), &before));
}

TEST_F(InstanceOpsTest, ThePropertyIteratorEndsForGood)
{
    item->assurePopulated();
    CI_AutoPtr_U<api::ConstPropertyIterator> all = item->getProperties(false);
    std::vector<std::string> names;
    while (all->hasNext())
        names.push_back(all->next().getName());
    EXPECT_EQ((std::vector<std::string>{"Id", "Label", "Name", "Size"}), names);
    expectFailure([&] { all->next(); },
                  software(api::ERROR_FAMILY_LOGICAL, "Attempt to iterate beyond end of collection.",
                           true));
    EXPECT_FALSE(all->hasNext());
    EXPECT_EQ("", item->reads.back()) << "all properties are announced with an empty name";
}

TEST_F(InstanceOpsTest, AnInstanceNeedsASession)
{
    expectFailure([] { com::vantor::pelk::bexl::mem::RcoRef<Item> none(new Item(api::SessionRef())); },
                  software(api::ERROR_FAMILY_INVALID_PARAMETER,
                           "Unable to operate on nil Session reference.", true));
}

TEST_F(InstanceOpsTest, AFullReconstitutionIsNotSparse)
{
    item->assurePopulated();
    item->setProperty("Label", Value("sent", Type::TYPE_STRING));
    const std::string full = item->marshal(true);
    api::InstanceRef back = session->unmarshal(full, true);
    Item& rebuilt = dynamic_cast<Item&>(*back);
    EXPECT_FALSE(rebuilt.sparse());
    EXPECT_EQ("sent", valueOf(rebuilt, "Label"));
    EXPECT_EQ("<none>", valueOf(rebuilt, "Owner"));
    EXPECT_EQ(0, rebuilt.populates);

    api::InstanceRef reduced = session->unmarshal(item->marshal(false), false);
    EXPECT_TRUE(dynamic_cast<Item&>(*reduced).sparse());

    // Only keys left: nothing but the reader can mark the copy populated.
    com::vantor::pelk::bexl::mem::RcoRef<Item> keysOnly(new Item(session));
    keysOnly->keys(3, "k");
    keysOnly->assurePopulated();
    keysOnly->privileged("Size", Value(Type::TYPE_UINT64));
    keysOnly->privileged("Label", Value(Type::TYPE_STRING));
    api::InstanceRef bare = session->unmarshal(keysOnly->marshal(true), true);
    Item& bareItem = dynamic_cast<Item&>(*bare);
    EXPECT_FALSE(bareItem.sparse());
    EXPECT_EQ("<none>", valueOf(bareItem, "Size"));
    EXPECT_EQ(0, bareItem.populates);
}

TEST_F(InstanceOpsTest, WhatIsKeptServesOnlyWhileThePropertiesStayAsTheyWere)
{
    item->assurePopulated();
    static const char kind = 0;
    const auto kept = [](const api::Instance& inst) {
        const uint64_t version = inst.contentVersion();
        EXPECT_NE(0u, version);
        const api::Instance::Derived made = std::make_shared<const std::string>("made");
        inst.keepDerived(version, &kind, made);
        EXPECT_EQ(made, inst.derived(version, &kind));
        return version;
    };
    // Every change of the map, each from an instance with something kept.
    const struct {
        const char* what;
        std::function<void(Item&)> change;
    } changes[] = {
        {"a client write", [](Item& i) { i.setProperty("Label", Value("w", Type::TYPE_STRING)); }},
        {"a client write of the same value",
         [](Item& i) { i.setProperty("Label", Value("w", Type::TYPE_STRING)); }},
        {"a provider write", [](Item& i) { i.privileged("Size", Value(Value::uint64(8), Type::TYPE_UINT64)); }},
        {"a removal", [](Item& i) { i.removeProperty("Label"); }},
        {"a set of writes",
         [](Item& i) {
             api::PropertySet set;
             set.add(api::Property(itemClass().getProperty("Label"), Value("s", Type::TYPE_STRING)));
             i.setProperties(set);
         }},
        {"new keys", [](Item& i) { i.keys(4, "d"); }},
        {"an invalidation that dropped properties", [](Item& i) { EXPECT_TRUE(i.invalidate()); }},
        {"a population", [](Item& i) { i.assurePopulated(); }},
        {"an assignment", [this](Item& i) {
             com::vantor::pelk::bexl::mem::RcoRef<Item> other(new Item(session));
             other->keys(9, "z");
             i.assign(*other);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const uint64_t before = kept(*item);
        c.change(*item);
        const uint64_t after = item->contentVersion();
        EXPECT_NE(before, after);
        EXPECT_EQ(nullptr, item->derived(before, &kind));
        EXPECT_EQ(nullptr, item->derived(after, &kind));
        item->keepDerived(before, &kind, std::make_shared<const std::string>("stale"));
        EXPECT_EQ(nullptr, item->derived(after, &kind)) << "what was made before the change is not kept";
    }

    // Reads change nothing, and what is kept is handed out again.
    item->assurePopulated();
    const uint64_t populated = kept(*item);
    valueOf(*item, "Label");
    valueOf(*item, "Size");
    item->getProperties(true);
    item->instanceName();
    item->marshal(true);
    EXPECT_EQ(populated, item->contentVersion());
    EXPECT_NE(nullptr, item->derived(populated, &kind));

    // Kinds apart: two at a time, the third taking the place of the oldest.
    const char other = 0;
    const char third = 0;
    const api::Instance::Derived second = std::make_shared<const std::string>("second");
    item->keepDerived(populated, &other, second);
    EXPECT_NE(nullptr, item->derived(populated, &kind));
    EXPECT_EQ(second, item->derived(populated, &other));
    item->keepDerived(populated, &kind, std::make_shared<const std::string>("again"));
    EXPECT_EQ("again", *static_cast<const std::string*>(item->derived(populated, &kind).get()));
    EXPECT_EQ(second, item->derived(populated, &other));
    item->keepDerived(populated, &third, std::make_shared<const std::string>("third"));
    EXPECT_EQ(nullptr, item->derived(populated, &other)) << "the oldest gives way";
    EXPECT_EQ("again", *static_cast<const std::string*>(item->derived(populated, &kind).get()));
    EXPECT_EQ("third", *static_cast<const std::string*>(item->derived(populated, &third).get()));

    // A copy is another instance: its own version, nothing kept.
    com::vantor::pelk::bexl::mem::RcoRef<Item> copy(new Item(*item));
    EXPECT_NE(item->contentVersion(), copy->contentVersion());
    EXPECT_EQ(nullptr, copy->derived(copy->contentVersion(), &kind));
    EXPECT_EQ(nullptr, copy->derived(populated, &kind));
    // Version 0 keeps nothing.
    copy->keepDerived(0, &kind, std::make_shared<const std::string>("none"));
    EXPECT_EQ(nullptr, copy->derived(0, &kind));
}

// ---- associations and indications

class Link : public base::AssociationOps {
public:
    explicit Link(const api::SessionRef& session) : InstanceOps(session), AssociationOps(session) {}
    const api::ClassDef& getClass() const override { return itemClass(); }

protected:
    void privilegedPopulate() override {}
};

class Event : public base::IndicationOps {
public:
    explicit Event(const api::SessionRef& session) : InstanceOps(session), IndicationOps(session) {}
    const api::ClassDef& getClass() const override { return itemClass(); }
    void send() override { ++sent; }
    int sent = 0;

protected:
    void privilegedPopulate() override {}
};

// A translation on another thread reads the version, then the content,
// and keeps what it made under that version. A reader that sees the
// version a set of writes gave sees their values: the version is renewed
// after the writes, never before (a race detector sees the reads of the
// map ordered after its writes).
TEST_F(InstanceOpsTest, ANewVersionComesWithItsContent)
{
    item->assurePopulated();
    static const char kind = 0;
    const api::PropertyDef& label = itemClass().getProperty("Label");
    for (int round = 0; round < 200; ++round) {
        const std::string value = "v" + std::to_string(round);
        api::PropertySet set;
        set.add(api::Property(label, Value(value, Type::TYPE_STRING)));
        const uint64_t before = item->contentVersion();
        std::thread writer([&] { item->setProperties(set); });
        uint64_t seen = before;
        while (seen == before)
            seen = item->contentVersion();
        const api::FoundProperty read = item->findProperty("Label");
        const std::string text = read == nullptr ? "<none>" : read->getValue().getString();
        item->keepDerived(seen, &kind, std::make_shared<const std::string>(text));
        writer.join();
        ASSERT_EQ(value, text) << "round " << round << ": the new version with the old content";
        const api::Instance::Derived kept = item->derived(item->contentVersion(), &kind);
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(value, *std::static_pointer_cast<const std::string>(kept));
    }
}

// Values are copied on write: a walk of the properties begun before a
// change, on another thread, reads the whole instance as it was; a draft
// is read by its change alone until published, when both of its changes
// arrive at once, beside a change another thread published meanwhile;
// dropped, none arrives.
TEST_F(InstanceOpsTest, AReaderSeesOneStateOfTheValuesWhateverChangesThemMeanwhile)
{
    item->assurePopulated();
    const auto both = [](const api::Instance& i) { return valueOf(i, "Label") + " " + valueOf(i, "Size"); };
    const auto onOtherThread = [](const std::function<void()>& run) { std::thread(run).join(); };
    const auto set = [&](const char* label, uint64_t size) {
        item->privileged("Label", Value(label, Type::TYPE_STRING));
        item->privileged("Size", Value(Value::uint64(size), Type::TYPE_UINT64));
    };
    // Read by another thread first, so that this one's writes copy.
    onOtherThread([&] { EXPECT_EQ("populated 7", both(*item)); });
    std::string walked;
    CI_AutoPtr_U<api::ConstPropertyIterator> walk = item->getProperties(false);
    onOtherThread([&] { set("changed", 8); });
    while (walk->hasNext()) {
        const api::Property& p = walk->next();
        walked += p.getName() + "=" + p.getValue().toString() + " ";
    }
    EXPECT_EQ("Id=1 Label=populated Name=a Size=7 ", walked);
    EXPECT_EQ("changed 8", both(*item));

    for (const bool published : {true, false}) {
        SCOPED_TRACE(published ? "published" : "dropped");
        std::string during, meanwhile, handed;
        {
            base::ValueDrafts drafts;
            const base::ReadToken token(base::ReadToken(), &drafts);
            const base::ReadToken::Entered reads(token);
            item->changeProperty(&drafts, "Label", Value("drafted", Type::TYPE_STRING));
            item->changeProperty(&drafts, "Size", Value(Value::uint64(9), Type::TYPE_UINT64));
            onOtherThread([&] {
                during = both(*item);
                item->privileged("Owner", Value(published ? "first" : "second", Type::TYPE_STRING));
            });
            // The change's work handed on reads what the change wrote.
            onOtherThread([&] {
                const base::ReadToken::Entered there(token);
                handed = both(*item);
            });
            EXPECT_EQ("drafted 9", both(*item)) << "the change's own draft, read where it reads it";
            EXPECT_EQ("drafted 9", handed) << "the change's draft, read by the work it handed on";
            EXPECT_EQ(0u, item->contentVersion()) << "nothing is kept of a draft";
            if (published)
                drafts.publish();
        }
        onOtherThread([&] { meanwhile = both(*item) + " " + valueOf(*item, "Owner"); });
        EXPECT_EQ("changed 8", during);
        EXPECT_EQ(published ? "drafted 9 first" : "changed 8 second", meanwhile);
        set("changed", 8);
    }
}

// A part of a change (inner drafts) that fails puts back what it changed
// and nothing else: a value the change set before it, on the same
// instance, stays, and so does an instance it made and changed in place
// before the part; a part that ends well stays the change's, published
// with it.
TEST_F(InstanceOpsTest, AFailedPartOfTheDraftsPutsBackItsOwnChangesAlone)
{
    item->assurePopulated();
    const auto both = [](const api::Instance& i) { return valueOf(i, "Label") + " " + valueOf(i, "Size"); };
    const auto onOtherThread = [](const std::function<void()>& run) { std::thread(run).join(); };
    const auto set = [&](base::ValueDrafts& drafts, Item& on, const char* label, uint64_t size) {
        on.changeProperty(&drafts, "Label", Value(label, Type::TYPE_STRING));
        on.changeProperty(&drafts, "Size", Value(Value::uint64(size), Type::TYPE_UINT64));
    };
    onOtherThread([&] { EXPECT_EQ("populated 7", both(*item)); });
    std::string seen;
    {
        base::ValueDrafts change;
        const base::ReadToken::Entered reads(base::ReadToken(base::ReadToken(), &change));
        set(change, *item, "before", 1);
        com::vantor::pelk::bexl::mem::RcoRef<Item> made(new Item(session));
        made->keys(5, "made");
        set(change, *made, "made", 5);
        {
            base::ValueDrafts part(change);
            set(part, *item, "part", 2);
            set(part, *made, "part", 6);
            item->changeProperty(&part, "Owner", Value("part", Type::TYPE_STRING));
            part.drop();
        }
        EXPECT_EQ("before 1 <none>", both(*item) + " " + valueOf(*item, "Owner"));
        EXPECT_EQ("made 5", both(*made));
        {
            base::ValueDrafts part(change);
            set(part, *item, "kept", 3);
        }
        EXPECT_EQ("kept 3", both(*item));
        onOtherThread([&] { seen = both(*item); });
        change.publish();
    }
    EXPECT_EQ("populated 7", seen) << "nothing of the change before it is published";
    onOtherThread([&] { seen = both(*item); });
    EXPECT_EQ("kept 3", seen);
}

// Which writes a change drafts follows the drafts handed to the write, not
// the thread that makes it: a change's write made on another thread is
// its draft too, read by no one until published and gone when dropped;
// a write on the change's own thread that is handed none is no part of
// it and stays.
TEST_F(InstanceOpsTest, AChangeHandedToAnotherThreadDraftsItsWritesThereAndNoOthers)
{
    item->assurePopulated();
    const auto both = [](const api::Instance& i) { return valueOf(i, "Label") + " " + valueOf(i, "Owner"); };
    const auto onOtherThread = [](const std::function<void()>& run) { std::thread(run).join(); };
    onOtherThread([&] { EXPECT_EQ("populated <none>", both(*item)); });
    for (const bool published : {true, false}) {
        SCOPED_TRACE(published ? "published" : "dropped");
        std::string during;
        {
            base::ValueDrafts change;
            onOtherThread([&] { item->changeProperty(&change, "Label", Value("handed", Type::TYPE_STRING)); });
            item->privileged("Owner", Value(published ? "first" : "second", Type::TYPE_STRING));
            onOtherThread([&] { during = both(*item); });
            if (published)
                change.publish();
        }
        EXPECT_EQ(published ? "populated first" : "populated second", during);
        std::string after;
        onOtherThread([&] { after = both(*item); });
        EXPECT_EQ(published ? "handed first" : "populated second", after);
        item->privileged("Label", Value("populated", Type::TYPE_STRING));
    }
}

// A property found holds the state it was found in, with the instance a
// reference value names, for as long as it lives: another find on the
// same instance, on the same thread or any other, and changes by other
// threads let go of nothing it holds. Once the found properties go, so do
// the states they held, at once: an instance keeps nothing of the threads
// that read it.
TEST_F(InstanceOpsTest, AFoundPropertyHoldsItsStateForItsLifeAndNoLonger)
{
    const auto itemAt = [&](uint32_t id) {
        com::vantor::pelk::bexl::mem::RcoRef<Item> made(new Item(session));
        made->keys(id, "ref");
        return made;
    };
    const auto first = itemAt(10), second = itemAt(11), third = itemAt(12);
    const uint32_t unheld = first->refCount(true);
    const auto onOtherThread = [](const std::function<void()>& run) { std::thread(run).join(); };
    const auto watched = itemAt(1);
    const auto point = [&](const Item& to, const char* label) {
        watched->privileged("Ref", Value(api::InstanceRef(const_cast<Item*>(&to)), Type::TYPE_REFERENCE));
        watched->privileged("Label", Value(label, Type::TYPE_STRING));
    };
    watched->assurePopulated();
    point(*first, "first");
    {
        api::FoundProperty ref = watched->findProperty("Ref");
        ASSERT_NE(nullptr, ref);
        const Value& value = ref->getValue();
        const api::FoundProperty label = watched->getProperty("Label");
        onOtherThread([&] {
            point(*second, "second");
            for (int round = 0; round < 20; ++round)
                point(round % 2 == 0 ? *second : *third, "again");
        });
        // A later find on this thread, of a newer state.
        const api::FoundProperty now = watched->findProperty("Ref");
        EXPECT_EQ(third.get(), now->getValue().getReference().get());
        EXPECT_TRUE(watched->hasProperty("Ref"));
        EXPECT_EQ("Ref", ref->getName());
        EXPECT_EQ(first.get(), value.getReference().get()) << "the first find holds what it found";
        EXPECT_EQ("first", label.getValue().getString());
        EXPECT_EQ(unheld + 1, first->refCount(true)) << "the state found holds the first";
        EXPECT_EQ(unheld, second->refCount(true)) << "no state nobody holds is kept";
        const api::FoundProperty copy = ref;
        ref = api::FoundProperty();
        EXPECT_EQ(first.get(), copy->getValue().getReference().get()) << "a copy holds it too";
    }
    EXPECT_EQ(unheld, first->refCount(true)) << "what the found properties held goes with them";
    // Readers on threads of their own, each ended before the next change.
    for (int reader = 0; reader < 8; ++reader)
        onOtherThread([&] {
            const api::FoundProperty ref = watched->findProperty("Ref");
            EXPECT_EQ(third.get(), ref->getValue().getReference().get());
        });
    point(*second, "after");
    EXPECT_EQ(unheld, third->refCount(true)) << "nothing is kept of readers that ended";
    point(*first, "last");
    EXPECT_EQ(unheld, second->refCount(true));
}

TEST_F(InstanceOpsTest, AssociationsAndIndicationsShareOneInstance)
{
    com::vantor::pelk::bexl::mem::RcoRef<Link> link(new Link(session));
    com::vantor::pelk::bexl::mem::RcoRef<Event> event(new Event(session));
    EXPECT_TRUE(link->isAssociation());
    EXPECT_FALSE(link->isIndication());
    EXPECT_TRUE(event->isIndication());
    api::Instance* asInstance = link.get();
    EXPECT_EQ(static_cast<base::InstanceOps*>(link.get()), dynamic_cast<base::InstanceOps*>(asInstance));
    event->send();
    EXPECT_EQ(1, event->sent);
    expectFailure([] { com::vantor::pelk::bexl::mem::RcoRef<Link> none(new Link(api::SessionRef())); },
                  software(api::ERROR_FAMILY_INVALID_PARAMETER,
                           "Unable to operate on nil Session reference.", true));
}

// ---- related instances

const api::ClassDef& subItemClass()
{
    static const Cls c("ns:SubItem", &itemClass(), {});
    return c.def();
}

// A class definition that relates every origin to the instances it holds.
class Related : public meta::ClassDef, public meta::AssociatedClassDef {
public:
    explicit Related(std::vector<api::InstanceRef> held)
        : meta::ClassDef(nullptr, "ns:Related", nullptr, nullptr, nullptr, nullptr, nullptr,
                         &makeItem, nullptr, 0),
          instances(std::move(held))
    {
    }
    InstanceIteratorRef getRelatedInstances(const api::ConstInstanceRef& origin,
                                            const api::ClassDef& assocClass,
                                            const std::string& role) const override
    {
        return getRelatedInstances(std::vector<api::ConstInstanceRef>(1, origin), assocClass, role);
    }
    InstanceIteratorRef getRelatedInstances(const std::vector<api::ConstInstanceRef>& origins,
                                            const api::ClassDef&, const std::string& role) const override
    {
        seenOrigins = origins.size();
        seenRole = role;
        meta::InstanceVectorIterator* it = new meta::InstanceVectorIterator;
        InstanceIteratorRef result(it);
        it->getVector() = instances;
        it->setBegin();
        return result;
    }
    mutable std::size_t seenOrigins = 0;
    mutable std::string seenRole;

private:
    std::vector<api::InstanceRef> instances;
};

std::vector<std::string> names(api::InstanceIterator& it)
{
    std::vector<std::string> out;
    while (it.hasNext())
        out.push_back(it.next()->instanceName());
    return out;
}

TEST_F(InstanceOpsTest, RelatedInstancesAreFilteredByClass)
{
    api::InstanceRef plain(new Item(session));
    com::vantor::pelk::bexl::mem::RcoRef<Item> sub(new Item(session, subItemClass()));
    sub->keys(2, "sub");
    com::vantor::pelk::bexl::mem::RcoRef<Item> other(new Item(session, looseClass()));
    other->privileged("Tag", Value("x", Type::TYPE_STRING));
    const Related related({api::InstanceRef(item.get()), api::InstanceRef(other.get()),
                           api::InstanceRef(sub.get())});
    const api::ConstInstanceRef origin(item.get());

    base::EnumerateOps::InstanceIteratorRef none =
        base::EnumerateOps::relatedInstances(origin, itemClass(), itemClass(), "r", itemClass());
    EXPECT_FALSE(none->hasNext()) << "a plain class definition relates nothing";

    base::EnumerateOps::InstanceIteratorRef one =
        base::EnumerateOps::relatedInstances(origin, related, itemClass(), "role", itemClass());
    const std::vector<std::string> expected{item->instanceName(), sub->instanceName()};
    EXPECT_EQ(expected, names(*one));
    EXPECT_EQ("role", related.seenRole);
    base::EnumerateOps::InstanceIteratorRef many = base::EnumerateOps::relatedInstances(
        base::EnumerateOps::ConstInstanceVector(1, origin), related, itemClass(), "role",
        itemClass());
    EXPECT_EQ(expected, names(*many));
    base::EnumerateOps::InstanceIteratorRef two = base::EnumerateOps::relatedInstances(
        base::EnumerateOps::ConstInstanceVector{origin, origin}, related, itemClass(), "role",
        subItemClass());
    EXPECT_EQ(std::vector<std::string>{sub->instanceName()}, names(*two));
    EXPECT_EQ(2u, related.seenOrigins);
}

// ---- the functional companion

class Companion : public func::Instance {
public:
    explicit Companion(base::InstanceOps& inst) : func::Instance(inst) {}
    void populate() override { privilegedSetProperty("Size", Value(Value::uint64(3), Type::TYPE_UINT64)); }
};

TEST_F(InstanceOpsTest, TheCompanionRefusesWhatItDoesNotImplement)
{
    Companion companion(*item);
    EXPECT_EQ(item.get(), &companion.getInstanceOps());
    companion.populate();
    EXPECT_EQ("3", valueOf(*item, "Size"));
    struct Null : api::InstanceCollector {
        bool add(const api::InstanceRef&) override { return true; }
    } collector;
    const Failure notFound{false, 0, api::ERROR_CLASS_SOFTWARE,
                           api::ERROR_FAMILY_OPERATION_NOT_FOUND, 0, ""};
    Failure f = notFound;
    f.detail = "Method NS_PELK_TIRSA_API_FUNC::Instance::clone is not implemented.";
    expectFailure([&] { companion.clone(*item); }, f);
    f.detail = "Method NS_PELK_TIRSA_API_FUNC::Instance::instCollect is not implemented.";
    expectFailure([&] { companion.instCollect(collector, api::PropertySet::EMPTY); }, f);
    f.detail = "Method NS_PELK_TIRSA_API_FUNC::Instance::relatedInsts is not implemented.";
    expectFailure([&] { companion.relatedInsts(collector, {}, itemClass(), "r"); }, f);
}

}  // namespace
