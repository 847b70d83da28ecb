// Case-insensitive comparison, string edits, number parsing, composite
// strings and regular expressions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/bexl/type/CompositeString.h"
#include "com/vantor/pelk/bexl/type/NumberOps.h"
#include "com/vantor/pelk/bexl/type/RegExp.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"

namespace sys = com::vantor::pelk::bexl::sys;
namespace type = com::vantor::pelk::bexl::type;
using type::NumberOps;
using type::StringOps;

namespace {

int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

TEST(StringOps, CompareIgnoreCase)
{
    struct Case {
        const char* l;
        const char* r;
        int expected;  // sign, or the exact value when exact
        bool exact;
    } cases[] = {
        {"abc", "ABD", -1, false}, {"ab", "AB", 0, true},   {"ab", "abc", -1, true},
        {"abc", "ab", 1, true},    {"", "", 0, true},       {"B", "a", 1, false},
        {nullptr, "a", -1, true},  {nullptr, nullptr, 0, true}, {"a", nullptr, 1, true},
        // Past a long equal prefix, in the first word, the word the case
        // differs in, and at its end.
        {"root/vantor:Corv_StorageVolume%DeviceID=00A1", "root/vantor:corv_storagevolume%deviceid=00a1", 0, true},
        {"root/vantor:Corv_StorageVolume%DeviceID=00A1", "root/vantor:Corv_StorageVolume%DeviceID=00A2", -1, false},
        {"Root/vantor:X", "rOOT/VANTOR:x", 0, true},
        {"abcdefgH", "ABCDEFGh", 0, true},
        {"abcdefgHi", "abcdefgHj", -1, false},
        {"abcdefghijklmnop", "abcdefghijklmnoP", 0, true},
        {"abcdefghijklmnop", "abcdefghijklmno", 1, true},
        {"abcdefgh[", "ABCDEFGH{", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.l ? c.l : "(null)") + " / " + (c.r ? c.r : "(null)"));
        const int got = StringOps::compareIgnoreCase(c.l, c.r);
        EXPECT_EQ(c.expected, c.exact ? got : sign(got));
        if (c.l != nullptr && c.r != nullptr) {
            EXPECT_EQ(got, StringOps::compareIgnoreCase(std::string(c.l), std::string(c.r)));
        }
    }
    // The byte-string form counts embedded NULs.
    EXPECT_EQ(-1, StringOps::compareIgnoreCase(std::string("a"), std::string("a\0b", 3)) < 0
                      ? -1 : 0);
    std::map<std::string, int, type::StringLessIgnoreCase> names;
    names["Name"] = 1;
    EXPECT_EQ(1u, names.count("NAME"));
}

TEST(StringOps, Replace)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},     {"aaaa", "aa", "", ""},     {"abc", "", "x", "abc"},
        {"ab", "abc", "x", "ab"},     {"xax", "a", "aa", "xaax"}, {"a.b.c", ".", "::", "a::b::c"},
        {"abab", "ab", "ab", "abab"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(c.expected, StringOps::replace(s, c.search, c.replacement)) << c.text;
    }
    std::string chars = "a-b-c";
    EXPECT_EQ("a+b+c", StringOps::replace(chars, '-', '+'));
    char buffer[] = "a-b\0-c";
    StringOps::replace(buffer, '-', '+');
    EXPECT_STREQ("a+b", buffer);
    EXPECT_EQ('-', buffer[4]);
    EXPECT_EQ(nullptr, StringOps::replace(static_cast<char*>(nullptr), 'a', 'b'));
}

TEST(StringOps, CaseAndTrim)
{
    std::string s = "MiXed";
    EXPECT_EQ("mixed", StringOps::toLower(s));
    EXPECT_EQ("MIXED", StringOps::toUpper(s));
    std::string withNul("ab\0cd", 5);
    EXPECT_EQ("AB", StringOps::toUpper(withNul));

    EXPECT_EQ("x y", StringOps::trimWS(std::string("  x y \t")));
    EXPECT_EQ("x", StringOps::trimWS(std::string("x")));
    EXPECT_EQ("", StringOps::trimWS(std::string(" \t ")));
    char buffer[] = "  x y \t";
    char* trimmed = StringOps::trimWS(buffer);
    EXPECT_STREQ("x y", trimmed);
    EXPECT_EQ(buffer + 2, trimmed);
    EXPECT_EQ(nullptr, StringOps::trimWS(static_cast<char*>(nullptr)));

    EXPECT_STREQ("abc", StringOps::convBexlStrToCIString(std::string("abc\0d", 5)).data());
    EXPECT_EQ("xyz", StringOps::convCIStringToBexlStr(CI_String("xyz")));
}

enum Outcome { OK, INVALID, RANGE };

template <class T>
void checkParse(const char* text, Outcome outcome, T expected)
{
    SCOPED_TRACE(std::string("«") + text + "» as " + typeid(T).name());
    T result = static_cast<T>(42);
    try {
        NumberOps::parse(result, text);
        EXPECT_EQ(OK, outcome);
        EXPECT_EQ(expected, result);
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(INVALID, outcome);
        EXPECT_STREQ("Invalid string representation of numeric type.", e.what());
        EXPECT_EQ(static_cast<T>(42), result);
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(RANGE, outcome);
        EXPECT_STREQ("String representation exceeds capacity of numeric type.", e.what());
        EXPECT_EQ(static_cast<T>(42), result);
    }
}

TEST(NumberOps, Parse)
{
    checkParse<int>("0x10", OK, 16);
    checkParse<int>("010", OK, 8);
    checkParse<int>("", OK, 0);
    checkParse<double>("", OK, 0);
    checkParse<float>("", OK, 0);
    checkParse<unsigned char>("", OK, 0);
    checkParse<int>(" 12", OK, 12);
    checkParse<int>("-12", OK, -12);
    checkParse<int>("12 ", INVALID, 0);
    checkParse<int>("abc", INVALID, 0);
    checkParse<int>(" ", INVALID, 0);
    checkParse<int>("2147483647", OK, 2147483647);
    checkParse<int>("2147483648", RANGE, 0);
    checkParse<int>("-2147483649", RANGE, 0);
    checkParse<signed char>("127", OK, 127);
    checkParse<signed char>("128", RANGE, 0);
    checkParse<signed char>("-129", RANGE, 0);
    checkParse<unsigned char>("255", OK, 255);
    checkParse<unsigned char>("256", RANGE, 0);
    checkParse<short>("-32769", RANGE, 0);
    checkParse<unsigned short>("65536", RANGE, 0);
    checkParse<unsigned int>("-1", RANGE, 0);
    checkParse<unsigned int>("4294967295", OK, 4294967295u);
    checkParse<long>("9223372036854775808", RANGE, 0);
    checkParse<long>("-0x8000000000000000", OK, LONG_MIN);
    checkParse<unsigned long>("18446744073709551616", RANGE, 0);
    checkParse<unsigned long>("-1", OK, ULONG_MAX);
    checkParse<type::SInt64_t>("-9223372036854775809", RANGE, 0);
    checkParse<type::UInt64_t>("18446744073709551616", RANGE, 0);
    checkParse<type::UInt64_t>("18446744073709551615", OK, 18446744073709551615ull);
    checkParse<type::UInt64_t>("-1", OK, 18446744073709551615ull);
    checkParse<double>("1.5e3", OK, 1500.0);
    checkParse<double>("1e400", RANGE, 0);
    checkParse<double>("1e-400", OK, 0.0);
    checkParse<double>("1.5x", INVALID, 0);
    checkParse<float>(" 2.5", OK, 2.5f);
    checkParse<float>("2.5 ", INVALID, 0);
    checkParse<float>("x", INVALID, 0);
}

TEST(NumberOps, ErrorsCarryTheMarker)
{
    int result = 0;
    try {
        NumberOps::parse(result, "z");
        FAIL();
    } catch (const std::invalid_argument&) {
    }
    // The marker is gone with the scope; a trace taken later is empty.
    EXPECT_TRUE(sys::StackTrace().empty());
}

TEST(CompositeString, Components)
{
    struct Case {
        const char* text;
        bool skipNil;
        uint32_t count;
    } cases[] = {
        {"a++b", true, 2}, {"a++b", false, 3}, {"a+", true, 1}, {"a+", false, 1},
        {"+", true, 0},    {"+", false, 1},    {"", false, 0},  {"++a", true, 1},
    };
    for (const Case& c : cases) {
        type::CompositeString cs(c.text, c.skipNil);
        EXPECT_EQ(c.count, cs.components()) << c.text << " skip_nil " << c.skipNil;
    }
    type::CompositeString three("a++b", false);
    type::SInt8_t delimiter = 0;
    EXPECT_EQ("a", three.next(delimiter));
    EXPECT_EQ('+', delimiter);
    EXPECT_EQ("", three.next());
    EXPECT_EQ("b", three.next(delimiter));
    EXPECT_EQ(0, delimiter);
    EXPECT_EQ("", three.next());
    EXPECT_FALSE(static_cast<const void*>(three));

    type::CompositeString tail("a+b", false);
    EXPECT_EQ("b", tail.last());
    EXPECT_EQ("a+", tail.composite(false));

    type::CompositeString built;
    built.append("x");
    EXPECT_EQ("x", built.composite(true));
    built += "y";
    EXPECT_EQ("x+y", built.composite(true));
    built.append("");
    EXPECT_EQ("x+y+", built.composite(true));
    type::CompositeString skipping("", ",;", true);
    skipping.append("").append("p").append("").append("q");
    EXPECT_EQ("p,q", skipping.composite(false));
    type::CompositeString multi("p,q;r", ",;", false);
    EXPECT_EQ(3u, multi.components());
    type::CompositeString copy(multi, true);
    EXPECT_EQ("p,q;r", copy.composite(false));
}

TEST(RegExp, WholeStringMatches)
{
    type::RegExp re("ab*");
    EXPECT_TRUE(re.matches("abbb"));
    EXPECT_TRUE(re.matches("a"));
    EXPECT_FALSE(re.matches("xabb"));
    EXPECT_FALSE(re.matches("abc"));
    try {
        type::RegExp bad("a(");
        FAIL() << "bad pattern accepted";
    } catch (const sys::system_error& e) {
        EXPECT_EQ(51496, e.error());
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Invalid pattern \"a(\""))
            << e.what();
    }
}

}  // namespace
