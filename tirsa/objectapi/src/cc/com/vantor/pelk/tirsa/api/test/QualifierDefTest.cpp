// Qualifier definitions, linked qualifiers, the reference-class rule of
// every definition, and the standard qualifier definitions.
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetaTestSupport.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::expectFailure;
using metatest::LOGIC;
using metatest::PLAIN;
typedef meta::QualifierDef QDef;

namespace {

std::vector<Value> sint32s(std::initializer_list<int32_t> list)
{
    std::vector<Value> out;
    for (int32_t v : list)
        out.emplace_back(v, Type::TYPE_SINT32);
    return out;
}

std::vector<int32_t> rangeOf(const QDef& def)
{
    std::vector<int32_t> out;
    for (auto it = def.getRange().beg; it != def.getRange().end; ++it)
        out.push_back(it->getSint32());
    return out;
}

}  // namespace

TEST(QualifierDefTest, TypeAndArrayFlagAgree)
{
    struct Case {
        Type::TypeE given;
        uint32_t flags;
        Type::TypeE type;
        uint32_t storedFlags;
    };
    const Case cases[] = {
        {Type::TYPE_STRING, 0, Type::TYPE_STRING, 0},
        {Type::TYPE_STRING, QDef::TYPE_IS_ARRAY, Type::TYPE_STRING_ARRAY, QDef::TYPE_IS_ARRAY},
        {Type::TYPE_UINT16_ARRAY, 0, Type::TYPE_UINT16_ARRAY, QDef::TYPE_IS_ARRAY},
        {Type::TYPE_UINT16_ARRAY, 0x0600 | QDef::TYPE_IS_ARRAY, Type::TYPE_UINT16_ARRAY,
         0x0600 | QDef::TYPE_IS_ARRAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.given));
        const QDef def("Q", c.given, c.flags, nullptr, 0);
        EXPECT_EQ(c.type, def.getType().getType());
        EXPECT_EQ(Type::isArray(c.type), def.isTypeArray());
        EXPECT_EQ(c.storedFlags, def.getFlags());
        EXPECT_EQ(c.storedFlags & 0x1E00, def.getFlavor());
        EXPECT_EQ(0u, def.getScope());
        // The empty default has the stored type.
        EXPECT_FALSE(def.getDefault().isAssigned());
        EXPECT_EQ(c.type, def.getDefault().getType().getType());
        EXPECT_EQ(def.getRange().beg, def.getRange().end);
    }
    const QDef all("Description", Type::TYPE_STRING, 0x01FF | 0x0200, nullptr, 0);
    EXPECT_EQ(0x01FFu, all.getScope());
    EXPECT_EQ(0x0200u, all.getFlavor());
    EXPECT_EQ("Description", all.getName());
}

TEST(QualifierDefTest, DefaultRangeAndSetOfTheGivenValues)
{
    struct Case {
        const char* label;
        uint32_t flags;
        std::vector<Value> values;
        std::vector<int32_t> range;
        int32_t dflt;
    };
    const Case cases[] = {
        {"default alone", QDef::VALUE_DEFAULT, sint32s({4}), {}, 4},
        {"default and set", QDef::VALUE_DEFAULT | QDef::VALUE_SET, sint32s({1, 2, 3}), {2, 3}, 1},
        {"default opens the range", QDef::VALUE_DEFAULT | QDef::VALUE_RANGE, sint32s({5, 9}),
         {5, 9}, 5},
        {"range", QDef::VALUE_RANGE, sint32s({0, 10}), {0, 10}, 0},
        {"set", QDef::VALUE_SET, sint32s({7, 8}), {7, 8}, 7},
        {"values without a flag", 0, sint32s({6, 7}), {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QDef def("Q", Type::TYPE_SINT32, c.flags, c.values.data(),
                       static_cast<uint32_t>(c.values.size()));
        EXPECT_EQ(c.range, rangeOf(def));
        EXPECT_EQ(c.dflt, def.getDefault().getSint32());
    }
}

TEST(QualifierDefTest, BadValueFlagsFailTheConstructor)
{
    const std::vector<Value> one = sint32s({1});
    struct Case {
        Type::TypeE type;
        uint32_t flags;
        const Value* values;
        uint32_t count;
        const char* detail;
    };
    const Case cases[] = {
        {Type::TYPE_SINT32, QDef::VALUE_RANGE | QDef::VALUE_SET, one.data(), 1,
         "Error initializing QualifierDef 'Q' of type SINT32: Cannot set both VALUE_RANGE and "
         "VALUE_SET flags."},
        {Type::TYPE_SINT32, QDef::VALUE_SET, one.data(), 0,
         "Error initializing QualifierDef 'Q' of type SINT32: Insufficient specified values to "
         "satisfy the set VALUE_DEFAULT, VALUE_RANGE and VALUE_SET flags."},
        {Type::TYPE_SINT32, QDef::VALUE_SET, nullptr, 1,
         "Error initializing QualifierDef 'Q' of type SINT32: Insufficient specified values to "
         "satisfy the set VALUE_DEFAULT, VALUE_RANGE and VALUE_SET flags."},
        {Type::TYPE_STRING, QDef::VALUE_DEFAULT | QDef::TYPE_IS_ARRAY, nullptr, 0,
         "Error initializing QualifierDef 'Q' of type STRING[]: Insufficient specified values to "
         "satisfy the set VALUE_DEFAULT, VALUE_RANGE and VALUE_SET flags."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        expectFailure([&] { QDef def("Q", c.type, c.flags, c.values, c.count); },
                      {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, c.detail});
    }
}

TEST(QualifierDefTest, AnyValueIsLegalAndThereIsNoReferenceClass)
{
    const QDef def("Q", Type::TYPE_SINT32, 0, nullptr, 0);
    EXPECT_TRUE(def.isLegal(Value(int32_t(1), Type::TYPE_SINT32)));
    EXPECT_TRUE(def.isLegal(Value("x", Type::TYPE_STRING)));
    EXPECT_TRUE(def.isLegal(Value()));
    EXPECT_TRUE(def.equals(def));
    const QDef other("Q", Type::TYPE_SINT32, 0, nullptr, 0);
    EXPECT_FALSE(def.equals(other));
    expectFailure([&] { def.getReferenceClassDef(); },
                  {PLAIN, ERROR_CLASS_UNSUPPORTED_OPERATION, ERROR_FAMILY_NOT_SUPPORTED,
                   ERROR_FLAG_FATAL,
                   "Illegal attempt to call getReferenceClassDef() for QualifierDef."});
}

TEST(QualifierDefTest, ReferenceClassOfMemberDefinitions)
{
    const QDef marker("M", Type::TYPE_BOOLEAN, 0, nullptr, 0);
    const meta::PropertyDef refArray("Refs", Type::TYPE_REFERENCE_ARRAY, nullptr, nullptr, nullptr,
                                     Value());
    const meta::ParameterDef ref("Target", Type::TYPE_REFERENCE, nullptr, nullptr);
    const meta::PropertyDef text("Text", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
    const meta::MethodDef method("Run", Type::TYPE_UINT32, nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, refArray.getReferenceClassDef());
    EXPECT_EQ(nullptr, ref.getReferenceClassDef());
    struct Case {
        const MetaDef* def;
        const char* detail;
    };
    const Case cases[] = {
        {&text, "Attempt to convert a value to an incompatible type: 65 ==> 75."},
        {&method, "Attempt to convert a value to an incompatible type: 14 ==> 75."},
    };
    for (const Case& c : cases)
        expectFailure([&] { c.def->getReferenceClassDef(); },
                      {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, c.detail});
}

TEST(QualifierDefTest, LinkedQualifiersAndTheirCopies)
{
    const QDef def("Q", Type::TYPE_STRING, 0, nullptr, 0);
    const meta::Qualifier third(def, Value("c", Type::TYPE_STRING));
    const meta::Qualifier second(def, Value("b", Type::TYPE_STRING), &third);
    const meta::Qualifier first(def, Value("a", Type::TYPE_STRING), &second);
    const meta::Qualifier empty(&first);
    EXPECT_EQ(&first, empty.getNext());
    EXPECT_FALSE(empty.getValue().isAssigned());

    // A copy keeps the successor unless given another.
    const meta::Qualifier keeps(second, nullptr);
    EXPECT_EQ(&third, keeps.getNext());
    EXPECT_EQ("b", keeps.getValue().getString());
    EXPECT_EQ("Q", keeps.getName());
    const meta::Qualifier moved(second, &first);
    EXPECT_EQ(&first, moved.getNext());
    EXPECT_EQ(nullptr, third.getNext());
}

TEST(QualifierDefTest, StandardDefinitions)
{
    struct Case {
        const QualifierDef& (*get)();
        const char* name;
        Type::TypeE type;
        uint32_t scope;
        int dflt;  // -1: none
    };
    const Case cases[] = {
        {getDescriptionQualifierDef, "Description", Type::TYPE_STRING, 511, -1},
        {getKeyQualifierDef, "Key", Type::TYPE_BOOLEAN, 0x0018, 0},
        {getRequiredQualifierDef, "Required", Type::TYPE_BOOLEAN, 0x0078, 0},
        {getInQualifierDef, "In", Type::TYPE_BOOLEAN, 0x0020, 1},
        {getWriteQualifierDef, "Write", Type::TYPE_BOOLEAN, 0x0010, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QualifierDef& def = c.get();
        EXPECT_EQ(&def, &c.get());
        EXPECT_EQ(c.name, def.getName());
        EXPECT_EQ(c.type, def.getType().getType());
        EXPECT_FALSE(def.isTypeArray());
        EXPECT_EQ(c.scope, def.getScope());
        EXPECT_EQ(0u, def.getFlavor());
        if (c.dflt < 0) {
            EXPECT_FALSE(def.getDefault().isAssigned());
            EXPECT_EQ(c.type, def.getDefault().getType().getType());
        } else {
            EXPECT_EQ(c.dflt == 1, def.getDefault().getBoolean());
        }
    }
}
