// Property and parameter sets, properties, parameters and qualifiers.
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

#include <gtest/gtest.h>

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
