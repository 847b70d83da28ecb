// The one reader of value texts: every CIM type in each protocol's form,
// the edges of each integer width, the forms each standard gives and the
// ones it does not, and the text a client is told of a refused value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CIMValueText.h"
#include "CWexaType.h"
#include "IWexaInstanceName.h"

namespace {

typedef CIMValueText T;

const char* const X = nullptr;  // refused as malformed
const char OUT_OF_RANGE[] = "(out of range)";
const char* const R = OUT_OF_RANGE;  // refused as out of range

struct Case {
    const char* type;
    T::Form form;
    const char* text;
    const char* value;  // the value's text (X, R: refused)
};

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

const char* formName(T::Form form)
{
    static const char* const NAMES[] = {"cimXml", "xmlSchema", "jsonString", "jsonNumber", "jsonLiteral"};
    return NAMES[form];
}

void check(const Case& c, const char* typeName)
{
    T::Verdict verdict = T::accepted;
    const WXNSmrPtr<IWexaValue> v =
        T::read(WXNString(c.type), WXNString(c.text, std::string(c.text).size()), c.form, &verdict);
    const std::string where = std::string(c.type) + " " + formName(c.form) + " \"" + c.text + "\"";
    if (c.value == X || c.value == R) {
        EXPECT_TRUE(v.IsNull()) << where << " read as " << (v.IsNull() ? "" : str(v->toString()));
        EXPECT_EQ(c.value == X ? T::malformed : T::outOfRange, verdict) << where;
        return;
    }
    ASSERT_FALSE(v.IsNull()) << where;
    EXPECT_EQ(T::accepted, verdict) << where;
    EXPECT_EQ(c.value, str(v->toString())) << where;
    EXPECT_TRUE(v->isAssigned()) << where;
    EXPECT_EQ(typeName, str(v->getType()->getName())) << where;
}

TEST(CIMValueText, IntegersOfEveryWidthToTheirEdges)
{
    const T::Form C = T::cimXml, S = T::xmlSchema, N = T::jsonNumber;
    const Case cases[] = {
        {"uint8", C, "0", "0"},
        {"uint8", C, "255", "255"},
        {"uint8", C, "256", R},
        {"UINT8", S, "255", "255"},
        {"uint8", S, "256", R},
        {"uint8", N, "255", "255"},
        {"uint8", N, "256", R},
        {"sint8", C, "-128", "-128"},
        {"sint8", C, "127", "127"},
        {"sint8", C, "-129", R},
        {"sint8", C, "128", R},
        {"sint8", S, " -128 ", "-128"},
        {"sint8", S, "+5", "5"},
        {"sint8", N, "-128", "-128"},
        {"sint8", N, "+5", X},
        {"uint16", C, "65535", "65535"},
        {"uint16", S, "65536", R},
        {"uint16", N, "65535", "65535"},
        {"sint16", C, "-32768", "-32768"},
        {"sint16", S, "32767", "32767"},
        {"sint16", S, "-32769", R},
        {"sint16", N, "32768", R},
        {"uint32", C, "4294967295", "4294967295"},
        {"uint32", S, "4294967296", R},
        {"uint32", N, "4294967295", "4294967295"},
        {"sint32", C, "-2147483648", "-2147483648"},
        {"sint32", S, "2147483647", "2147483647"},
        {"sint32", N, "-2147483649", R},
        {"uint64", C, "18446744073709551615", "18446744073709551615"},
        {"uint64", C, "18446744073709551616", R},
        {"uint64", S, "18446744073709551615", "18446744073709551615"},
        {"uint64", S, "99999999999999999999999", R},
        {"uint64", N, "18446744073709551615", "18446744073709551615"},
        {"uint64", N, "18446744073709551616", R},
        {"sint64", C, "-9223372036854775808", "-9223372036854775808"},
        {"sint64", C, "9223372036854775807", "9223372036854775807"},
        {"sint64", S, "-9223372036854775809", R},
        {"sint64", S, "9223372036854775808", R},
        {"sint64", N, "-9223372036854775808", "-9223372036854775808"},
        {"sint64", N, "9223372036854775808", R},
        // A negative number has no unsigned type; a sign of zero is no form.
        {"uint64", C, "-1", R},
        {"uint64", S, "-1073741824", R},
        {"uint64", S, "-1", R},
        {"uint64", N, "-1", R},
        {"uint8", S, "-1", R},
        // XML Schema's unsigned types take a plus sign, and a minus sign
        // before zero (+100000 is its own example); CIM-XML the plus sign of
        // DSP0004's forms only, JSON neither.
        {"uint32", C, "-0", X},
        {"uint32", S, "-0", "0"},
        {"uint8", S, "-000", "0"},
        {"uint32", S, "+7", "7"},
        {"uint64", S, "+100000", "100000"},
        {"uint8", S, " +255 ", "255"},
        {"uint8", S, "+256", R},
        {"uint8", S, "-01", R},
        {"uint16", S, "+", X},
        {"uint16", S, "++1", X},
        {"uint16", S, "+-0", X},
        {"uint64", S, "+18446744073709551616", R},
        {"uint32", C, "+7", "7"},
        {"uint16", C, "+2", "2"},
        {"uint8", C, "+0", "0"},
        {"uint8", C, " +255 ", "255"},
        {"uint8", C, "+256", R},
        {"uint16", C, "+65536", R},
        {"uint32", C, "+4294967296", R},
        {"uint64", C, "+18446744073709551615", "18446744073709551615"},
        {"uint64", C, "+18446744073709551616", R},
        {"uint16", C, "+0x2", "2"},
        {"uint16", C, "+0x10000", R},
        {"uint16", C, "+", X},
        {"uint16", C, "++1", X},
        {"uint16", C, "+-1", X},
        {"uint16", C, "+-0", X},
        {"uint16", C, "-+1", X},
        {"uint16", C, "+ 1", X},
        {"uint16", C, "+0x", X},
        {"uint32", N, "+7", X},
        {"uint32", N, "-0", X},
        // Signed types as before, a plus sign in every XML form.
        {"sint8", C, "+127", "127"},
        {"sint8", C, "+128", R},
        {"sint8", C, "+0", "0"},
        {"sint16", C, "++1", X},
        {"sint16", C, "+-1", X},
        {"sint16", C, "+", X},
        {"sint32", C, "+2147483648", R},
        {"sint64", C, "+9223372036854775807", "9223372036854775807"},
        {"sint64", C, "+9223372036854775808", R},
        {"sint64", C, "+0x7FFFFFFFFFFFFFFF", "9223372036854775807"},
        // Only the digits of one number.
        {"uint64", S, "--5", X},
        {"uint64", S, "0-5", X},
        {"uint64", C, "--5", X},
        {"uint64", C, "0-5", X},
        {"sint64", S, "--5", X},
        {"sint64", S, "+-5", X},
        {"sint32", S, "1 2", X},
        {"sint64", S, "1 2", X},
        {"uint8", S, "12abc", X},
        {"uint8", S, "abc", X},
        {"uint8", S, "", X},
        {"uint8", S, "  ", X},
        {"uint8", S, "-", X},
        {"uint8", S, "1.0", X},
        {"uint8", S, "1e2", X},
        {"uint8", S, "0x10", X},
        {"uint8", N, "1.0", X},
        // Leading zeros are digits in XML; JSON writes none.
        {"uint64", S, "007", "7"},
        {"sint64", S, "-01", "-1"},
        {"sint64", S, "-0", "0"},
        {"uint64", C, "007", "7"},
        {"uint64", N, "007", X},
        {"uint64", N, "0", "0"},
        {"sint64", N, "-0", "0"},
        // White space around a number in XML, none in JSON.
        {"sint32", S, "\t7\r\n", "7"},
        {"sint32", C, " 7 ", "7"},
        {"sint32", N, " 7", X},
        {"sint32", S, "\v7", X},
        // DSP0201's hexadecimal form, in CIM-XML only.
        {"uint16", C, "0xFFFF", "65535"},
        {"uint16", C, "0x10000", R},
        {"sint16", C, "-0x8000", "-32768"},
        {"uint16", C, "0x", X},
        {"uint16", C, "0xG", X},
        {"uint16", S, "0xFF", X},
        // A number is no JSON string or literal.
        {"uint64", T::jsonString, "5", X},
        {"uint64", T::jsonLiteral, "true", X},
    };
    for (const Case& c : cases) {
        const T::Type t = T::typeOf(WXNString(c.type));
        std::string lower(c.type);
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        ASSERT_NE(T::unknown, t) << c.type;
        check(c, lower.c_str());
    }
}

TEST(CIMValueText, RealsBooleansAndTexts)
{
    const T::Form C = T::cimXml, S = T::xmlSchema, JS = T::jsonString, N = T::jsonNumber, L = T::jsonLiteral;
    const struct {
        Case c;
        const char* typeName;
    } cases[] = {
        {{"real64", S, "1.5", "1.500000000000000E+00"}, "real64"},
        {{"real64", S, " -2.5E3 ", "-2.500000000000000E+03"}, "real64"},
        {{"real64", S, ".5", "5.000000000000000E-01"}, "real64"},
        {{"real64", S, "5.", "5.000000000000000E+00"}, "real64"},
        {{"real64", C, "+1e2", "1.000000000000000E+02"}, "real64"},
        {{"real64", N, "-0.25e-1", "-2.500000000000000E-02"}, "real64"},
        {{"real64", N, ".5", X}, ""},
        {{"real64", N, "5.", X}, ""},
        {{"real64", N, "+1", X}, ""},
        {{"real64", N, "01", X}, ""},
        {{"real64", S, "1e999", R}, ""},
        {{"real64", N, "-1e999", R}, ""},
        {{"real64", S, "1e-999", "0.000000000000000E+00"}, "real64"},
        {{"real32", S, "3.4e38", "3.400000E+38"}, "real32"},
        {{"real32", S, "1e39", R}, ""},
        {{"real32", C, "-1e39", R}, ""},
        {{"real64", S, "0x1p3", X}, ""},
        {{"real64", S, "1e", X}, ""},
        {{"real64", S, "e5", X}, ""},
        {{"real64", S, ".", X}, ""},
        {{"real64", S, "", X}, ""},
        {{"real64", S, "infinity", X}, ""},
        {{"real64", S, "inf", X}, ""},
        {{"real64", S, "1,5", X}, ""},
        {{"real64", N, "NaN", X}, ""},
        {{"real64", L, "true", X}, ""},
        {{"boolean", C, "TRUE", "true"}, "boolean"},
        {{"boolean", C, " false ", "false"}, "boolean"},
        {{"boolean", C, "True", "true"}, "boolean"},
        {{"boolean", C, "1", X}, ""},
        {{"boolean", C, "yes", X}, ""},
        {{"boolean", C, "", X}, ""},
        {{"boolean", S, "true", "true"}, "boolean"},
        {{"boolean", S, "false", "false"}, "boolean"},
        {{"boolean", S, "1", "true"}, "boolean"},
        {{"boolean", S, "0", "false"}, "boolean"},
        {{"boolean", S, " 1\n", "true"}, "boolean"},
        // The words in any letter case, as clients wrote them before.
        {{"boolean", S, "TRUE", "true"}, "boolean"},
        {{"boolean", S, "False", "false"}, "boolean"},
        {{"boolean", S, "tRuE", "true"}, "boolean"},
        {{"boolean", S, "T", X}, ""},
        {{"boolean", S, "truee", X}, ""},
        {{"boolean", S, "+1", X}, ""},
        {{"boolean", S, "abc", X}, ""},
        {{"boolean", S, "yes", X}, ""},
        {{"boolean", S, "", X}, ""},
        {{"boolean", S, "01", X}, ""},
        {{"boolean", L, "true", "true"}, "boolean"},
        {{"boolean", L, "false", "false"}, "boolean"},
        {{"boolean", JS, "true", X}, ""},
        {{"boolean", N, "1", X}, ""},
        {{"char16", C, "q", "q"}, "string"},
        {{"char16", S, " ", " "}, "string"},
        {{"char16", JS, "\xC3\xA9", "\xC3\xA9"}, "string"},
        {{"char16", S, "\xE2\x82\xAC", "\xE2\x82\xAC"}, "string"},
        {{"char16", S, "\xF0\x9F\x98\x80", X}, ""},
        {{"char16", S, "\xED\xA0\x80", X}, ""},
        {{"char16", S, "\xC0\xAF", X}, ""},
        {{"char16", S, "\xC3", X}, ""},
        {{"char16", S, "ab", X}, ""},
        {{"char16", C, "", X}, ""},
        {{"char16", N, "5", X}, ""},
        {{"string", S, " a&b <c> \"d\"\t", " a&b <c> \"d\"\t"}, "string"},
        {{"String", C, "", ""}, "string"},
        {{"string", JS, "5", "5"}, "string"},
        {{"string", N, "5", X}, ""},
        {{"string", L, "true", X}, ""},
        {{"object", S, "x", X}, ""},
        {{"", S, "x", X}, ""},
    };
    for (const auto& c : cases)
        check(c.c, c.typeName);

    const WXNSmrPtr<IWexaValue> nan = T::read(WXNString("real64"), WXNString("NaN"), S);
    ASSERT_FALSE(nan.IsNull());
    EXPECT_TRUE(std::isnan(nan->getAsDouble()));
    for (const auto& special : {std::make_pair(S, "INF"), std::make_pair(C, "-INF"), std::make_pair(S, "+INF"),
                                std::make_pair(JS, "inf"), std::make_pair(JS, "-Inf"), std::make_pair(JS, "nan")}) {
        const WXNSmrPtr<IWexaValue> v = T::read(WXNString("real32"), WXNString(special.second), special.first);
        ASSERT_FALSE(v.IsNull()) << special.second;
        EXPECT_FALSE(std::isfinite(v->getAsFloat())) << special.second;
    }
    const WXNSmrPtr<IWexaValue> sint8 = T::read(WXNString("sint8"), WXNString("-5"), S);
    EXPECT_EQ(-5, sint8->getAsSInt8());
}

TEST(CIMValueText, DatetimesInTheirForms)
{
    const T::Form C = T::cimXml, S = T::xmlSchema, JS = T::jsonString, N = T::jsonNumber;
    const Case cases[] = {
        {"datetime", C, "20240229235959.999999+060", "20240229235959.999999+060"},
        {"datetime", C, " 20240101000000.000000-000 ", "20240101000000.000000-000"},
        {"datetime", S, "20240101000000.000000+000", "20240101000000.000000+000"},
        {"datetime", C, "00000001020304.000000:000", "00000001020304.000000:000"},
        {"datetime", JS, "99999999235959.999999:000", "99999999235959.999999:000"},
        {"datetime", C, "99991231235959.999999-999", "99991231235959.999999-999"},
        // Fields not known are asterisks: whole fields, the digits of the
        // microseconds one by one, in one run that ends with them.
        {"datetime", C, "2024**********.******+000", "2024**********.******+000"},
        {"datetime", C, "20240131******.******-300", "20240131******.******-300"},
        {"datetime", C, "202401311200**.******+000", "202401311200**.******+000"},
        {"datetime", C, "20240101000000.123***+000", "20240101000000.123***+000"},
        {"datetime", C, "20240101000000.******+000", "20240101000000.******+000"},
        {"datetime", C, "**************.******+000", "**************.******+000"},
        {"datetime", C, "00000001132312.125***:000", "00000001132312.125***:000"},
        {"datetime", C, "00000001******.******:000", "00000001******.******:000"},
        {"datetime", C, "********130000.000000:000", X},
        {"datetime", C, "2026****030405.000000+000", X},
        {"datetime", C, "20260102030405.000000+***", X},
        {"datetime", C, "20260102030405.000000+0**", X},
        {"datetime", C, "2024********.******+000", X},
        {"datetime", C, "20**0101000000.000000+000", X},
        {"datetime", C, "202401311200*0.******+000", X},
        {"datetime", C, "2024013112000*.******+000", X},
        {"datetime", C, "20240101000000.1*3***+000", X},
        {"datetime", C, "20240101000000.*23456+000", X},
        {"datetime", C, "20241301******.******+000", X},
        {"datetime", C, "00000001132312.000000:***", X},
        // The calendar and the clock.
        {"datetime", C, "20230229000000.000000+000", X},
        {"datetime", C, "21000229000000.000000+000", X},
        {"datetime", C, "20000229000000.000000+000", "20000229000000.000000+000"},
        {"datetime", C, "20241301000000.000000+000", X},
        {"datetime", C, "20240001000000.000000+000", X},
        // Years count from 0001; an interval of no days is one.
        {"datetime", C, "00000101000000.000000+000", X},
        {"datetime", C, "00000229000000.000000-000", X},
        {"datetime", C, "0000**********.******+000", X},
        {"datetime", C, "00010101000000.000000+000", "00010101000000.000000+000"},
        {"datetime", C, "****0101000000.000000+000", X},
        {"datetime", C, "00000000000000.000000:000", "00000000000000.000000:000"},
        {"datetime", C, "20240100000000.000000+000", X},
        {"datetime", C, "20240101240000.000000+000", X},
        {"datetime", C, "20240101006000.000000+000", X},
        {"datetime", C, "20240101000060.000000+000", X},
        {"datetime", C, "00000001240000.000000:000", X},
        {"datetime", C, "20240101000000.000000+00", X},
        {"datetime", C, "20240101000000,000000+000", X},
        {"datetime", C, "20240101000000.000000:001", X},
        {"datetime", C, "2024010100000a.000000+000", X},
        {"datetime", C, "", X},
        {"datetime", C, "now", X},
        // XML Schema's forms, in the CIM form; Z and no zone give -000.
        {"datetime", S, "2024-01-31T12:00:00Z", "20240131120000.000000-000"},
        {"datetime", S, "2024-01-31T12:00:00.5+01:00", "20240131120000.500000+060"},
        {"datetime", S, "2024-01-31T12:00:00.1234567-05:30", "20240131120000.123456-330"},
        {"datetime", S, "2024-01-31T12:00:00+00:00", "20240131120000.000000+000"},
        {"datetime", S, "2024-01-31T12:00:00-14:00", "20240131120000.000000-840"},
        {"datetime", S, "2024-12-31T24:00:00Z", "20250101000000.000000-000"},
        {"datetime", S, "2024-02-28T24:00:00", "20240229000000.000000-000"},
        {"datetime", JS, "2024-01-31T12:00:00", "20240131120000.000000-000"},
        {"datetime", S, "P1DT2H3M4S", "00000001020304.000000:000"},
        {"datetime", JS, "PT30M", "00000000003000.000000:000"},
        {"datetime", S, "PT36H", "00000001120000.000000:000"},
        {"datetime", S, "P1Y2M3DT4H5M6.25S", "00000428040506.250000:000"},
        {"datetime", S, "PT0S", "00000000000000.000000:000"},
        {"datetime", S, "P99999999D", "99999999000000.000000:000"},
        {"datetime", S, "P100000000D", R},
        {"datetime", S, "PT99999999999999999999999S", R},
        {"datetime", S, "-P1D", X},
        {"datetime", S, "2023-02-29T00:00:00Z", X},
        {"datetime", S, "2024-01-31T24:00:01Z", X},
        {"datetime", S, "2024-01-31T12:60:00Z", X},
        {"datetime", S, "2024-01-31T12:00:00+14:01", X},
        {"datetime", S, "2024-01-31T12:00:00.Z", X},
        {"datetime", S, "9999-12-31T24:00:00Z", R},
        {"datetime", S, "2024-01-31T12:00", X},
        {"datetime", S, "2024-01-31", X},
        {"datetime", S, "12024-01-31T12:00:00Z", X},
        {"datetime", S, "-2024-01-31T12:00:00Z", X},
        {"datetime", S, "0000-01-01T00:00:00Z", X},
        {"datetime", S, "0001-01-01T00:00:00Z", "00010101000000.000000-000"},
        {"datetime", S, "2024-01-31T12:00:00+0100", X},
        {"datetime", S, "P", X},
        {"datetime", S, "P1DT", X},
        {"datetime", S, "PT1D", X},
        {"datetime", S, "P1S", X},
        {"datetime", S, "P1H2D", X},
        {"datetime", S, "P1.5D", X},
        {"datetime", S, "PT1.5H", X},
        {"datetime", S, "PT.5S", X},
        {"datetime", C, "2024-01-31T12:00:00Z", X},
        {"datetime", C, "P1D", X},
        {"datetime", JS, " 2024-01-31T12:00:00Z", X},
        {"datetime", N, "20240101000000", X},
    };
    for (const Case& c : cases)
        check(c, "datetime");
}

// DSP0230's cimDateTime: each element takes its own XML Schema type, the
// CIM form of its kind where it is one, and gives the CIM form.
TEST(CIMValueText, EachElementOfAWrappedDatetimeTakesItsOwnForm)
{
    const struct {
        const char* element;
        const char* text;
        const char* value;  // X: refused
        const char* refusal;
    } cases[] = {
        {"Datetime", "2026-01-02T03:04:05Z", "20260102030405.000000-000", nullptr},
        {"Datetime", " 20260102030405.000000+000 ", "20260102030405.000000+000", nullptr},
        {"Datetime", "P1D", X, "Parameter 'When' cannot take \"P1D\" in Datetime: it takes a date and time such as "
                               "2024-01-31T12:00:00Z or 20240131120000.000000+000 (datetime)."},
        {"Datetime", "00000001020304.000000:000", X, nullptr},
        {"Interval", "P1DT2H", "00000001020000.000000:000", nullptr},
        {"Interval", "00000001020304.******:000", "00000001020304.******:000", nullptr},
        {"Interval", "2026-01-02T03:04:05Z", X, nullptr},
        {"Interval", "-PT5M", X, "Parameter 'When' cannot take \"-PT5M\" in Interval: an interval is never negative; "
                                 "it takes an interval such as P1DT2H3M4S or 00000001020304.000000:000 (datetime)."},
        {"Date", "2026-01-02", "20260102******.******-000", nullptr},
        {"Date", "2026-01-02+01:00", "20260102******.******+060", nullptr},
        {"Date", "2026-02-30", X, "Parameter 'When' cannot take \"2026-02-30\" in Date: there is no day 30 in month "
                                  "02 of 2026; it takes a date such as 2024-01-31 or 2024-01-31+01:00 (datetime)."},
        {"Date", "2026-01-02T03:04:05Z", X, nullptr},
        {"Time", "03:04:05Z", X, "Parameter 'When' cannot take \"03:04:05Z\" in Time: a time of day alone names no "
                                 "date, and a CIM date and time needs one; it takes a date and time (Datetime) in "
                                 "its place (datetime)."},
        {"CIM_DateTime", "2026****030405.000000+000", X,
         "Parameter 'When' cannot take \"2026****030405.000000+000\" in CIM_DateTime: asterisks stand only for "
         "whole fields (or the last digits of the microseconds), in one run that ends with the microseconds; it "
         "takes a date and time such as 20240131120000.000000+000, or an interval such as "
         "00000001020304.000000:000 (datetime)."},
        {"CIM_DateTime", "20260102******.******+000", "20260102******.******+000", nullptr},
        {"CIM_DateTime", "2026-01-02T03:04:05Z", X, nullptr},
    };
    for (const auto& c : cases) {
        const T::DatetimeElement element = T::datetimeElementOf(c.element, std::string(c.element).size());
        ASSERT_NE(T::noElement, element) << c.element;
        T::Verdict verdict = T::accepted;
        const WXNSmrPtr<IWexaValue> v = T::readDatetime(element, c.text, std::string(c.text).size(), &verdict);
        const std::string where = std::string(c.element) + " \"" + c.text + "\"";
        if (c.value == X) {
            EXPECT_TRUE(v.IsNull()) << where;
            EXPECT_EQ(T::malformed, verdict) << where;
        } else {
            ASSERT_FALSE(v.IsNull()) << where;
            EXPECT_EQ(c.value, str(v->toString())) << where;
            EXPECT_EQ("datetime", str(v->getType()->getName())) << where;
        }
        if (c.refusal != nullptr) {
            EXPECT_EQ(c.refusal, str(T::datetimeRefusal("Parameter", WXNString("When"), element, c.text,
                                                        std::string(c.text).size())))
                << where;
        }
    }
    EXPECT_EQ(T::noElement, T::datetimeElementOf("datetime", 8));
    EXPECT_EQ(T::noElement, T::datetimeElementOf("", 0));
}

// The same instant at another offset, or in Z's -000, is no change; known
// to other fields, or a moment apart, it is one.
TEST(CIMValueText, DatetimesAreTheSameWhenTheyNameTheSameInstant)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"20260102030405.000000+000", "20260102030405.000000-000", true},
        {"20260102030405.000000+000", "20260102040405.000000+060", true},
        {"20260102003000.000000-000", "20260101233000.000000-060", true},
        {"20260101000000.000000+000", "20251231234500.000000-015", true},
        {"20260102030405.000001+000", "20260102030405.000000+000", false},
        {"20260102030405.000000+000", "20260102030405.000000+001", false},
        {"20260102030405.12****+000", "20260102040405.12****+060", true},
        {"20260102030405.12****+000", "20260102030405.120000+000", false},
        {"20260102******.******+000", "20260102******.******-000", true},
        {"20260102******.******+000", "20260102******.******+060", false},
        {"00000001020304.000000:000", "00000001020304.000000:000", true},
        {"00000001020304.000000:000", "00000000260304.000000:000", false},
        {"00000001020304.000000:000", "20260102030405.000000+000", false},
        {"now", "now", true},
        {"now", "then", false},
        {"2026****030405.000000+000", "2026****030405.000000-000", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.same, T::sameDatetime(WXNString(c.a), WXNString(c.b))) << c.a << " " << c.b;
        EXPECT_EQ(c.same, T::sameDatetime(WXNString(c.b), WXNString(c.a))) << c.b << " " << c.a;
    }
    EXPECT_EQ("", str(T::datetimeFault(WXNString("20260102030405.000000+000"))));
    EXPECT_EQ("the offset from UTC has no asterisks", str(T::datetimeFault(WXNString("20260102030405.000000+***"))));
    EXPECT_EQ("there is no year 0000", str(T::datetimeFault(WXNString("00000101000000.000000+000"))));
    EXPECT_EQ("there is no month 00", str(T::datetimeFault(WXNString("20260002030405.000000+000"))));
    EXPECT_EQ("it is neither a CIM date and time (yyyymmddhhmmss.mmmmmmsutc) nor an interval "
              "(ddddddddhhmmss.mmmmmm:000)",
              str(T::datetimeFault(WXNString("2026-01-02"))));
}

TEST(CIMValueText, AReferenceIsReadFromTheTextOfAnInstancePath)
{
    const WXNSmrPtr<IWexaValue> path =
        T::readReference(WXNString("<INSTANCEPATH><NAMESPACEPATH><HOST>server</HOST><LOCALNAMESPACEPATH>"
                                   "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
                                   "<INSTANCENAME CLASSNAME=\"CIM_Foo\"><KEYBINDING NAME=\"Name\">"
                                   "<KEYVALUE>a</KEYVALUE></KEYBINDING><KEYBINDING NAME=\"Id\">"
                                   "<KEYVALUE VALUETYPE=\"numeric\">7</KEYVALUE></KEYBINDING></INSTANCENAME>"
                                   "</INSTANCEPATH>"));
    ASSERT_FALSE(path.IsNull());
    const WXNSmrPtr<IWexaInstanceName> name = path->getReference();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Foo", str(name->getClassname()));
    EXPECT_EQ(2u, name->getNumberOfKeyProperties());
    EXPECT_TRUE(T::readReference(WXNString("<INSTANCENAME")).IsNull());
}

TEST(CIMValueText, ARefusalNamesWhatWasGivenAndWhatTheTypeTakes)
{
    const CWexaType reference("CIM_StoragePool", false, true, false, false, false);
    const CWexaType embedded("CIM_Foo", false, false, false, false, true);
    const struct {
        const char* what;
        const IWexaType* type;
        T::Form form;
        const char* text;
        const char* expected;
    } cases[] = {
        {"Property", CWexaType::uint64.Get(), T::xmlSchema, "abc",
         "Property 'X' cannot take \"abc\": it takes a whole number from 0 to 18446744073709551615 (uint64)."},
        {"Parameter", CWexaType::sint8.Get(), T::cimXml, "-129",
         "Parameter 'X' cannot take \"-129\": it takes a whole number from -128 to 127 (sint8)."},
        {"Property", CWexaType::uint8.Get(), T::jsonNumber, "256",
         "Property 'X' cannot take \"256\": it takes a whole number from 0 to 255 (uint8)."},
        {"Property", CWexaType::uint16.Get(), T::xmlSchema, "x",
         "Property 'X' cannot take \"x\": it takes a whole number from 0 to 65535 (uint16)."},
        {"Property", CWexaType::sint16.Get(), T::xmlSchema, "x",
         "Property 'X' cannot take \"x\": it takes a whole number from -32768 to 32767 (sint16)."},
        {"Property", CWexaType::uint32.Get(), T::xmlSchema, "x",
         "Property 'X' cannot take \"x\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"Property", CWexaType::sint32.Get(), T::xmlSchema, "x",
         "Property 'X' cannot take \"x\": it takes a whole number from -2147483648 to 2147483647 (sint32)."},
        {"Property", CWexaType::sint64.Get(), T::xmlSchema, "x",
         "Property 'X' cannot take \"x\": it takes a whole number from -9223372036854775808 to "
         "9223372036854775807 (sint64)."},
        {"Property", CWexaType::real32.Get(), T::xmlSchema, "x",
         "Property 'X' cannot take \"x\": it takes a decimal number such as 1.5 or 2.5E3 (real32)."},
        {"Property", CWexaType::real64.Get(), T::jsonNumber, "1e999",
         "Property 'X' cannot take \"1e999\": it takes a decimal number such as 1.5 or 2.5E3 (real64)."},
        {"Property", CWexaType::boolean.Get(), T::xmlSchema, "yes",
         "Property 'X' cannot take \"yes\": it takes true, false, 1 or 0 (boolean)."},
        {"Property", CWexaType::boolean.Get(), T::cimXml, "1",
         "Property 'X' cannot take \"1\": it takes TRUE or FALSE (boolean)."},
        {"Property", CWexaType::boolean.Get(), T::jsonString, "true",
         "Property 'X' cannot take \"true\": it takes true or false (boolean)."},
        {"Property", CWexaType::char16.Get(), T::xmlSchema, "ab",
         "Property 'X' cannot take \"ab\": it takes a single character (char16)."},
        {"Property", CWexaType::string.Get(), T::jsonNumber, "5",
         "Property 'X' cannot take \"5\": it takes a text (string)."},
        {"Property", CWexaType::datetime.Get(), T::cimXml, "now",
         "Property 'X' cannot take \"now\": it takes a date and time such as 20240131120000.000000+000, or an "
         "interval such as 00000001020304.000000:000 (datetime)."},
        {"Property", CWexaType::datetime.Get(), T::xmlSchema, "now",
         "Property 'X' cannot take \"now\": it takes a date and time such as 2024-01-31T12:00:00Z or "
         "20240131120000.000000+000, or an interval such as P1DT2H3M4S or 00000001020304.000000:000 "
         "(datetime)."},
        {"Property", CWexaType::datetime.Get(), T::cimXml, "2026****030405.000000+000",
         "Property 'X' cannot take \"2026****030405.000000+000\": asterisks stand only for whole fields (or the "
         "last digits of the microseconds), in one run that ends with the microseconds; it takes a date and time "
         "such as 20240131120000.000000+000, or an interval such as 00000001020304.000000:000 (datetime)."},
        {"Property", CWexaType::datetime.Get(), T::jsonString, "20260102030405.000000+***",
         "Property 'X' cannot take \"20260102030405.000000+***\": the offset from UTC has no asterisks; it takes a "
         "date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, or an interval such as "
         "P1DT2H3M4S or 00000001020304.000000:000 (datetime)."},
        {"Property", CWexaType::datetime.Get(), T::cimXml, "00000101000000.000000+000",
         "Property 'X' cannot take \"00000101000000.000000+000\": there is no year 0000; it takes a date and time "
         "such as 20240131120000.000000+000, or an interval such as 00000001020304.000000:000 (datetime)."},
        {"Property", CWexaType::datetime.Get(), T::xmlSchema, "0000-01-01T00:00:00Z",
         "Property 'X' cannot take \"0000-01-01T00:00:00Z\": XML Schema has no year 0000; it takes a date and time "
         "such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, or an interval such as P1DT2H3M4S or "
         "00000001020304.000000:000 (datetime)."},
        {"Property", CWexaType::datetime.Get(), T::xmlSchema, "2023-02-29T00:00:00Z",
         "Property 'X' cannot take \"2023-02-29T00:00:00Z\": there is no day 29 in month 02 of 2023; it takes a "
         "date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, or an interval such as "
         "P1DT2H3M4S or 00000001020304.000000:000 (datetime)."},
        {"Parameter", &reference, T::cimXml, "x",
         "Parameter 'X' cannot take \"x\": it takes a reference to an instance of CIM_StoragePool (reference)."},
        {"Parameter", &embedded, T::cimXml, "x", "Parameter 'X' cannot take \"x\": it takes a value of the type CIM_Foo."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, str(T::refusal(c.what, WXNString("X"), *c.type, WXNString(c.text), c.form)))
            << c.text;

    // A long text is cut before a character, never inside one.
    const std::string longText = std::string(63, 'a') + "\xC3\xA9" + std::string(10, 'b');
    EXPECT_EQ("Property 'Serial' cannot take \"" + std::string(63, 'a') +
                  "...\": it takes a whole number from 0 to 18446744073709551615 (uint64).",
              str(T::refusal("Property", WXNString("Serial"), *CWexaType::uint64, longText.data(), longText.size(),
                             T::xmlSchema)));
}

// An element of an array is told by its place, counted from 0, and the
// array's type says what each element takes, in every form.
TEST(CIMValueText, ARefusedElementIsNamedByItsPlaceInTheArray)
{
    const CWexaType levels("uint16", true, false, true, false, false);
    const CWexaType times("datetime", true, false, true, false, false);
    const struct {
        const IWexaType* type;
        T::Form form;
        const char* text;
        std::size_t index;
        const char* expected;
    } cases[] = {
        {&levels, T::cimXml, "", 0,
         "Parameter 'X' cannot take \"\" at index 0: it takes an array, each element a whole number from 0 to 65535 "
         "(uint16)."},
        {&levels, T::jsonString, "x", 12,
         "Parameter 'X' cannot take \"x\" at index 12: it takes an array, each element a whole number from 0 to "
         "65535 (uint16)."},
        {&times, T::xmlSchema, "2023-02-29T00:00:00Z", 1,
         "Parameter 'X' cannot take \"2023-02-29T00:00:00Z\" at index 1: there is no day 29 in month 02 of 2023; it "
         "takes an array, each element a date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, "
         "or an interval such as P1DT2H3M4S or 00000001020304.000000:000 (datetime)."},
        {CWexaType::uint16.Get(), T::cimXml, "", T::whole,
         "Parameter 'X' cannot take \"\": it takes a whole number from 0 to 65535 (uint16)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, str(T::refusal("Parameter", WXNString("X"), *c.type, WXNString(c.text), c.form, c.index)))
            << c.text;
    EXPECT_EQ("", str(T::at(T::whole)));
    EXPECT_EQ(" at index 3", str(T::at(3)));
    // A NUL, which a JSON string may hold, is shown, and ends nothing.
    EXPECT_EQ("Parameter 'X' cannot take \"1\\02\" at index 3: it takes an array, each element a whole number from 0 "
              "to 65535 (uint16).",
              str(T::refusal("Parameter", WXNString("X"), levels, "1\0" "2", 3, T::jsonString, 3)));

    // A datetime element of DSP0230 in an array's element: its place after
    // the element's name.
    EXPECT_EQ("Parameter 'When' cannot take \"P1D\" in Datetime at index 2: it takes an array, each element a date "
              "and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000 (datetime).",
              str(T::datetimeRefusal("Parameter", WXNString("When"), T::datetimeElement, "P1D", 3, 2)));
    EXPECT_EQ("Parameter 'When' cannot take \"now\" at index 0: it takes an array, each element a date and time "
              "such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, or an interval such as P1DT2H3M4S or "
              "00000001020304.000000:000 (datetime).",
              str(T::datetimeRefusal("Parameter", WXNString("When"), T::noElement, "now", 3, 0)));
}

}  // namespace
