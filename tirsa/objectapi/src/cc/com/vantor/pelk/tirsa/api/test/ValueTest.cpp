#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "ValueCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace com::vantor::pelk::tirsa::api;
typedef Type T;
using valuecases::failure;

namespace {

const std::string NO_VALUE = "6|Value.getUint32()|Instance does not contain a value.";

std::string badConversion(const char* op, const char* src, const char* dest)
{
    return std::string("13|Value.") + op + "|Attempt to convert a value to an incompatible type: " +
           src + " ==> " + dest + ".";
}

std::string missingCase(const char* op, const char* type)
{
    return std::string("1|Value.") + op + "|Implementation error: Missing case for type " + type +
           ".";
}

}  // namespace

TEST(ValueTest, TypeNamesAndCodes)
{
    struct Case {
        int code;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {0, "VOID", "VOID"},           {5, "SINT8", "SINT8"},
        {6, "UINT8", "UINT8"},         {9, "SINT16", "SINT16"},
        {10, "UINT16", "UINT16"},      {13, "SINT32", "SINT32"},
        {14, "UINT32", "UINT32"},      {15, "REAL32", "REAL32"},
        {17, "SINT64", "SINT64"},      {18, "UINT64", "UINT64"},
        {19, "REAL64", "REAL64"},      {65, "STRING", "STRING"},
        {72, "CHAR16", "CHAR16"},      {74, "DATETIME", "DATETIME"},
        {75, "REFERENCE", "REFERENCE"}, {80, "BOOLEAN", "BOOLEAN"},
        {81, "UNKNOWN", "UNKNOWN"},    {3, "UNKNOWN", "UNKNOWN"},
        {128, "VOID", "VOID[]"},       {141, "SINT32", "SINT32[]"},
        {142, "UINT32", "UINT32[]"},   {193, "STRING", "STRING[]"},
        {200, "CHAR16", "CHAR16[]"},   {203, "REFERENCE", "REFERENCE[]"},
        {208, "BOOLEAN", "BOOLEAN[]"}, {209, "UNKNOWN", "UNKNOWN[]"},
    };
    for (const Case& c : cases) {
        const T::TypeE code = static_cast<T::TypeE>(c.code);
        EXPECT_STREQ(c.name, T::typeName(code)) << c.code;
        EXPECT_EQ(c.text, T(code).toString()) << c.code;
        std::ostringstream os;
        os << T(code);
        EXPECT_EQ(c.text, os.str()) << c.code;
    }
    EXPECT_EQ(T::TYPE_SINT32_ARRAY, T::arrayType(T::TYPE_SINT32));
    EXPECT_EQ(T::TYPE_STRING_ARRAY, T::arrayType(T::TYPE_STRING_ARRAY));
    EXPECT_EQ(T::TYPE_REFERENCE, T::baseType(T::TYPE_REFERENCE_ARRAY));
    EXPECT_TRUE(T::isArray(T::TYPE_ARRAY));
    EXPECT_FALSE(T::isArray(T::TYPE_UNKNOWN));
    T t(T::TYPE_UINT16);
    EXPECT_TRUE(t == T::TYPE_UINT16);
    EXPECT_TRUE(t != T(T::TYPE_UINT16_ARRAY));
    t = T::TYPE_UINT16_ARRAY;
    EXPECT_TRUE(t.isArray());
    EXPECT_EQ(T::TYPE_UINT16, t.getBase());
    EXPECT_EQ(T::TYPE_UINT16_ARRAY, t.getType());
    const int arrays[][2] = {{208, 80}, {134, 6}, {133, 5}, {138, 10}, {137, 9}, {142, 14},
                             {141, 13}, {146, 18}, {145, 17}, {143, 15}, {147, 19}, {200, 72},
                             {193, 65}, {202, 74}, {203, 75}};
    for (const auto& a : arrays)
        EXPECT_EQ(a[0], T::arrayType(static_cast<T::TypeE>(a[1])));
}

TEST(ValueTest, Char16)
{
    char16 c('a');
    EXPECT_EQ(97, uint16_t(c));
    EXPECT_TRUE(c == 97);
    EXPECT_TRUE(97 == c);
    EXPECT_TRUE(c == 'a');
    EXPECT_TRUE(c < 'b' && c <= 'a' && c > 96 && c >= uint16_t(97) && c != char16(98));
    c = 0x20ac;
    EXPECT_EQ(0x20ac, c.val);
    c = 'z';
    EXPECT_EQ(122, c.val);
    const char16 high(static_cast<char>(0xe9));
    EXPECT_EQ(0xe9, high.val);
}

TEST(ValueTest, NullValues)
{
    const Value none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.isAssigned());
    EXPECT_TRUE(!none);
    EXPECT_EQ(nullptr, static_cast<const void*>(none));
    EXPECT_EQ(T::TYPE_UNKNOWN, none.getType());
    const Value typed(T::TYPE_UINT32);
    EXPECT_TRUE(typed.isNull());
    EXPECT_EQ(T::TYPE_UINT32, typed.getType());
    EXPECT_EQ(NO_VALUE, failure([&] { none.getUint32(); }));
    EXPECT_EQ(NO_VALUE, failure([&] { typed.getUint32(); }));
    EXPECT_EQ("6|Value.toString()|Instance does not contain a value.",
              failure([&] { typed.toString(); }));
    EXPECT_EQ("6|Value.getString()|Instance does not contain a value.",
              failure([&] { Value(T::TYPE_STRING).getString(); }));
    const Value one(uint32_t(1), T::TYPE_UINT32);
    EXPECT_NE(nullptr, static_cast<const void*>(one));
    EXPECT_FALSE(!one);
}

TEST(ValueTest, NativeConstruction)
{
    EXPECT_EQ(1u, Value(true, T::TYPE_UINT64).getUint64());
    EXPECT_EQ("false", Value(false, T::TYPE_STRING).getString());
    EXPECT_EQ(-1, Value(int8_t(-1), T::TYPE_SINT64).getSint64());
    EXPECT_EQ(-1, Value(int8_t(-1), T::TYPE_SINT16).getSint16());
    EXPECT_EQ(badConversion("Value()", "SINT8", "UINT16"),
              failure([] { Value(int8_t(-1), T::TYPE_UINT16); }));
    EXPECT_EQ(65, Value(uint8_t(65), T::TYPE_CHAR16).getChar16().val);
    EXPECT_EQ(badConversion("Value()", "UINT16", "CHAR16"),
              failure([] { Value(uint16_t(65), T::TYPE_CHAR16); }));
    EXPECT_EQ(4294967295u, Value(uint32_t(4294967295u), T::TYPE_UINT64).getUint64());
    EXPECT_EQ(1.5, Value(1.5f, T::TYPE_REAL64).getReal64());
    EXPECT_EQ(badConversion("Value()", "REAL64", "REAL32"), failure([] { Value(1.5, T::TYPE_REAL32); }));
    EXPECT_EQ("-7", Value(int16_t(-7), T::TYPE_STRING).getString());
    EXPECT_EQ("18446744073709551615",
              Value(18446744073709551615ull, T::TYPE_STRING).getString());
    EXPECT_EQ("2.500000", Value(2.5, T::TYPE_STRING).getString());
    EXPECT_EQ("19700101000000.000001+000",
              Value(DateTime(int64_t(1), int16_t(60)), T::TYPE_STRING).getString());
    EXPECT_EQ(badConversion("Value()", "CHAR16", "STRING"),
              failure([] { Value(char16('a'), T::TYPE_STRING); }));
    EXPECT_EQ(badConversion("Value()", "DATETIME", "UINT64"),
              failure([] { Value(DateTime(), T::TYPE_UINT64); }));
    EXPECT_EQ(badConversion("Value()", "REFERENCE", "STRING"),
              failure([] { Value(Value::InstanceRef(), T::TYPE_STRING); }));
    EXPECT_EQ(badConversion("Value()", "BOOLEAN", "REAL32"),
              failure([] { Value(true, T::TYPE_REAL32); }));

    const Value arr(uint8_t(7), T::TYPE_UINT32_ARRAY);
    ASSERT_EQ(1u, arr.getArray().size());
    EXPECT_EQ(T::TYPE_UINT32, arr.getArray()[0].getType());
    EXPECT_EQ(7u, arr.getArray()[0].getUint32());
    const Value same(uint32_t(7), T::TYPE_UINT32_ARRAY);
    EXPECT_EQ(arr, same);
    const Value refs(Value::InstanceRef(), T::TYPE_REFERENCE_ARRAY);
    ASSERT_EQ(1u, refs.getArray().size());
    EXPECT_EQ(T::TYPE_REFERENCE, refs.getArray()[0].getType());
    EXPECT_EQ(badConversion("Value()", "UINT32", "UINT8[]"),
              failure([] { Value(uint32_t(7), T::TYPE_UINT8_ARRAY); }));
}

TEST(ValueTest, TextConstruction)
{
    struct Case {
        const char* text;
        T::TypeE type;
        const char* shown;  // toString of the result, or the failure
    };
    const std::string invalidChar = "4|Value.Value()|Invalid character format.";
    const Case cases[] = {
        {"a,b", T::TYPE_STRING_ARRAY, "{[a,b]}"},
        {"TRUE", T::TYPE_BOOLEAN, "true"},
        {"fAlSe", T::TYPE_BOOLEAN, "false"},
        {"", T::TYPE_CHAR16, "\\u0000"},
        {"A", T::TYPE_CHAR16, "A"},
        {"\\n", T::TYPE_CHAR16, "\\u000a"},
        {"\\a", T::TYPE_CHAR16, "\\u0007"},
        {"\\b", T::TYPE_CHAR16, "\\u0008"},
        {"\\f", T::TYPE_CHAR16, "\\u000c"},
        {"\\r", T::TYPE_CHAR16, "\\u000d"},
        {"\\t", T::TYPE_CHAR16, "\\u0009"},
        {"\\v", T::TYPE_CHAR16, "\\u000b"},
        {"\\\\", T::TYPE_CHAR16, "\\"},
        {"\\'", T::TYPE_CHAR16, "'"},
        {"\\u00e9", T::TYPE_CHAR16, "\\u00e9"},
        {"\\U20AC", T::TYPE_CHAR16, "\\u20ac"},
        {"0x10", T::TYPE_UINT8, "16"},
        {"", T::TYPE_SINT32, "0"},
        {"-128", T::TYPE_SINT8, "-128"},
        {"65535", T::TYPE_UINT16, "65535"},
        {"-9223372036854775808", T::TYPE_SINT64, "-9223372036854775808"},
        {"1.25", T::TYPE_REAL32, "1.250000"},
        {"1e3", T::TYPE_REAL64, "1000.000000"},
        {"plain text", T::TYPE_STRING, "plain text"},
        {"20240131120000.000000+060", T::TYPE_DATETIME, "20240131110000.000000+000"},
        {"7", T::TYPE_UINT32_ARRAY, "{[7]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value v(c.text, c.type);
        EXPECT_TRUE(v.isAssigned());
        EXPECT_EQ(c.type, v.getType());
        EXPECT_EQ(c.shown, v.toString());
        EXPECT_EQ(v, Value(std::string(c.text), c.type));
    }
    EXPECT_EQ(233, Value("\\u00e9", T::TYPE_CHAR16).getChar16().val);
    EXPECT_EQ(10, Value("\\n", T::TYPE_CHAR16).getChar16().val);
    EXPECT_EQ(0xe9, Value("\xe9", T::TYPE_CHAR16).getChar16().val);

    const Case fails[] = {
        {"yes", T::TYPE_BOOLEAN, "4|Value.Value()|Invalid boolean encoding."},
        {"", T::TYPE_BOOLEAN, "4|Value.Value()|Invalid boolean encoding."},
        {"truex", T::TYPE_BOOLEAN, "4|Value.Value()|Invalid boolean encoding."},
        {"ab", T::TYPE_CHAR16, "4|Value.Value()|Invalid character format."},
        {"\\abcde", T::TYPE_CHAR16, "4|Value.Value()|Invalid character format."},
        {"\\u00g9", T::TYPE_CHAR16, "4|Value.Value()|Invalid character format."},
        {"abc", T::TYPE_CHAR16, "4|Value.Value()|Invalid character format."},
        {"x", T::TYPE_REFERENCE, "13|Value.Value()|Attempt to convert a value to an incompatible "
                                 "type: STRING ==> REFERENCE."},
        {"x", T::TYPE_REFERENCE_ARRAY, "13|Value.Value()|Attempt to convert a value to an "
                                       "incompatible type: STRING ==> REFERENCE[]."},
        {"x", T::TYPE_VOID, "1|Value.Value()|Implementation error: Missing case for type VOID."},
        {"x", T::TYPE_UNKNOWN,
         "1|Value.Value()|Implementation error: Missing case for type UNKNOWN."},
        {"300", T::TYPE_UINT8, "other|String representation exceeds capacity of numeric type."},
        {"12a", T::TYPE_SINT32, "other|Invalid string representation of numeric type."},
        {"2024", T::TYPE_DATETIME,
         "4|DateTimeFormat._parseCIM()|Malformed DateTime Format: incorrect length"},
    };
    for (const Case& c : fails)
        EXPECT_EQ(c.shown, failure([&] { Value(c.text, c.type); })) << c.text;
}

TEST(ValueTest, GettersConvertAsTheTableSays)
{
    const Value five(uint32_t(5), T::TYPE_UINT32);
    EXPECT_EQ(5, five.getSint64());
    EXPECT_EQ(5u, five.getUint64());
    EXPECT_EQ(badConversion("getSint32()", "UINT32", "SINT32"), failure([&] { five.getSint32(); }));
    EXPECT_EQ(missingCase("getString()", "UINT32"), failure([&] { five.getString(); }));
    EXPECT_EQ(badConversion("getDateTime()", "UINT32", "DATETIME"),
              failure([&] { five.getDateTime(); }));
    EXPECT_EQ(badConversion("getReference()", "UINT32", "REFERENCE"),
              failure([&] { five.getReference(); }));
    EXPECT_EQ(badConversion("getBoolean()", "UINT32", "BOOLEAN"), failure([&] { five.getBoolean(); }));

    const Value yes(true, T::TYPE_BOOLEAN);
    EXPECT_EQ(1, yes.getSint8());
    EXPECT_EQ(1u, yes.getUint8());
    EXPECT_EQ(1, yes.getSint16());
    EXPECT_EQ(1u, yes.getUint16());
    EXPECT_EQ(1, yes.getSint32());
    EXPECT_EQ(1u, yes.getUint32());
    EXPECT_EQ(badConversion("getReal64()", "BOOLEAN", "REAL64"), failure([&] { yes.getReal64(); }));
    const Value minus(int8_t(-2), T::TYPE_SINT8);
    EXPECT_EQ(-2, minus.getSint16());
    EXPECT_EQ(-2, minus.getSint32());
    EXPECT_EQ(badConversion("getUint64()", "SINT8", "UINT64"), failure([&] { minus.getUint64(); }));
    EXPECT_EQ(badConversion("getChar16()", "SINT8", "CHAR16"), failure([&] { minus.getChar16(); }));
    EXPECT_EQ(200, Value(uint8_t(200), T::TYPE_UINT8).getChar16().val);
    EXPECT_EQ(0.25, Value(0.25f, T::TYPE_REAL32).getReal64());
    EXPECT_EQ(0.25f, Value(0.25f, T::TYPE_REAL32).getReal32());
    const Value arr(int32_t(1), T::TYPE_SINT32_ARRAY);
    EXPECT_EQ("13|Value.getSint32()|Instance contains an array value.",
              failure([&] { arr.getSint32(); }));
    EXPECT_EQ("13|Value.getString()|Instance contains an array value.",
              failure([&] { Value("a", T::TYPE_STRING_ARRAY).getString(); }));
    const DateTime when(int64_t(99), false);
    EXPECT_EQ(when, Value(when, T::TYPE_DATETIME).getDateTime());
    EXPECT_EQ(char16('q'), Value(char16('q'), T::TYPE_CHAR16).getChar16());
    EXPECT_EQ(-5, Value(-5LL, T::TYPE_SINT64).getSint64());
    EXPECT_EQ(badConversion("getSint64()", "UINT64", "SINT64"),
              failure([] { Value(5ULL, T::TYPE_UINT64).getSint64(); }));
}

TEST(ValueTest, Arrays)
{
    Value strings(T::TYPE_STRING_ARRAY);
    const Value& view = strings;
    EXPECT_TRUE(view.getArray().empty());
    EXPECT_TRUE(strings.isNull());  // a read leaves it null
    strings.getArray().push_back(Value("x", T::TYPE_STRING));
    EXPECT_TRUE(strings.isAssigned());
    EXPECT_EQ("{[x]}", strings.toString());
    Value fresh(T::TYPE_UINT8_ARRAY);
    EXPECT_TRUE(fresh.getArray().empty());
    EXPECT_TRUE(fresh.isAssigned());
    EXPECT_EQ("", fresh.toString());
    EXPECT_EQ("13|Value.getArray()|Instance does not contain an array value.",
              failure([] { Value(T::TYPE_STRING).getArray(); }));
    EXPECT_EQ("13|Value.getArray()|Instance does not contain an array value.",
              failure([] {
                  const Value scalar("s", T::TYPE_STRING);
                  scalar.getArray();
              }));

    Value copy(strings);
    copy.getArray().push_back(Value("y", T::TYPE_STRING));
    EXPECT_EQ("{[x]}", strings.toString());
    EXPECT_EQ("{[x],[y]}", copy.toString());
    strings = copy;
    EXPECT_EQ(copy, strings);
    // Assigning an element of the target's own array to it.
    strings = strings.getArray()[1];
    EXPECT_EQ(Value("y", T::TYPE_STRING), strings);
    copy = Value(copy.getArray()[0]);
    EXPECT_EQ("x", copy.getString());
    Value nested(T::TYPE_STRING_ARRAY);
    nested.getArray().push_back(Value("a", T::TYPE_STRING));
    nested = nested.getArray()[0];
    EXPECT_EQ("a", nested.getString());
}

TEST(ValueTest, CopyAndAssignChangeTypes)
{
    Value v("text", T::TYPE_STRING);
    const Value n(uint16_t(3), T::TYPE_UINT16);
    v = n;
    EXPECT_EQ(T::TYPE_UINT16, v.getType());
    EXPECT_EQ(3u, v.getUint16());
    v = Value("again", T::TYPE_STRING);
    EXPECT_EQ("again", v.getString());
    v = Value();
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(T::TYPE_UNKNOWN, v.getType());
    Value& self = v;
    v = Value("s", T::TYPE_STRING);
    v = self;
    EXPECT_EQ("s", v.getString());
    Value moved(std::move(v));
    EXPECT_EQ("s", moved.getString());
    const Value dt(DateTime(int64_t(5), true), T::TYPE_DATETIME);
    Value dcopy(dt);
    EXPECT_EQ(dt, dcopy);
    EXPECT_TRUE(dcopy.getDateTime().isInterval());
}

namespace {

// One value of each native kind, by its type.
Value sample(T::TypeE type, T::TypeE as)
{
    switch (type) {
    case T::TYPE_BOOLEAN:
        return Value(true, as);
    case T::TYPE_SINT8:
        return Value(int8_t(1), as);
    case T::TYPE_UINT8:
        return Value(uint8_t(1), as);
    case T::TYPE_SINT16:
        return Value(int16_t(1), as);
    case T::TYPE_UINT16:
        return Value(uint16_t(1), as);
    case T::TYPE_SINT32:
        return Value(int32_t(1), as);
    case T::TYPE_UINT32:
        return Value(uint32_t(1), as);
    case T::TYPE_SINT64:
        return Value(1LL, as);
    case T::TYPE_UINT64:
        return Value(1ULL, as);
    case T::TYPE_REAL32:
        return Value(1.0f, as);
    case T::TYPE_REAL64:
        return Value(1.0, as);
    case T::TYPE_CHAR16:
        return Value(char16(1), as);
    case T::TYPE_DATETIME:
        return Value(DateTime(), as);
    default:
        return Value(Value::InstanceRef(), as);
    }
}

// Reads the value with the getter of the type.
void read(const Value& v, T::TypeE type)
{
    switch (type) {
    case T::TYPE_BOOLEAN: v.getBoolean(); break;
    case T::TYPE_SINT8: v.getSint8(); break;
    case T::TYPE_UINT8: v.getUint8(); break;
    case T::TYPE_SINT16: v.getSint16(); break;
    case T::TYPE_UINT16: v.getUint16(); break;
    case T::TYPE_SINT32: v.getSint32(); break;
    case T::TYPE_UINT32: v.getUint32(); break;
    case T::TYPE_SINT64: v.getSint64(); break;
    case T::TYPE_UINT64: v.getUint64(); break;
    case T::TYPE_REAL32: v.getReal32(); break;
    case T::TYPE_REAL64: v.getReal64(); break;
    case T::TYPE_CHAR16: v.getChar16(); break;
    case T::TYPE_DATETIME: v.getDateTime(); break;
    default: v.getReference(); break;
    }
}

}  // namespace

TEST(ValueTest, TheWholeConversionTable)
{
    const T::TypeE kinds[] = {T::TYPE_BOOLEAN, T::TYPE_SINT8,  T::TYPE_UINT8,  T::TYPE_SINT16,
                              T::TYPE_UINT16,  T::TYPE_SINT32, T::TYPE_UINT32, T::TYPE_SINT64,
                              T::TYPE_UINT64,  T::TYPE_REAL32, T::TYPE_REAL64, T::TYPE_CHAR16,
                              T::TYPE_DATETIME, T::TYPE_REFERENCE};
    // Each destination with the sources it accepts besides itself.
    const struct {
        T::TypeE dest;
        std::set<T::TypeE> accepts;
    } rows[] = {
        {T::TYPE_SINT8, {T::TYPE_BOOLEAN}},
        {T::TYPE_UINT8, {T::TYPE_BOOLEAN}},
        {T::TYPE_SINT16, {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_BOOLEAN}},
        {T::TYPE_UINT16, {T::TYPE_UINT8, T::TYPE_BOOLEAN}},
        {T::TYPE_SINT32, {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_SINT16, T::TYPE_UINT16, T::TYPE_BOOLEAN}},
        {T::TYPE_UINT32, {T::TYPE_UINT8, T::TYPE_UINT16, T::TYPE_BOOLEAN}},
        {T::TYPE_SINT64,
         {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_SINT16, T::TYPE_UINT16, T::TYPE_SINT32,
          T::TYPE_UINT32, T::TYPE_BOOLEAN}},
        {T::TYPE_UINT64, {T::TYPE_UINT8, T::TYPE_UINT16, T::TYPE_UINT32, T::TYPE_BOOLEAN}},
        {T::TYPE_REAL64, {T::TYPE_REAL32}},
        {T::TYPE_CHAR16, {T::TYPE_UINT8}},
        {T::TYPE_STRING,
         {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_SINT16, T::TYPE_UINT16, T::TYPE_SINT32,
          T::TYPE_UINT32, T::TYPE_SINT64, T::TYPE_UINT64, T::TYPE_REAL32, T::TYPE_REAL64,
          T::TYPE_DATETIME, T::TYPE_BOOLEAN}},
        {T::TYPE_BOOLEAN, {}},
        {T::TYPE_REAL32, {}},
        {T::TYPE_DATETIME, {}},
        {T::TYPE_REFERENCE, {}},
        {T::TYPE_VOID, {}},
        {T::TYPE_UNKNOWN, {}},
    };
    for (const auto& row : rows) {
        for (T::TypeE src : kinds) {
            const bool ok = src == row.dest || row.accepts.count(src) != 0;
            const std::string name = T(src).toString() + " ==> " + T(row.dest).toString();
            const std::string refused = "13|Value.Value()|Attempt to convert a value to an "
                                        "incompatible type: " + name + ".";
            // Construction into the scalar and into the array type.
            const std::string made = failure([&] { sample(src, row.dest); });
            EXPECT_TRUE(ok ? made.find("incompatible") == std::string::npos : made == refused)
                << name << ": " << made;
            const std::string array = failure([&] { sample(src, T::arrayType(row.dest)); });
            EXPECT_EQ(ok, array.find("incompatible") == std::string::npos) << name << "[]: " << array;
            // The getters follow the same table (STRING, VOID and UNKNOWN have none).
            if (row.dest == T::TYPE_STRING || row.dest == T::TYPE_VOID || row.dest == T::TYPE_UNKNOWN)
                continue;
            const Value stored = sample(src, src);
            const std::string got = failure([&] { read(stored, row.dest); });
            EXPECT_EQ(ok, got.find("incompatible") == std::string::npos) << "read " << name << ": " << got;
        }
    }
}
