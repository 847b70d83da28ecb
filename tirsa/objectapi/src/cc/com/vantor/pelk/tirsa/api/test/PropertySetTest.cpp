// Property and parameter sets, properties, parameters and qualifiers.
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "MetaTestSupport.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::text;
using metatest::expectFailure;
using metatest::expectNullReference;
using metatest::LOGIC;
using metatest::PLAIN;

namespace {

meta::PropertyDef nameDef("Name", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
meta::PropertyDef idDef("Id", Type::TYPE_UINT32, nullptr, nullptr, nullptr, Value());
meta::PropertyDef upperIdDef("ID", Type::TYPE_UINT32, nullptr, nullptr, nullptr, Value());
meta::PropertyDef aDef("A", Type::TYPE_SINT8, nullptr, nullptr, nullptr, Value());
meta::PropertyDef lowerADef("a", Type::TYPE_SINT8, nullptr, nullptr, nullptr, Value());
meta::PropertyDef bDef("B", Type::TYPE_BOOLEAN, nullptr, nullptr, nullptr, Value());
meta::ParameterDef paramNameDef("Name", Type::TYPE_STRING, nullptr, nullptr);
meta::ParameterDef paramCountDef("Count", Type::TYPE_UINT16, nullptr, nullptr);

std::vector<std::string> names(const PropertySet& set)
{
    std::vector<std::string> out;
    CI_AutoPtr_U<ConstPropertyIterator> it = set.getAll();
    while (it->hasNext())
        out.push_back(it->next().getName());
    return out;
}

std::vector<std::string> names(const ParameterSet& set)
{
    std::vector<std::string> out;
    CI_AutoPtr_U<ConstParameterIterator> it = set.getAll();
    while (it->hasNext())
        out.push_back(it->next().getName());
    return out;
}

}  // namespace

TEST(PropertySetTest, LookupIgnoresCaseParameterLookupDoesNot)
{
    PropertySet props;
    props.add(Property(nameDef, text("x")));
    ParameterSet params;
    params.add(Parameter(paramNameDef, text("x")));

    struct Case {
        const char* name;
        bool inProps;
        bool inParams;
    };
    const Case cases[] = {{"Name", true, true}, {"name", true, false}, {"NAME", true, false},
                          {"Nam", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inProps, props.find(c.name) != nullptr);
        EXPECT_EQ(c.inProps, props.contains(c.name));
        EXPECT_EQ(c.inParams, params.find(c.name) != nullptr);
        EXPECT_EQ(c.inParams, params.contains(c.name));
    }
    EXPECT_EQ(&props.get("nAmE"), props.find("Name"));
    expectFailure([&] { params.get("name"); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                   "Collection does not contain Parameter \"name\""});
    expectFailure([&] { props.get("Other"); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                   "Collection does not contain Property \"Other\""});
}

TEST(PropertySetTest, InsertReturnsExistingOrAppendsUnassigned)
{
    PropertySet props;
    props.add(Property(nameDef, text("kept")));
    Property& same = props.insert(nameDef);
    EXPECT_EQ("kept", same.getValue().getString());
    EXPECT_EQ(1u, props.size());

    Property& added = props.insert(idDef);
    EXPECT_EQ(&idDef, &added.getDefinition());
    EXPECT_FALSE(added.getValue().isAssigned());
    EXPECT_EQ(Type::TYPE_UINT32, added.getValue().getType().getType());
    EXPECT_EQ((std::vector<std::string>{"Name", "Id"}), names(props));

    ParameterSet params;
    Parameter& p = params.insert(paramCountDef);
    EXPECT_FALSE(p.getValue().isAssigned());
    EXPECT_EQ(Type::TYPE_UINT16, p.getValue().getType().getType());
    EXPECT_EQ(&p, &params.insert(paramCountDef));
    EXPECT_EQ(1u, params.size());
}

TEST(PropertySetTest, AddRefusesATakenName)
{
    PropertySet props;
    props.add(Property(idDef, Value(uint32_t(1), Type::TYPE_UINT32)));
    expectFailure([&] { props.add(Property(upperIdDef, Value(uint32_t(2), Type::TYPE_UINT32))); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
                   "Collection already contains Property \"ID\""});
    EXPECT_EQ((std::vector<std::string>{"Id"}), names(props));

    // Parameter names differ when their case does.
    ParameterSet params;
    meta::ParameterDef lowerName("name", Type::TYPE_STRING, nullptr, nullptr);
    params.add(Parameter(paramNameDef, text("a")));
    params.add(Parameter(lowerName, text("b")));
    expectFailure([&] { params.add(Parameter(paramNameDef, text("c"))); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
                   "Collection already contains Parameter \"Name\""});
    EXPECT_EQ((std::vector<std::string>{"Name", "name"}), names(params));
}

TEST(PropertySetTest, LoadAppendsAllOrNothing)
{
    struct Case {
        const char* label;
        std::vector<const PropertyDef*> present;
        std::vector<const PropertyDef*> input;
        metatest::Failure failure;  // empty detail: loads
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"empty input", {&nameDef}, {}, {}, {"Name"}},
        {"new names", {&nameDef}, {&idDef, &aDef}, {}, {"Name", "Id", "A"}},
        {"repeat in input",
         {&nameDef},
         {&idDef, &aDef, &lowerADef},
         {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
          "Input contains duplicate Property \"A\""},
         {"Name"}},
        {"name already present",
         {&idDef},
         {&aDef, &bDef, &upperIdDef},
         {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
          "Collection already contains Property \"ID\""},
         {"Id"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PropertySet set;
        for (const PropertyDef* d : c.present)
            set.insert(*d);
        std::vector<Property> input;
        for (const PropertyDef* d : c.input)
            input.emplace_back(*d, Value(d->getType().getType()));
        if (c.failure.detail.empty())
            EXPECT_EQ(&set, &set.load(input));
        else
            expectFailure([&] { set.load(input); }, c.failure);
        EXPECT_EQ(c.after, names(set));
    }
}

namespace {

// Definitions "Prop0".."Prop<count-1>", kept where members may point at them.
std::deque<meta::PropertyDef> numberedDefs(std::size_t count, const std::string& stem = "Prop")
{
    std::deque<meta::PropertyDef> defs;
    for (std::size_t i = 0; i < count; ++i)
        defs.emplace_back(stem + std::to_string(i), Type::TYPE_UINT32, nullptr, nullptr, nullptr,
                          Value());
    return defs;
}

std::vector<Property> numberedMembers(const std::deque<meta::PropertyDef>& defs)
{
    std::vector<Property> members;
    for (std::size_t i = 0; i < defs.size(); ++i)
        members.emplace_back(defs[i], Value(uint32_t(i), Type::TYPE_UINT32));
    return members;
}

// Every member in order, each found by its name in another case.
void expectNumbered(PropertySet& set, const std::vector<std::size_t>& numbers)
{
    std::vector<std::string> expected;
    for (std::size_t n : numbers)
        expected.push_back("Prop" + std::to_string(n));
    ASSERT_EQ(expected, names(set));
    for (std::size_t n : numbers) {
        const Property* found = set.find("pROP" + std::to_string(n));
        ASSERT_NE(nullptr, found) << n;
        EXPECT_EQ("Prop" + std::to_string(n), found->getName());
        EXPECT_EQ(n, found->getValue().getUint32());
    }
}

}  // namespace

TEST(PropertySetTest, LargeSetsKeepOrderAndDistinctNames)
{
    const std::size_t count = 20000;
    const std::deque<meta::PropertyDef> defs = numberedDefs(count);
    const std::vector<Property> members = numberedMembers(defs);
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < count; ++i)
        all.push_back(i);

    PropertySet added;
    for (const Property& member : members)
        added.add(member);
    PropertySet loaded;
    loaded.load(members);
    const std::deque<meta::PropertyDef> upper = numberedDefs(count, "PROP");
    for (PropertySet* set : {&added, &loaded}) {
        SCOPED_TRACE(set == &added ? "add" : "load");
        expectNumbered(*set, all);
        EXPECT_EQ(nullptr, set->find("Prop" + std::to_string(count)));
        EXPECT_EQ(nullptr, set->find("Prop"));
        for (std::size_t n : {std::size_t(0), count / 2, count - 1})
            expectFailure([&] { set->add(Property(upper[n], Value(uint32_t(0), Type::TYPE_UINT32))); },
                          {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
                           "Collection already contains Property \"PROP" + std::to_string(n) + "\""});
    }

    // A copy answers on its own after the original changes.
    PropertySet copy(added);
    added.remove("PROP0");
    added.remove("prop10000");
    added.remove("Prop19999");
    added.remove("Prop19999");
    std::vector<std::size_t> rest;
    for (std::size_t i = 1; i < count - 1; ++i)
        if (i != 10000)
            rest.push_back(i);
    expectNumbered(added, rest);
    EXPECT_EQ(nullptr, added.find("Prop10000"));
    expectNumbered(copy, all);
    added.add(Property(upper[10000], Value(uint32_t(10000), Type::TYPE_UINT32)));
    EXPECT_EQ("PROP10000", added.get("prop10000").getName());

    // Down to a few members and up again.
    PropertySet shrinking;
    shrinking.load(std::vector<Property>(members.begin(), members.begin() + 40));
    for (std::size_t i = 0; i < 35; ++i)
        shrinking.remove("prop" + std::to_string(i));
    shrinking.add(members[0]);
    for (std::size_t i = 40; i < 60; ++i)
        shrinking.insert(defs[i]) = Value(uint32_t(i), Type::TYPE_UINT32);
    expectNumbered(shrinking, {35, 36, 37, 38, 39, 0, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                               51, 52, 53, 54, 55, 56, 57, 58, 59});
}

TEST(PropertySetTest, LargeLoadRefusesRepeatsAnywhere)
{
    const std::size_t count = 20000;
    const std::deque<meta::PropertyDef> defs = numberedDefs(count);
    const std::deque<meta::PropertyDef> upper = numberedDefs(count, "PROP");
    const std::vector<Property> members = numberedMembers(defs);
    const Property lastUpper(upper[count - 1], Value(uint32_t(0), Type::TYPE_UINT32));
    const Property firstUpper(upper[0], Value(uint32_t(0), Type::TYPE_UINT32));

    struct Case {
        const char* label;
        std::vector<Property> present;
        std::vector<Property> input;
        metatest::Failure failure;
    };
    std::vector<Property> repeatAtEnd = members;
    repeatAtEnd.push_back(firstUpper);
    std::vector<Property> lastTwice = members;
    lastTwice.push_back(lastUpper);
    const Case cases[] = {
        {"first repeated at the end", {}, repeatAtEnd,
         {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
          "Input contains duplicate Property \"Prop0\""}},
        {"last repeated", {}, lastTwice,
         {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
          "Input contains duplicate Property \"Prop19999\""}},
        {"last already present", {lastUpper}, members,
         {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
          "Collection already contains Property \"Prop19999\""}},
        {"all present", members, {lastUpper},
         {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
          "Collection already contains Property \"PROP19999\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PropertySet set;
        set.load(c.present);
        expectFailure([&] { set.load(c.input); }, c.failure);
        EXPECT_EQ(c.present.size(), set.size());
    }
}

TEST(PropertySetTest, LargeParameterSetMatchesCase)
{
    const std::size_t count = 20000;
    std::deque<meta::ParameterDef> defs;
    ParameterSet params;
    for (std::size_t i = 0; i < count; ++i) {
        defs.emplace_back("Arg" + std::to_string(i), Type::TYPE_UINT32, nullptr, nullptr);
        params.add(Parameter(defs.back(), Value(uint32_t(i), Type::TYPE_UINT32)));
        defs.emplace_back("ARG" + std::to_string(i), Type::TYPE_UINT32, nullptr, nullptr);
        params.add(Parameter(defs.back(), Value(uint32_t(i + count), Type::TYPE_UINT32)));
    }
    ASSERT_EQ(2 * count, params.size());
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(i, params.get("Arg" + std::to_string(i)).getValue().getUint32());
        ASSERT_EQ(i + count, params.get("ARG" + std::to_string(i)).getValue().getUint32());
        ASSERT_EQ(nullptr, params.find("arg" + std::to_string(i)));
    }
    expectFailure([&] { params.add(Parameter(defs.back(), Value(uint32_t(0), Type::TYPE_UINT32))); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
                   "Collection already contains Parameter \"ARG19999\""});
    params.remove("Arg0");
    params.remove("arg1");
    EXPECT_EQ(nullptr, params.find("Arg0"));
    EXPECT_EQ(count, params.get("ARG0").getValue().getUint32());
    EXPECT_EQ(1u, params.get("Arg1").getValue().getUint32());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            expected.push_back("Arg" + std::to_string(i));
        expected.push_back("ARG" + std::to_string(i));
    }
    EXPECT_EQ(expected, names(params));
}

TEST(PropertySetTest, StoreAppendsMembersInOrder)
{
    PropertySet empty;
    std::vector<Property> target(1, Property(bDef, Value(true, Type::TYPE_BOOLEAN)));
    EXPECT_EQ(&target, &empty.store(target));
    ASSERT_EQ(1u, target.size());

    PropertySet set(4);
    EXPECT_TRUE(set.empty());
    set.add(Property(nameDef, text("n")));
    set.add(Property(idDef, Value(uint32_t(7), Type::TYPE_UINT32)));
    set.store(target);
    ASSERT_EQ(3u, target.size());
    EXPECT_EQ("B", target[0].getName());
    EXPECT_EQ("Name", target[1].getName());
    EXPECT_EQ("n", target[1].getValue().getString());
    EXPECT_EQ("Id", target[2].getName());
    EXPECT_EQ(7u, target[2].getValue().getUint32());
    EXPECT_EQ(2u, set.size());
}

TEST(PropertySetTest, RemoveErasesTheMatchOnly)
{
    PropertySet props;
    props.add(Property(nameDef, text("n")));
    props.add(Property(idDef, Value(uint32_t(1), Type::TYPE_UINT32)));
    props.remove("Missing");
    EXPECT_EQ((std::vector<std::string>{"Name", "Id"}), names(props));
    props.remove("NAME");
    EXPECT_EQ((std::vector<std::string>{"Id"}), names(props));

    ParameterSet params;
    params.add(Parameter(paramNameDef, text("n")));
    params.remove("name");
    EXPECT_EQ(1u, params.size());
    params.remove("Name");
    EXPECT_EQ(0u, params.size());
}

TEST(PropertySetTest, MutableIteratorWritesInPlace)
{
    PropertySet props;
    props.insert(idDef);
    CI_AutoPtr_U<PropertyIterator> it = props.getAll();
    ASSERT_TRUE(it->hasNext());
    it->next() = Value(uint32_t(9), Type::TYPE_UINT32);
    EXPECT_FALSE(it->hasNext());
    EXPECT_EQ(9u, props.get("id").getValue().getUint32());
    EXPECT_EQ(&idDef, &props.get("id").getDefinition());
    EXPECT_TRUE(PropertySet::EMPTY.empty());
}

TEST(PropertySetTest, ToStringJoinsNameTypeAndValue)
{
    struct Case {
        Property property;
        const char* text;
    };
    const Case cases[] = {
        {Property(nameDef, text("disk 1")), "Name STRING disk 1"},
        {Property(idDef, Value(uint32_t(42), Type::TYPE_UINT32)), "Id UINT32 42"},
        // The value's own type is written, not the definition's.
        {Property(nameDef, Value(uint8_t(7), Type::TYPE_UINT32_ARRAY)), "Name UINT32[] {[7]}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.property.toString());
    EXPECT_EQ("Count UINT16 3", Parameter(paramCountDef, Value(uint16_t(3), Type::TYPE_UINT16))
                                    .toString());
}

TEST(PropertySetTest, UnboundMembersThrowNullReference)
{
    const Property property;
    const Parameter parameter;
    const Qualifier qualifier;
    expectNullReference([&] { property.getName(); });
    expectNullReference([&] { property.getDefinition(); });
    expectNullReference([&] { property.isKey(); });
    expectNullReference([&] { parameter.getName(); });
    expectNullReference([&] { parameter.getDefinition(); });
    expectNullReference([&] { qualifier.getName(); });
    EXPECT_FALSE(property.getValue().isAssigned());
    EXPECT_FALSE(qualifier.getValue().isAssigned());
}

TEST(PropertySetTest, QualifierValueIsCheckedAgainstItsDefinition)
{
    const Value noValues[1] = {Value()};
    const Value uintDefault[1] = {Value(uint32_t(5), Type::TYPE_UINT32)};
    const meta::QualifierDef boolDef("Flag", Type::TYPE_BOOLEAN, 0, nullptr, 0);
    const meta::QualifierDef boolArrayDef("Flags", Type::TYPE_BOOLEAN_ARRAY, 0, nullptr, 0);
    const meta::QualifierDef uintDef("Max", Type::TYPE_UINT32, meta::QualifierDef::VALUE_DEFAULT,
                                     uintDefault, 1);
    const meta::QualifierDef stringDef("Note", Type::TYPE_STRING, 0, noValues, 0);

    // Without a value.
    EXPECT_TRUE(Qualifier(boolDef, Value()).getValue().getBoolean());
    EXPECT_TRUE(Qualifier(boolDef, Value(Type::TYPE_BOOLEAN)).getValue().getBoolean());
    const Qualifier flags(boolArrayDef, Value());
    EXPECT_FALSE(flags.getValue().isAssigned());
    EXPECT_EQ(Type::TYPE_BOOLEAN_ARRAY, flags.getValue().getType().getType());
    EXPECT_EQ(5u, Qualifier(uintDef, Value()).getValue().getUint32());
    EXPECT_FALSE(Qualifier(stringDef, Value()).getValue().isAssigned());

    // With one.
    EXPECT_FALSE(Qualifier(boolDef, Value(false, Type::TYPE_BOOLEAN)).getValue().getBoolean());
    const Qualifier max(uintDef, Value(uint32_t(8), Type::TYPE_UINT32));
    EXPECT_EQ("Max", max.getName());
    EXPECT_EQ(8u, max.getValue().getUint32());
    const Qualifier copy(max);
    EXPECT_EQ("Max", copy.getName());
    EXPECT_EQ(8u, copy.getValue().getUint32());

    struct Case {
        const QualifierDef* def;
        Value value;
        const char* detail;
    };
    const Case cases[] = {
        {&uintDef, Value(int32_t(8), Type::TYPE_SINT32),
         "Attempt to initialize Qualifier 'Max' of type UINT32 with a value of type SINT32."},
        {&uintDef, Value(uint32_t(8), Type::TYPE_UINT32_ARRAY),
         "Attempt to initialize Qualifier 'Max' of type UINT32 with a value of type UINT32[]."},
        {&boolArrayDef, Value(true, Type::TYPE_BOOLEAN),
         "Attempt to initialize Qualifier 'Flags' of type BOOLEAN[] with a value of type "
         "BOOLEAN."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        expectFailure([&] { Qualifier q(*c.def, c.value); },
                      {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, c.detail});
    }
}

namespace {

// A definition that refuses every value.
class RefusingDef : public meta::QualifierDef {
public:
    RefusingDef() : meta::QualifierDef("Size", Type::TYPE_UINT16, 0, nullptr, 0) {}
    bool isLegal(const Value&) const override { return false; }
};

}  // namespace

TEST(PropertySetTest, QualifierValueRefusedByTheDefinition)
{
    const RefusingDef def;
    expectFailure([&] { Qualifier q(def, Value(uint16_t(12), Type::TYPE_UINT16)); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0,
                   "Attempt to initialize Qualifier 'Size' of type UINT16 with illegal value "
                   "'12'."});
    // An absent value is not offered to isLegal.
    EXPECT_FALSE(Qualifier(def, Value()).getValue().isAssigned());
}

TEST(PropertySetTest, FailuresNameTheirOperation)
{
    PropertySet props;
    props.add(Property(nameDef, text("n")));
    ParameterSet params;
    params.add(Parameter(paramNameDef, text("n")));
    const std::vector<Property> twice{Property(aDef, Value()), Property(lowerADef, Value())};
    const meta::QualifierDef uintDef("Max", Type::TYPE_UINT32, 0, nullptr, 0);
    struct Case {
        std::function<void()> call;
        const char* label;
    };
    const Case cases[] = {
        {[&] { props.get("x"); }, "com.vantor.pelk.tirsa.api.PropertySet.get()"},
        {[&] { props.add(Property(nameDef, text("m"))); },
         "com.vantor.pelk.tirsa.api.PropertySet.add()"},
        {[&] { props.load(twice); }, "com.vantor.pelk.tirsa.api.PropertySet.load()"},
        {[&] { params.get("x"); }, "com.vantor.pelk.tirsa.api.ParameterSet.get()"},
        {[&] { params.add(Parameter(paramNameDef, text("m"))); },
         "com.vantor.pelk.tirsa.api.ParameterSet.add()"},
        {[&] { Qualifier q(uintDef, text("7")); },
         "com.vantor.pelk.tirsa.api.Qualifier.Qualifier()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        metatest::expectWhere(c.call, c.label);
    }
}
