#include <gtest/gtest.h>

#include <string>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "ValueCases.h"

using namespace com::vantor::pelk::tirsa::api;
typedef Type T;
using valuecases::arrayOf;
using valuecases::failure;


TEST(ValueArrayTest, TypedAccessorsReadEachElement)
{
    const Value u8s = arrayOf(T::TYPE_UINT8_ARRAY,
                            {Value(uint8_t(1), T::TYPE_UINT8), Value(uint8_t(250), T::TYPE_UINT8)});
    EXPECT_EQ(Value::UInt8Vector({1, 250}), u8s.getUint8Array());
    EXPECT_EQ(Value::UInt16Vector({1, 250}), u8s.getUint16Array());
    EXPECT_EQ(Value::SInt16Vector({1, 250}), u8s.getSint16Array());
    EXPECT_EQ(Value::UInt32Vector({1, 250}), u8s.getUint32Array());
    EXPECT_EQ(Value::SInt32Vector({1, 250}), u8s.getSint32Array());
    EXPECT_EQ(Value::UInt64Vector({1, 250}), u8s.getUint64Array());
    EXPECT_EQ(Value::SInt64Vector({1, 250}), u8s.getSint64Array());
    EXPECT_EQ(Value::Char16Vector({char16(1), char16(250)}), u8s.getChar16Array());
    const Value bools = arrayOf(T::TYPE_BOOLEAN_ARRAY,
                              {Value(true, T::TYPE_BOOLEAN), Value(false, T::TYPE_BOOLEAN)});
    EXPECT_EQ(Value::BoolVector({true, false}), bools.getBooleanArray());
    EXPECT_EQ(Value::SInt8Vector({1, 0}), bools.getSint8Array());
    const Value reals = arrayOf(T::TYPE_REAL32_ARRAY, {Value(0.5f, T::TYPE_REAL32)});
    EXPECT_EQ(Value::Real32Vector({0.5f}), reals.getReal32Array());
    EXPECT_EQ(Value::Real64Vector({0.5}), reals.getReal64Array());
    const DateTime when(int64_t(3), true);
    EXPECT_EQ(Value::DateTimeVector({when}),
              arrayOf(T::TYPE_DATETIME_ARRAY, {Value(when, T::TYPE_DATETIME)}).getDateTimeArray());
    EXPECT_EQ(Value::StringVector({"a", "b"}),
              arrayOf(T::TYPE_STRING_ARRAY, {Value("a", T::TYPE_STRING), Value("b", T::TYPE_STRING)})
                  .getStringArray());
    EXPECT_TRUE(arrayOf(T::TYPE_STRING_ARRAY, {}).getStringArray().empty());
    EXPECT_EQ(Value::StringVector({"one"}), Value("one", T::TYPE_STRING).getStringArray());
    EXPECT_EQ(Value::UInt32Vector({7}), Value(uint32_t(7), T::TYPE_UINT32).getUint32Array());
    const Value refs(Value::InstanceRef(), T::TYPE_REFERENCE);
    EXPECT_EQ(1u, refs.getReferenceArray().size());
}

TEST(ValueArrayTest, FailuresOfTheAccessorsAndTheirGetters)
{
    EXPECT_EQ("6|Value.getStringArray()|Instance does not contain a value.",
              failure([] { Value(T::TYPE_STRING_ARRAY).getStringArray(); }));
    EXPECT_EQ("6|Value.getUint32Array()|Instance does not contain a value.",
              failure([] { Value(T::TYPE_UINT32).getUint32Array(); }));
    EXPECT_EQ("6|Value.getString()|Instance does not contain a value.",
              failure([] {
                  arrayOf(T::TYPE_STRING_ARRAY, {Value("a", T::TYPE_STRING), Value(T::TYPE_STRING)})
                      .getStringArray();
              }));
    EXPECT_EQ("13|Value.getSint32()|Attempt to convert a value to an "
              "incompatible type: UINT32 ==> SINT32.",
              failure([] {
                  arrayOf(T::TYPE_UINT32_ARRAY, {Value(uint32_t(1), T::TYPE_UINT32)}).getSint32Array();
              }));
    EXPECT_EQ("1|Value.getString()|Implementation error: Missing case for "
              "type UINT8.",
              failure([] {
                  arrayOf(T::TYPE_UINT8_ARRAY, {Value(uint8_t(1), T::TYPE_UINT8)}).getStringArray();
              }));
}

TEST(ValueArrayTest, RangesAndSmallOperations)
{
    Value v = arrayOf(T::TYPE_UINT8_ARRAY,
                    {Value(uint8_t(1), T::TYPE_UINT8), Value(uint8_t(2), T::TYPE_UINT8)});
    const Value::ValueArray& elements = static_cast<const Value&>(v).getArray();
    const ConstValueRange all(elements.begin(), elements.end());
    ConstValueRange copy;
    copy = all;
    EXPECT_EQ(2, copy.end - copy.beg);
    EXPECT_EQ(1u, copy.beg->getUint8());
    ValueRange mutable_range(v.getArray().begin(), v.getArray().end());
    *mutable_range.beg = Value(uint8_t(9), T::TYPE_UINT8);
    const ValueRange range_copy(mutable_range);
    EXPECT_EQ(9u, v.getArray()[0].getUint8());
    EXPECT_EQ(range_copy.end, mutable_range.end);

    EXPECT_EQ(T::TYPE_SINT32_ARRAY, T::arrayType(T::TYPE_SINT32));
    EXPECT_EQ(T::TYPE_STRING_ARRAY, T::arrayType(T::TYPE_STRING_ARRAY));
    EXPECT_TRUE(DateTime(int64_t(5), int16_t(60)) == DateTime(int64_t(5), int16_t(0)));
    EXPECT_FALSE(DateTime(int64_t(5), true) == DateTime(int64_t(5), false));
    EXPECT_EQ(DateTime(int64_t(3600000000), int16_t(60)),
              DateTime::parse("19700101020000.000000+060"));
    EXPECT_TRUE(!Value(T::TYPE_STRING));
    EXPECT_FALSE(!Value("", T::TYPE_STRING));
}
