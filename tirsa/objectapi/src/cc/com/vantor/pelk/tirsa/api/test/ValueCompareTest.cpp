#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "ValueCases.h"

using namespace com::vantor::pelk::tirsa::api;
typedef Type T;
using valuecases::arrayOf;

namespace {

const int UNORDERED = -2147483647 - 1;

Value u32(uint32_t v) { return Value(v, T::TYPE_UINT32); }
Value s32(int32_t v) { return Value(v, T::TYPE_SINT32); }
Value s64(long long v) { return Value(v, T::TYPE_SINT64); }
Value str(const char* v) { return Value(v, T::TYPE_STRING); }
Value r64(double v) { return Value(v, T::TYPE_REAL64); }

struct CompareCase {
    const char* name;
    Value left;
    Value right;
    int expected;
};

}  // namespace

TEST(ValueCompareTest, CompareAndTheRelations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CompareCase cases[] = {
        {"null UINT32 vs STRING", Value(T::TYPE_UINT32), str("x"), -1},
        {"STRING vs null UINT32", str("x"), Value(T::TYPE_UINT32), 1},
        {"two nulls", Value(T::TYPE_UINT32), Value(T::TYPE_STRING), 0},
        {"SINT64 5 vs SINT32 5", s64(5), s32(5), 0},
        {"SINT32 5 vs SINT64 5", s32(5), s64(5), UNORDERED},
        {"SINT32 vs UINT32", s32(1), u32(1), UNORDERED},
        {"UINT32 vs SINT32", u32(1), s32(1), UNORDERED},
        {"abc vs abd", str("abc"), str("abd"), -1},
        {"abd vs abc", str("abd"), str("abc"), 1},
        {"ab vs abc", str("ab"), str("abc"), -1},
        {"{1,2} vs {1,2,3}",
         arrayOf(T::TYPE_UINT32_ARRAY, {u32(1), u32(2)}),
         arrayOf(T::TYPE_UINT32_ARRAY, {u32(1), u32(2), u32(3)}), -1},
        {"{1,3} vs {1,2,3}",
         arrayOf(T::TYPE_UINT32_ARRAY, {u32(1), u32(3)}),
         arrayOf(T::TYPE_UINT32_ARRAY, {u32(1), u32(2), u32(3)}), 1},
        {"empty arrays", Value(T::TYPE_UINT32_ARRAY), arrayOf(T::TYPE_UINT32_ARRAY, {}), -1},
        {"assigned empty arrays", arrayOf(T::TYPE_UINT32_ARRAY, {}), arrayOf(T::TYPE_UINT32_ARRAY, {}),
         0},
        {"{2} vs 1", arrayOf(T::TYPE_UINT32_ARRAY, {u32(2)}), u32(1), 1},
        {"1 vs {2}", u32(1), arrayOf(T::TYPE_UINT32_ARRAY, {u32(2)}), -1},
        {"{} vs 1", arrayOf(T::TYPE_UINT32_ARRAY, {}), u32(1), -1},
        {"SINT64 array vs SINT32", arrayOf(T::TYPE_SINT64_ARRAY, {s64(3)}), s32(3), 0},
        {"NaN vs 1", r64(nan), r64(1), 1},
        {"1 vs NaN", r64(1), r64(nan), 1},
        {"NaN vs NaN", r64(nan), r64(nan), 1},
        {"1.5 vs 2.5", r64(1.5), r64(2.5), -1},
        {"REAL64 vs REAL32", r64(0.5), Value(0.5f, T::TYPE_REAL32), 0},
        {"REAL32 vs REAL64", Value(0.5f, T::TYPE_REAL32), r64(0.5), UNORDERED},
        {"false vs true", Value(false, T::TYPE_BOOLEAN), Value(true, T::TYPE_BOOLEAN), -1},
        {"true vs false", Value(true, T::TYPE_BOOLEAN), Value(false, T::TYPE_BOOLEAN), 1},
        {"b vs a", Value(char16('b'), T::TYPE_CHAR16), Value(char16('a'), T::TYPE_CHAR16), 1},
        {"a vs b", Value(char16('a'), T::TYPE_CHAR16), Value(char16('b'), T::TYPE_CHAR16), -1},
        {"CHAR16 vs UINT8", Value(char16('A'), T::TYPE_CHAR16), Value(uint8_t(65), T::TYPE_UINT8),
         0},
        {"SINT16 vs BOOLEAN", Value(int16_t(1), T::TYPE_SINT16), Value(true, T::TYPE_BOOLEAN), 0},
        {"stamp vs interval", Value(DateTime(int64_t(5), false), T::TYPE_DATETIME),
         Value(DateTime(int64_t(9), true), T::TYPE_DATETIME), 1},
        {"UINT64 max vs 0", Value(18446744073709551615ull, T::TYPE_UINT64),
         Value(uint8_t(0), T::TYPE_UINT8), 1},
        {"SINT8 -1 vs 0", Value(int8_t(-1), T::TYPE_SINT8), Value(int8_t(0), T::TYPE_SINT8), -1},
        {"UNKNOWN vs UNKNOWN", Value(T::TYPE_UNKNOWN), Value(T::TYPE_UNKNOWN), 0},
        {"REFERENCE empty vs empty", Value(Value::InstanceRef(), T::TYPE_REFERENCE),
         Value(Value::InstanceRef(), T::TYPE_REFERENCE), 0},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = c.left.compare(c.right);
        if (c.expected == UNORDERED || c.expected == 0)
            EXPECT_EQ(c.expected, result);
        else
            EXPECT_EQ(c.expected, result < 0 ? -1 : (result > 0 ? 1 : 0)) << result;
        EXPECT_EQ(result < 0, c.left < c.right);
        EXPECT_EQ(result < 1, c.left <= c.right);
        EXPECT_EQ(result > 0, c.left > c.right);
        EXPECT_EQ(result >= 0, c.left >= c.right);
    }
    EXPECT_TRUE(s32(5) < s64(5));
    EXPECT_TRUE(s32(5) <= s64(5));
    EXPECT_FALSE(s32(5) > s64(5));
    EXPECT_FALSE(s32(5) >= s64(5));
}

TEST(ValueCompareTest, CompareRaisesWhatTheGetterRaises)
{
    try {
        str("abc").compare(s32(1));
        FAIL() << "STRING against SINT32 compared";
    } catch (const LogicException& e) {
        EXPECT_STREQ("Implementation error: Missing case for type SINT32.", e.detail());
        EXPECT_EQ(ERROR_FAMILY_OTHER, e.family());
        EXPECT_NE(std::string::npos, std::string(e.where()).find("Value.getString()"));
    }
    const Value with_null = arrayOf(T::TYPE_UINT32_ARRAY, {Value(T::TYPE_UINT32)});
    EXPECT_EQ(1, with_null.compare(arrayOf(T::TYPE_UINT32_ARRAY, {})));
    EXPECT_EQ(0, with_null.compare(arrayOf(T::TYPE_UINT32_ARRAY, {Value(T::TYPE_UINT32)})));
    try {
        str("x").compare(Value(DateTime(), T::TYPE_DATETIME));
        FAIL() << "STRING against DATETIME compared";
    } catch (const LogicException& e) {
        EXPECT_STREQ("Implementation error: Missing case for type DATETIME.", e.detail());
    }
}

TEST(ValueCompareTest, EqualityNeverConverts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Value left;
        Value right;
        bool equal;
    };
    const Case cases[] = {
        {"SINT32 5 vs SINT64 5", s32(5), s64(5), false},
        {"SINT32 5 vs SINT32 5", s32(5), s32(5), true},
        {"nulls of one type", Value(T::TYPE_UINT32), Value(T::TYPE_UINT32), true},
        {"nulls of two types", Value(T::TYPE_UINT32), Value(T::TYPE_STRING), false},
        {"null vs assigned", Value(T::TYPE_UINT32), u32(0), false},
        {"NaN", r64(nan), r64(nan), false},
        {"case", str("A"), str("a"), false},
        {"strings", str("same"), str("same"), true},
        {"offsets ignored", Value(DateTime(int64_t(5), int16_t(60)), T::TYPE_DATETIME),
         Value(DateTime(int64_t(5), int16_t(-60)), T::TYPE_DATETIME), true},
        {"interval vs stamp", Value(DateTime(int64_t(5), true), T::TYPE_DATETIME),
         Value(DateTime(int64_t(5), false), T::TYPE_DATETIME), false},
        {"arrays", arrayOf(T::TYPE_STRING_ARRAY, {str("a"), str("b")}),
         arrayOf(T::TYPE_STRING_ARRAY, {str("a"), str("b")}), true},
        {"array lengths", arrayOf(T::TYPE_STRING_ARRAY, {str("a")}),
         arrayOf(T::TYPE_STRING_ARRAY, {str("a"), str("b")}), false},
        {"array elements", arrayOf(T::TYPE_STRING_ARRAY, {str("a")}),
         arrayOf(T::TYPE_STRING_ARRAY, {str("b")}), false},
        {"empty references", Value(Value::InstanceRef(), T::TYPE_REFERENCE),
         Value(Value::InstanceRef(), T::TYPE_REFERENCE), true},
        {"booleans", Value(true, T::TYPE_BOOLEAN), Value(true, T::TYPE_BOOLEAN), true},
        {"char16", Value(char16(9), T::TYPE_CHAR16), Value(char16(10), T::TYPE_CHAR16), false},
        {"real32", Value(0.5f, T::TYPE_REAL32), Value(0.5f, T::TYPE_REAL32), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, c.left == c.right) << c.name;
        EXPECT_EQ(!c.equal, c.left != c.right) << c.name;
    }
}

TEST(ValueCompareTest, TextForms)
{
    struct Case {
        Value value;
        const char* text;
    };
    const Case cases[] = {
        {Value(uint8_t(200), T::TYPE_UINT8), "200"},
        {Value(int8_t(-1), T::TYPE_SINT8), "-1"},
        {Value(int8_t(-128), T::TYPE_SINT8), "-128"},
        {Value(uint16_t(65535), T::TYPE_UINT16), "65535"},
        {Value(int16_t(-32768), T::TYPE_SINT16), "-32768"},
        {Value(int32_t(-2147483647 - 1), T::TYPE_SINT32), "-2147483648"},
        {Value(uint32_t(4294967295u), T::TYPE_UINT32), "4294967295"},
        {Value(-9223372036854775807LL - 1, T::TYPE_SINT64), "-9223372036854775808"},
        {Value(18446744073709551615ull, T::TYPE_UINT64), "18446744073709551615"},
        {Value(1.5f, T::TYPE_REAL32), "1.500000"},
        {Value(0.1f, T::TYPE_REAL32), "0.100000"},
        {Value(-0.0, T::TYPE_REAL64), "-0.000000"},
        {Value(2.0000005, T::TYPE_REAL64), "2.000001"},
        {Value(1e20, T::TYPE_REAL64), "100000000000000000000.000000"},
        {Value(std::numeric_limits<double>::infinity(), T::TYPE_REAL64), "inf"},
        {Value(-std::numeric_limits<double>::infinity(), T::TYPE_REAL64), "-inf"},
        {Value(std::numeric_limits<double>::quiet_NaN(), T::TYPE_REAL64), "nan"},
        {Value(char16(9), T::TYPE_CHAR16), "\\u0009"},
        {Value(char16(65), T::TYPE_CHAR16), "A"},
        {Value(char16(32), T::TYPE_CHAR16), " "},
        {Value(char16(126), T::TYPE_CHAR16), "~"},
        {Value(char16(127), T::TYPE_CHAR16), "\\u007f"},
        {Value(char16(0xABCD), T::TYPE_CHAR16), "\\uabcd"},
        {Value(true, T::TYPE_BOOLEAN), "true"},
        {Value(false, T::TYPE_BOOLEAN), "false"},
        {str("as is"), "as is"},
        {Value(DateTime(int64_t(0), int16_t(60)), T::TYPE_DATETIME), "19700101000000.000000+000"},
        {arrayOf(T::TYPE_STRING_ARRAY, {str("a"), str("b")}), "{[a],[b]}"},
        {arrayOf(T::TYPE_STRING_ARRAY, {}), ""},
        {arrayOf(T::TYPE_UINT8_ARRAY, {Value(uint8_t(1), T::TYPE_UINT8)}), "{[1]}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.value.toString()) << c.text;

    const std::string big = Value(1e300, T::TYPE_REAL64).toString();
    EXPECT_EQ(301u + 7u, big.size());
    EXPECT_EQ(".000000", big.substr(301));
    EXPECT_EQ('1', big[0]);
    char printed[400];
    for (double d : {3.14159265358979, 123456.5, 1e-7, 0.0000005, 1e15 + 0.3, 7e-300}) {
        snprintf(printed, sizeof(printed), "%#f", d);
        EXPECT_EQ(printed, Value(d, T::TYPE_REAL64).toString()) << d;
    }
    try {
        arrayOf(T::TYPE_STRING_ARRAY, {str("a"), Value(T::TYPE_STRING)}).toString();
        FAIL() << "null element printed";
    } catch (const LogicException& e) {
        EXPECT_STREQ("Instance does not contain a value.", e.detail());
        EXPECT_EQ(ERROR_FAMILY_NOT_FOUND, e.family());
    }
}
