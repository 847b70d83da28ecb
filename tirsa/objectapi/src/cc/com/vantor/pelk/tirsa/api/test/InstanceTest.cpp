#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::Instance;
using api::Type;
using api::Value;
using tirsatest::expectFailure;
using tirsatest::FixtureSession;
namespace classes = tirsatest::classes;

typedef std::vector<std::pair<std::string, Value>> Values;
template <class T>
using CountedRef = com::vantor::pelk::bexl::mem::RcoRef<T>;

// Only what every concrete instance must supply; the rest is the base's.
class BareInstance : public virtual Instance {
public:
    explicit BareInstance(const api::ClassDef& type) : type(type) {}
    const api::ClassDef& getClass() const override { return type; }
    std::string getNamespace() const override { return type.getNamespace(); }
    api::SessionRef getSession() const override { return api::SessionRef(); }
    std::string instanceName() const override { return "bare"; }

protected:
    bool isSparse() const override { return false; }

private:
    const api::ClassDef& type;
};

// Counts the fetches of its class.
class CountingInstance : public BareInstance {
public:
    using BareInstance::BareInstance;
    const api::ClassDef& getClass() const override
    {
        ++fetches;
        return BareInstance::getClass();
    }
    mutable int fetches = 0;
};

class BareAssociation : public BareInstance, public virtual api::Association {
public:
    using BareInstance::BareInstance;
};

class BareIndication : public BareInstance, public virtual api::Indication {
public:
    using BareInstance::BareInstance;
};

// ns:Disk again under an upper-case name: the same class by name, another
// by definition.
const api::ClassDef& upperDisk()
{
    static const tirsatest::FixtureClass c("NS:DISK", nullptr,
                                           {{"Id", Type::TYPE_UINT32, true, false, nullptr},
                                            {"System", Type::TYPE_STRING, true, false, nullptr},
                                            {"Size", Type::TYPE_UINT64, false, true, nullptr},
                                            {"Label", Type::TYPE_STRING, false, false, nullptr}});
    return c.def();
}

class InstanceTest : public ::testing::Test {
protected:
    api::SessionRef session = FixtureSession::standard();
    FixtureSession& fixture = static_cast<FixtureSession&>(*session);

    api::InstanceRef make(const api::ClassDef& type, const Values& values)
    {
        return tirsatest::makeInstance(*session, type, values);
    }
    api::InstanceRef disk(const api::ClassDef& type, uint32_t id, const Values& more = {})
    {
        Values values{{"Id", Value(id, Type::TYPE_UINT32)}, {"System", Value("s", Type::TYPE_STRING)}};
        values.insert(values.end(), more.begin(), more.end());
        return make(type, values);
    }
};

const Instance::CompareDepth ALL_DEPTHS[] = {
    Instance::COMPARE_KEYS,     Instance::COMPARE_CUR_PROPS,     Instance::COMPARE_ALL_PROPS,
    Instance::COMPARE_DEF_KEYS, Instance::COMPARE_DEF_CUR_PROPS, Instance::COMPARE_DEF_ALL_PROPS};

// Answers of equals at the six depths, in order.
void expectAnswers(const Instance& a, const Instance& b, const std::vector<bool>& answers)
{
    for (int d = 0; d < 6; ++d) {
        SCOPED_TRACE("depth " + std::to_string(d));
        EXPECT_EQ(answers[d], a.equals(b, ALL_DEPTHS[d]));
        EXPECT_EQ(answers[d], b.equals(a, ALL_DEPTHS[d]));
    }
}

TEST_F(InstanceTest, EqualsAtEveryDepth)
{
    const Value label("x", Type::TYPE_STRING);
    const Value other("y", Type::TYPE_STRING);
    const struct {
        const char* what;
        api::InstanceRef a;
        api::InstanceRef b;
        std::vector<bool> answers;
    } cases[] = {
        {"same keys and properties", disk(classes::disk(), 7, {{"Label", label}}),
         disk(classes::disk(), 7, {{"Label", label}}), {true, true, true, true, true, true}},
        {"other key", disk(classes::disk(), 7), disk(classes::disk(), 8),
         {false, false, false, false, false, false}},
        {"other non-key", disk(classes::disk(), 7, {{"Label", label}}),
         disk(classes::disk(), 7, {{"Label", other}}), {true, false, false, true, false, false}},
        {"extra property", disk(classes::disk(), 7, {{"Label", label}}), disk(classes::disk(), 7),
         {true, false, false, true, false, false}},
        {"class names differing in case", disk(classes::disk(), 7), disk(upperDisk(), 7),
         {true, true, true, false, false, false}},
        {"other class", disk(classes::disk(), 7), disk(classes::bigDisk(), 7),
         {false, false, false, false, false, false}},
        {"same properties in another order",
         make(classes::disk(), {{"Id", Value(7u, Type::TYPE_UINT32)}, {"System", label}}),
         make(classes::disk(), {{"System", label}, {"Id", Value(7u, Type::TYPE_UINT32)}}),
         {true, false, false, true, false, false}},
        {"both unassigned, same type",
         disk(classes::disk(), 7, {{"Label", Value(Type::TYPE_STRING)}}),
         disk(classes::disk(), 7, {{"Label", Value(Type::TYPE_STRING)}}),
         {true, true, true, true, true, true}},
        {"both unassigned, other types",
         disk(classes::disk(), 7, {{"Label", Value(Type::TYPE_STRING)}}),
         disk(classes::disk(), 7, {{"Label", Value(Type::TYPE_UINT32)}}),
         {true, false, false, true, false, false}},
        {"one unassigned", disk(classes::disk(), 7, {{"Label", Value(Type::TYPE_STRING)}}),
         disk(classes::disk(), 7, {{"Label", label}}), {true, false, false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectAnswers(*c.a, *c.b, c.answers);
        EXPECT_EQ(c.answers[0], *c.a == *c.b);
    }
}

TEST_F(InstanceTest, ReferencedInstancesCompareByKeysOrByDefinition)
{
    auto link = [&](const api::InstanceRef& target) {
        return make(classes::link(), {{"Disk", Value(target, Type::TYPE_REFERENCE)}});
    };
    // Targets equal by name only: equal at depths 0 to 2, not 3 to 5.
    expectAnswers(*link(disk(classes::disk(), 7)), *link(disk(upperDisk(), 7)),
                  {true, true, true, false, false, false});
    // One target whose keys cannot be read: the same instance is equal
    // without being compared.
    const api::InstanceRef keyless = make(classes::disk(), {});
    expectAnswers(*link(keyless), *link(keyless), {true, true, true, true, true, true});
    EXPECT_THROW(link(keyless)->equals(*link(make(classes::disk(), {})), Instance::COMPARE_KEYS),
                 api::Exception);

    auto every = [&](const Value& refs) {
        return make(classes::every(), {{"Id", Value("e", Type::TYPE_STRING)}, {"ReferenceArray", refs}});
    };
    auto refs = [&](std::vector<api::InstanceRef> targets) {
        Value v(Type::TYPE_REFERENCE_ARRAY);
        for (const auto& t : targets)
            v.getArray().push_back(Value(t, Type::TYPE_REFERENCE));
        return v;
    };
    expectAnswers(*every(refs({disk(classes::disk(), 1), disk(classes::disk(), 2)})),
                  *every(refs({disk(upperDisk(), 1), disk(classes::disk(), 2)})),
                  {true, true, true, true, false, false});
    expectAnswers(*every(refs({disk(classes::disk(), 1)})),
                  *every(refs({disk(classes::disk(), 1), disk(classes::disk(), 2)})),
                  {true, false, false, true, false, false});
}

TEST_F(InstanceTest, InvalidDepthNamesItselfAfterBothClassesAreFetched)
{
    const CountedRef<CountingInstance> a(new CountingInstance(classes::disk()));
    const CountedRef<CountingInstance> b(new CountingInstance(classes::disk()));
    for (int depth : {6, -1}) {
        a->fetches = b->fetches = 0;
        expectFailure([&] { a->equals(*b, static_cast<Instance::CompareDepth>(depth)); },
                      {true, static_cast<uint32_t>(depth), api::ERROR_CLASS_SOFTWARE,
                       api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                       "Invalid CompareDepth specified, see error code."},
                      std::to_string(depth));
        EXPECT_EQ(1, a->fetches);
        EXPECT_EQ(1, b->fetches);
    }
}

TEST_F(InstanceTest, DisplayWritesNameLineThenOneLinePerProperty)
{
    const api::InstanceRef d1 = disk(classes::disk(), 1);
    const api::InstanceRef d2 = disk(classes::disk(), 2);
    Value two(Type::TYPE_REFERENCE_ARRAY);
    two.getArray().push_back(Value(d1, Type::TYPE_REFERENCE));
    two.getArray().push_back(Value(d2, Type::TYPE_REFERENCE));
    const api::InstanceRef e = make(
        classes::every(), {{"Id", Value("e", Type::TYPE_STRING)},
                           {"Uint32", Value(7u, Type::TYPE_UINT32)},
                           {"String", Value(Type::TYPE_STRING)},
                           {"Reference", Value(d1, Type::TYPE_REFERENCE)},
                           {"ReferenceArray", two},
                           {"BooleanArray", Value(Type::TYPE_BOOLEAN_ARRAY)}});
    std::ostringstream os;
    os << *e;
    EXPECT_EQ("\tns:Every%Id=e\n"
              "\t[Key]\tId\tSTRING\te\n"
              "\t\tUint32\tUINT32\t7\n"
              "\t\tString\tSTRING\tNull\n"
              "\t\tReference\tREFERENCE\tns:Disk%Id=1%System=s\n"
              "\t\tReferenceArray\tREFERENCE[]\t{[ns:Disk%Id=1%System=s],[ns:Disk%Id=2%System=s]}\n"
              "\t\tBooleanArray\tBOOLEAN[]\tNull\n",
              os.str());

    Value none(Type::TYPE_REFERENCE_ARRAY);
    none.getArray();
    std::ostringstream empty_array;
    make(classes::every(), {{"Id", Value("e", Type::TYPE_STRING)}, {"ReferenceArray", none}})
        ->displayFormatted(empty_array, ">");
    EXPECT_EQ(">ns:Every%Id=e\n>[Key]\tId\tSTRING\te\n>\tReferenceArray\tREFERENCE[]\t{}\n",
              empty_array.str());

    std::ostringstream bare;
    api::InstanceRef(new BareInstance(classes::disk()))->displayFormatted(bare, "  ");
    EXPECT_EQ("  bare\n", bare.str());
}

TEST_F(InstanceTest, BaseDefaults)
{
    const api::InstanceRef b(new BareInstance(classes::disk()));
    EXPECT_FALSE(b->invalidate());
    EXPECT_FALSE(b->hasProperty("Id"));
    EXPECT_EQ(nullptr, b->findProperty("Id"));
    EXPECT_FALSE(b->getProperties(true)->hasNext());
    EXPECT_FALSE(b->isAssociation());
    EXPECT_FALSE(b->isIndication());
    b->assurePopulated();

    const tirsatest::Failure missing{false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                                     api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                                     "Property \"iD\" not found."};
    expectFailure([&] { b->getProperty("iD"); }, missing);
    expectFailure([&] { b->setProperty("iD", Value(1u, Type::TYPE_UINT32)); }, missing);
    expectFailure([&] { b->removeProperty("iD"); }, missing);
    expectFailure([&] { b->setProperties(api::PropertySet()); },
                  {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                   api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0, "No properties found."});
    api::ParameterSet params;
    expectFailure([&] { b->invokeMethod("Reset", params); },
                  {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                   api::ERROR_FAMILY_OPERATION_NOT_FOUND, 0, "Method \"Reset\" not found."});
    expectFailure([] { api::throwNullInstanceRefException(); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Unable to operate on nil Instance reference."});

    EXPECT_TRUE(api::InstanceRef(new BareAssociation(classes::link()))->isAssociation());
    EXPECT_FALSE(api::InstanceRef(new BareAssociation(classes::link()))->isIndication());
    EXPECT_TRUE(api::InstanceRef(new BareIndication(classes::disk()))->isIndication());
}

TEST_F(InstanceTest, BuiltInClassDefinitions)
{
    const struct {
        const api::ClassDef& def;
        const char* name;
        const api::ClassDef* super;
    } cases[] = {
        {Instance::classDef(), "Instance", nullptr},
        {Instance::nullClassDef(), "", nullptr},
        {api::Association::classDef(), "Association", &Instance::classDef()},
        {api::Indication::classDef(), "Indication", &Instance::classDef()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, c.def.getName());
        EXPECT_EQ(c.super, c.def.findSuperClass());
        EXPECT_EQ(0u, c.def.classFlags());
        EXPECT_FALSE(c.def.getProperties(false)->hasNext());
        EXPECT_FALSE(c.def.getMethods(false)->hasNext());
        EXPECT_FALSE(c.def.getQualifiers(false)->hasNext());
    }
    EXPECT_EQ(&Instance::classDef(), &Instance::classDef());
    EXPECT_TRUE(api::Association::classDef().isA(Instance::classDef()));
}

TEST_F(InstanceTest, AssociationsAndReferencesGoToTheSession)
{
    const api::InstanceRef d = disk(classes::disk(), 7);
    api::PropertySet constraints;
    const std::string none;
    const struct {
        const char* what;
        std::function<void()> call;
        FixtureSession::Call expected;
    } cases[] = {
        {"associators()", [&] { d->associators(); },
         {"getAssociators", d, &api::Association::classDef(), &Instance::classDef(), none, none,
          &api::PropertySet::EMPTY}},
        {"associators(3)", [&] { d->associators(classes::link(), "r", "rr"); },
         {"getAssociators", d, &classes::link(), &Instance::classDef(), "r", "rr",
          &api::PropertySet::EMPTY}},
        {"associators(5)",
         [&] { d->associators(classes::link(), classes::disk(), "r", "rr", constraints); },
         {"getAssociators", d, &classes::link(), &classes::disk(), "r", "rr", &constraints}},
        {"references()", [&] { d->references(); },
         {"getReferences", d, &Instance::classDef(), &api::Association::classDef(), none, none,
          &api::PropertySet::EMPTY}},
        {"references(2)", [&] { d->references(classes::link(), "r"); },
         {"getReferences", d, &classes::link(), &api::Association::classDef(), "r", none,
          &api::PropertySet::EMPTY}},
        {"references(4)", [&] { d->references(classes::link(), classes::chain(), "r", constraints); },
         {"getReferences", d, &classes::link(), &classes::chain(), "r", none, &constraints}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        const FixtureSession::Call& got = fixture.lastCall();
        EXPECT_EQ(c.expected.op, got.op);
        EXPECT_EQ(c.expected.instance.get(), got.instance.get());
        EXPECT_EQ(c.expected.first, got.first);
        EXPECT_EQ(c.expected.second, got.second);
        EXPECT_EQ(c.expected.role, got.role);
        EXPECT_EQ(c.expected.resultRole, got.resultRole);
        EXPECT_EQ(c.expected.constraints, got.constraints);
    }
}

}  // namespace
