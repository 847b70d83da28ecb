// CI_Lex: accepted texts, refused texts with the chained error, 64-bit
// overflow, real numbers and hexadecimal bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Lex.h"

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

CI_String text(std::string const& s)
{
    return CI_String(s.data(), s.size());
}

unsigned const L = CI_Lex::acceptLeadingSpaces;
unsigned const T = CI_Lex::acceptTrailingSpaces;

// Expects the failure of one call: CI_ExError CI_EENCODING naming the type,
// chained with CI_EINVALID quoting the text, and nothing further.
void expectRefused(std::function<void()> const& call, char const* type, std::string const& input,
                   std::string const& what)
{
    try {
        call();
        ADD_FAILURE() << what << ": accepted";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(e.getCode(), CI_EENCODING) << what;
        EXPECT_EQ(str(e.getArg(1)), type) << what;
        CI_Exception_ const* next = e.getNext();
        ASSERT_NE(next, nullptr) << what;
        EXPECT_EQ(next->getCode(), CI_EINVALID) << what;
        EXPECT_EQ(str(next->getArg(1)), input) << what;
        EXPECT_EQ(next->getNext(), nullptr) << what;
    }
}

struct SignedCase {
    char const* op;
    std::string input;
    unsigned flags;
    int base;
    int64_t expected;
};

int64_t callSigned(std::string const& op, CI_String const& s, unsigned flags, int base)
{
    if (op == "int8")
        return CI_Lex::int8(s, flags, base);
    if (op == "int16")
        return CI_Lex::int16(s, flags, base);
    if (op == "int32")
        return CI_Lex::int32(s, flags, base);
    return CI_Lex::int64(s, flags, base);
}

uint64_t callUnsigned(std::string const& op, CI_String const& s, unsigned flags, int base)
{
    if (op == "uint8")
        return CI_Lex::uint8(s, flags, base);
    if (op == "uint16")
        return CI_Lex::uint16(s, flags, base);
    if (op == "uint32")
        return CI_Lex::uint32(s, flags, base);
    return CI_Lex::uint64(s, flags, base);
}

TEST(LexIntegers, SignedAccepted)
{
    SignedCase const cases[] = {
        {"int8", "127", 0, 10, 127},
        {"int8", "-128", 0, 10, -128},
        {"int8", " 5", L, 10, 5},
        {"int8", "5 ", T, 10, 5},
        {"int8", " \t5\n ", L | T, 10, 5},
        {"int16", "32767", 0, 10, 32767},
        {"int16", "-32768", 0, 10, -32768},
        {"int16", "0x7f", 0, 0, 127},
        {"int16", "017", 0, 0, 15},
        {"int32", "2147483647", 0, 10, 2147483647},
        {"int32", "-2147483648", 0, 10, INT32_MIN},
        {"int32", "zz", 0, 36, 36 * 35 + 35},
        {"int32", "-101", 0, 2, -5},
        {"int64", "9223372036854775807", 0, 10, INT64_MAX},
        {"int64", "-9223372036854775808", 0, 10, INT64_MIN},
        // Only the character right after the number is looked at.
        {"int64", "12 x", T, 0, 12},
        // Only a blank is refused in front without the leading flag.
        {"int64", "\t7", 0, 0, 7},
        {"int64", "  -3", L, 99, -3},
    };
    for (auto const& c : cases) {
        std::string what = std::string(c.op) + "('" + c.input + "', " + std::to_string(c.flags) +
                           ", " + std::to_string(c.base) + ")";
        try {
            EXPECT_EQ(callSigned(c.op, text(c.input), c.flags, c.base), c.expected) << what;
        } catch (CI_Exception const& e) {
            ADD_FAILURE() << what << ": " << str(e.asString());
        }
    }
}

TEST(LexIntegers, SignedRefused)
{
    SignedCase const cases[] = {
        {"int8", "128", 0, 10, 0},
        {"int8", "-129", 0, 10, 0},
        {"int8", " 5", 0, 10, 0},
        {"int8", "5 ", 0, 10, 0},
        {"int8", "5 ", L, 10, 0},
        {"int8", "", L | T, 10, 0},
        {"int8", "   ", L | T, 10, 0},
        {"int8", "x", 0, 10, 0},
        {"int16", "32768", 0, 10, 0},
        {"int16", "-32769", 0, 10, 0},
        {"int16", "0x", 0, 0, 0},
        {"int32", "2147483648", 0, 10, 0},
        {"int32", "99999999999999999999999", 0, 10, 0},
        {"int32", "5 x", T, 10, 0},
        {"int32", "\t5", 0, 10, 0},
        {"int32", std::string("5\0", 2), T, 10, 0},
        {"int32", "12", 0, 2, 0},
        {"int64", "", 0, 10, 0},
        {"int64", " 5", 0, 10, 0},
        {"int64", "   ", L, 10, 0},
        {"int64", "ff", 0, 16, 0},
        {"int64", "12x", T, 10, 0},
        {"int64", "12 ", 0, 10, 0},
        {"int64", "9223372036854775808", 0, 10, 0},
        {"int64", "-9223372036854775809", 0, 10, 0},
    };
    for (auto const& c : cases) {
        std::string what = std::string(c.op) + "('" + c.input + "', " + std::to_string(c.flags) +
                           ", " + std::to_string(c.base) + ")";
        expectRefused([&] { callSigned(c.op, text(c.input), c.flags, c.base); }, c.op, c.input,
                      what);
    }
}

struct UnsignedCase {
    char const* op;
    std::string input;
    unsigned flags;
    int base;
    uint64_t expected;
};

TEST(LexIntegers, UnsignedAccepted)
{
    UnsignedCase const cases[] = {
        {"uint8", "255", 0, 10, 255},
        {"uint8", "0", 0, 10, 0},
        {"uint16", "65535", 0, 10, 65535},
        {"uint16", " ff ", L | T, 16, 255},
        {"uint32", "4294967295", 0, 10, 4294967295u},
        {"uint32", "0x10", 0, 0, 16},
        {"uint64", "18446744073709551615", 0, 10, UINT64_MAX},
        {"uint64", " 42 ", L | T, 10, 42},
    };
    for (auto const& c : cases) {
        std::string what = std::string(c.op) + "('" + c.input + "', " + std::to_string(c.flags) +
                           ", " + std::to_string(c.base) + ")";
        try {
            EXPECT_EQ(callUnsigned(c.op, text(c.input), c.flags, c.base), c.expected) << what;
        } catch (CI_Exception const& e) {
            ADD_FAILURE() << what << ": " << str(e.asString());
        }
    }
}

TEST(LexIntegers, UnsignedRefused)
{
    UnsignedCase const cases[] = {
        {"uint8", "-0", 0, 10, 0},
        {"uint8", "256", 0, 10, 0},
        {"uint16", "65536", 0, 10, 0},
        {"uint32", "4294967296", 0, 10, 0},
        {"uint32", "0x10", 0, 10, 0},
        {"uint32", "", 0, 10, 0},
        {"uint64", "-1", 0, 10, 0},
        // The sign after skipped white space is refused as well: it would
        // otherwise wrap to the largest value.
        {"uint64", " -1", L, 10, 0},
        {"uint64", "\t-1", 0, 10, 0},
        {"uint64", "18446744073709551616", 0, 10, 0},
        {"uint64", "99999999999999999999999", 0, 10, 0},
        {"uint64", "", 0, 10, 0},
        {"uint64", "1 ", 0, 10, 0},
    };
    for (auto const& c : cases) {
        std::string what = std::string(c.op) + "('" + c.input + "', " + std::to_string(c.flags) +
                           ", " + std::to_string(c.base) + ")";
        expectRefused([&] { callUnsigned(c.op, text(c.input), c.flags, c.base); }, c.op, c.input,
                      what);
    }
}

TEST(LexIntegers, BadBaseRefusedWhateverTheText)
{
    char const* const ops[] = {"int8", "int16", "int32", "uint8", "uint16", "uint32"};
    for (char const* op : ops) {
        for (int base : {1, 37, -2}) {
            std::string what = std::string(op) + " base " + std::to_string(base);
            bool isSigned = op[0] == 'i';
            expectRefused(
                [&] {
                    if (isSigned)
                        callSigned(op, "1", 0, base);
                    else
                        callUnsigned(op, "1", 0, base);
                },
                op, "1", what);
        }
    }
}

TEST(LexReals, AcceptedAndRefused)
{
    EXPECT_DOUBLE_EQ(CI_Lex::float64("2.5", 0), 2.5);
    EXPECT_DOUBLE_EQ(CI_Lex::float64(" -1e3 ", L | T), -1000.0);
    EXPECT_FLOAT_EQ(CI_Lex::float32("0.25", 0), 0.25f);
    // float32 narrows without a range check.
    EXPECT_TRUE(std::isinf(CI_Lex::float32("1e300", 0)));

    struct {
        char const* op;
        char const* input;
        unsigned flags;
    } const refused[] = {
        {"float64", "1e400", 0}, {"float64", "1e-400", 0}, {"float64", "", 0},
        {"float64", " 1", 0},    {"float64", "1 ", 0},     {"float64", "1.5x", T},
        {"float32", "abc", 0},   {"float32", "", L | T},
    };
    for (auto const& c : refused) {
        std::string what = std::string(c.op) + "('" + c.input + "', " + std::to_string(c.flags) + ")";
        expectRefused(
            [&] {
                if (std::string(c.op) == "float64")
                    CI_Lex::float64(c.input, c.flags);
                else
                    CI_Lex::float32(c.input, c.flags);
            },
            c.op, c.input, what);
    }
}

TEST(LexHex, PairsToBytes)
{
    EXPECT_EQ(str(CI_Lex::hex("0aFF", 0)), std::string("\x0a\xff", 2));
    EXPECT_EQ(str(CI_Lex::hex("00ff00", 0)), std::string("\x00\xff\x00", 3));
    EXPECT_EQ(str(CI_Lex::hex(" 0a ", L | T)), std::string("\x0a", 1));
    EXPECT_EQ(CI_Lex::hex("", 0).length(), 0u);
    EXPECT_EQ(CI_Lex::hex("  ", L).length(), 0u);

    struct {
        char const* input;
        unsigned flags;
    } const refused[] = {
        {"abc", 0}, {"0g", 0}, {" 0a ", 0}, {" 0a ", L}, {"0a 0b", L | T}, {"zz", 0},
    };
    for (auto const& c : refused) {
        std::string what = std::string("hex('") + c.input + "', " + std::to_string(c.flags) + ")";
        expectRefused([&] { CI_Lex::hex(c.input, c.flags); }, "hex", c.input, what);
    }
}

}  // namespace
