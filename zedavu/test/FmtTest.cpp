// CI_fmt: flag rules, conversions, overflow into asterisks, printable
// characters and strings.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>

#include "CI_BlackString_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_RedString_U.h"
#include "CI_fmt.h"

namespace {

unsigned const U = CI_FMT_UNSET;

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

struct Formatted {
    char const* what;
    std::function<CI_String()> make;
    std::string expected;
};

TEST(FmtNumbers, Conversions)
{
    Formatted const cases[] = {
        {"42 plain", [] { return CI_fmt(42, 0, U, U); }, "42"},
        {"7 zero padded", [] { return CI_fmt(7, CI_FMT_ZEROPAD, 2u, U); }, "07"},
        {"-5 zero padded", [] { return CI_fmt(-5, CI_FMT_ZEROPAD, 4u, U); }, "-005"},
        {"left", [] { return CI_fmt(5, CI_FMT_LEFT, 3u, U); }, "5  "},
        {"minimum size", [] { return CI_fmt(5, 0, 4u, 3u); }, " 005"},
        {"plus", [] { return CI_fmt(5, CI_FMT_PLUS, U, U); }, "+5"},
        {"space", [] { return CI_fmt(5, CI_FMT_SPACE, U, U); }, " 5"},
        {"255 lower hex", [] { return CI_fmt(255, CI_FMT_HEX | CI_FMT_LOWER, U, U); }, "ff"},
        {"255 hex", [] { return CI_fmt(255u, CI_FMT_HEX, U, U); }, "FF"},
        {"255 hexdump alt", [] { return CI_fmt(255u, CI_FMT_HEXDUMP | CI_FMT_ALTBASE, U, U); }, "0XFF"},
        {"8 octal alt", [] { return CI_fmt(8, CI_FMT_OCT | CI_FMT_ALTBASE, U, U); }, "010"},
        {"explicit decimal", [] { return CI_fmt(-8, CI_FMT_DEC, U, U); }, "-8"},
        {"short hex", [] { return CI_fmt(static_cast<short>(-1), CI_FMT_HEX, U, U); }, "FFFF"},
        {"unsigned short", [] { return CI_fmt(static_cast<unsigned short>(65535)); }, "65535"},
        {"long", [] { return CI_fmt(-123456789012L); }, "-123456789012"},
        {"unsigned long", [] { return CI_fmt(ULONG_MAX); }, "18446744073709551615"},
        {"long long min", [] { return CI_fmt(LLONG_MIN); }, "-9223372036854775808"},
        {"unsigned long long", [] { return CI_fmt(0x10ULL, CI_FMT_OCT, U, U); }, "20"},
        {"width 0 is no width", [] { return CI_fmt(12345, 0, 0u, U); }, "12345"},
        {"any flags", [] { return CI_fmt(10, CI_FMT_ANYFLAGS | CI_FMT_TRIMZEROS, U, U); }, "10"},
        {"12345 in 3", [] { return CI_fmt(12345, 0, 3u, U); }, "***"},
        {"pointer", [] { return CI_fmt(reinterpret_cast<void const*>(0xabcdef12345ULL)); },
         "0x00000abcdef12345"},
        {"null pointer", [] { return CI_fmt(static_cast<void const*>(nullptr)); },
         "000000000000000000"},
        {"pointer decimal", [] { return CI_fmt(reinterpret_cast<void const*>(255), CI_FMT_DEC, 0u, U); },
         "255"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(str(c.make()), c.expected) << c.what;
}

TEST(FmtNumbers, Reals)
{
    Formatted const cases[] = {
        {"0.1", [] { return CI_fmt(0.1); }, "0.1"},
        {"1e20", [] { return CI_fmt(1e20); }, "1E+20"},
        {"one third", [] { return CI_fmt(1.0 / 3.0); }, "0.333333333333333"},
        {"float", [] { return CI_fmt(1.5f); }, "1.5"},
        {"float narrow field", [] { return CI_fmt(1.5f, 0, 5u, U); }, "  1.5"},
        {"lower general", [] { return CI_fmt(1e20, CI_FMT_LOWER, U, U); }, "1e+20"},
        {"scientific", [] { return CI_fmt(1.5, CI_FMT_SCI, U, 3u); }, "1.500E+00"},
        {"scientific lower", [] { return CI_fmt(1.5, CI_FMT_SCI | CI_FMT_LOWER, U, 2u); }, "1.50e+00"},
        {"fixed", [] { return CI_fmt(2.25, CI_FMT_FIXED, U, 2u); }, "2.25"},
        {"fixed plus", [] { return CI_fmt(2.0, CI_FMT_FIXED | CI_FMT_PLUS, 6u, 1u); }, "  +2.0"},
        {"trimmed", [] { return CI_fmt(2.5, CI_FMT_FIXED | CI_FMT_TRIMZEROS, U, U); }, "2.5"},
        {"trimmed whole", [] { return CI_fmt(2.0, CI_FMT_FIXED | CI_FMT_TRIMZEROS, U, 3u); }, "2."},
        {"trimmed keeps exponent", [] { return CI_fmt(1.5e20, CI_FMT_SCI | CI_FMT_TRIMZEROS, U, U); },
         "1.5E+20"},
        {"trimmed exponent zeros stay", [] { return CI_fmt(1.0e10, CI_FMT_SCI | CI_FMT_TRIMZEROS, U, 3u); },
         "1.E+10"},
        {"alt point", [] { return CI_fmt(2.0, CI_FMT_ALTPOINT, U, 3u); }, "2.00"},
        {"no lead zero", [] { return CI_fmt(0.5, CI_FMT_FIXED | CI_FMT_TRIMZEROS | CI_FMT_NOLEADZERO, U, U); },
         ".5"},
        {"zero vanishes", [] { return CI_fmt(0.0, CI_FMT_FIXED | CI_FMT_TRIMZEROS | CI_FMT_NOLEADZERO, U, U); },
         ""},
        {"negative keeps zero", [] { return CI_fmt(-0.5, CI_FMT_FIXED | CI_FMT_NOLEADZERO, U, 1u); }, "-0.5"},
        {"overflow keeps point", [] { return CI_fmt(-1.5, CI_FMT_FIXED, 3u, 1u); }, "**."},
        {"overflow point beyond", [] { return CI_fmt(12345.5, CI_FMT_FIXED, 4u, 1u); }, "****"},
        {"overflow point inside", [] { return CI_fmt(123.456, CI_FMT_FIXED, 5u, 3u); }, "***.*"},
        {"largest fixed", [] { return CI_fmt(-1.7976931348623157e308, CI_FMT_FIXED, 99u, 99u); },
         std::string(99, '*')},
    };
    for (auto const& c : cases)
        EXPECT_EQ(str(c.make()), c.expected) << c.what;
}

struct Refused {
    char const* what;
    std::function<void()> call;
    dv_err_t code;
};

TEST(FmtNumbers, RefusedFlagsAndSizes)
{
    Refused const cases[] = {
        {"plus on unsigned", [] { CI_fmt(5u, CI_FMT_PLUS, U, U); }, CI_EBADFLAGS},
        {"plus on hex", [] { CI_fmt(5, CI_FMT_PLUS | CI_FMT_HEX, U, U); }, CI_EBADFLAGS},
        {"left without width", [] { CI_fmt(5, CI_FMT_LEFT, U, U); }, CI_EBADFLAGS},
        {"left with width 0", [] { CI_fmt(5, CI_FMT_LEFT, 0u, U); }, CI_EBADFLAGS},
        {"zero pad without width", [] { CI_fmt(5, CI_FMT_ZEROPAD, U, U); }, CI_EBADFLAGS},
        {"zero pad with minimum", [] { CI_fmt(5, CI_FMT_ZEROPAD, 4u, 2u); }, CI_EBADFLAGS},
        {"lower on decimal", [] { CI_fmt(5, CI_FMT_LOWER, U, U); }, CI_EBADFLAGS},
        {"alt base on decimal", [] { CI_fmt(5, CI_FMT_ALTBASE, U, U); }, CI_EBADFLAGS},
        {"octal and hex", [] { CI_fmt(5, CI_FMT_OCT | CI_FMT_HEX, U, U); }, CI_EBADFLAGS},
        {"hexdump and decimal", [] { CI_fmt(5, CI_FMT_HEXDUMP | CI_FMT_DEC, U, U); }, CI_EBADFLAGS},
        {"plus and space", [] { CI_fmt(5, CI_FMT_PLUS | CI_FMT_SPACE, U, U); }, CI_EBADFLAGS},
        {"pair refused even with any flags",
         [] { CI_fmt(5, CI_FMT_ANYFLAGS | CI_FMT_ZEROPAD | CI_FMT_LEFT, 4u, U); }, CI_EBADFLAGS},
        {"real flag on integer", [] { CI_fmt(5, CI_FMT_FIXED, U, U); }, CI_EBADFLAGS},
        {"bit above any flags", [] { CI_fmt(5, CI_FMT_ANYFLAGS | 0x20000u, U, U); }, CI_EBADFLAGS},
        {"fixed and sci", [] { CI_fmt(1.0, CI_FMT_FIXED | CI_FMT_SCI, U, U); }, CI_EBADFLAGS},
        {"fixed lower", [] { CI_fmt(1.0, CI_FMT_FIXED | CI_FMT_LOWER, U, U); }, CI_EBADFLAGS},
        {"hex on real", [] { CI_fmt(1.0, CI_FMT_HEX, U, U); }, CI_EBADFLAGS},
        {"alt point and trim", [] { CI_fmt(1.0, CI_FMT_ALTPOINT | CI_FMT_TRIMZEROS, U, U); },
         CI_EBADFLAGS},
        {"width 100", [] { CI_fmt(5, 0, 100u, U); }, CI_EBADWIDTH},
        {"precision above width", [] { CI_fmt(5, 0, 5u, 6u); }, CI_EBADPREC},
        {"precision 100", [] { CI_fmt(1.0, 0, U, 100u); }, CI_EBADPREC},
        {"strict overflow", [] { CI_fmt(12345, CI_FMT_STRICT, 3u, U); }, CI_ERSLTTOOBIG},
    };
    for (auto const& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": nothing thrown";
        } catch (CI_ExError const& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what;
            bool isWarning = dynamic_cast<CI_ExWarning const*>(&e) != nullptr;
            EXPECT_EQ(isWarning, c.code == CI_ERSLTTOOBIG) << c.what << ": level";
            EXPECT_FALSE(e.isArgSet(1)) << c.what;
        }
    }
    EXPECT_EQ(str(CI_fmt(123, CI_FMT_STRICT, 3u, U)), "123");
}

// A locale whose decimal point is a comma: an installed one, or one built
// into a private directory when the system has none.
bool useCommaLocale(std::string& builtDir)
{
    char const* const installed[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (char const* l : installed)
        if (std::setlocale(LC_NUMERIC, l) != nullptr)
            return true;
    char dir[] = "/tmp/fmtlocale.XXXXXX";
    if (mkdtemp(dir) == nullptr)
        return false;
    builtDir = dir;
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + builtDir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return false;
    setenv("LOCPATH", dir, 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(FmtNumbers, LocaleDecimalPoint)
{
    std::string builtDir;
    bool ok = useCommaLocale(builtDir);
    std::string overflow, trimmed, leading, beyond;
    if (ok) {
        overflow = str(CI_fmt(-1.5, CI_FMT_FIXED, 3u, 1u));
        trimmed = str(CI_fmt(2.5, CI_FMT_FIXED | CI_FMT_TRIMZEROS, U, U));
        leading = str(CI_fmt(0.25, CI_FMT_FIXED | CI_FMT_NOLEADZERO, U, 2u));
        beyond = str(CI_fmt(1.0, CI_FMT_FIXED, 2u, 1u));
    }
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    if (!builtDir.empty())
        (void)std::system(("rm -rf '" + builtDir + "'").c_str());
    if (!ok)
        GTEST_SKIP() << "no locale with a decimal comma available";
    EXPECT_EQ(overflow, "**,");
    EXPECT_EQ(trimmed, "2,5");
    EXPECT_EQ(leading, ",25");
    EXPECT_EQ(beyond, "*,");
}

TEST(FmtText, Characters)
{
    Formatted const cases[] = {
        {"A", [] { return CI_fmt('A'); }, "A"},
        {"A hexdump", [] { return CI_fmt('A', CI_FMT_HEXDUMP); }, "<41>"},
        {"A hex", [] { return CI_fmt('A', CI_FMT_HEX); }, "A"},
        {"newline", [] { return CI_fmt('\n'); }, "."},
        {"escape hex", [] { return CI_fmt('\x1b', CI_FMT_HEX); }, "<1B>"},
        {"escape octal", [] { return CI_fmt('\x1b', CI_FMT_OCT); }, "<033>"},
        {"escape decimal", [] { return CI_fmt('\x1b', CI_FMT_DEC); }, "<027>"},
        {"high byte lower", [] { return CI_fmt(static_cast<unsigned char>(0xe9), CI_FMT_HEX | CI_FMT_LOWER); },
         "<e9>"},
        {"high byte alt", [] { return CI_fmt('\xe9', CI_FMT_HEX | CI_FMT_ALTBASE); }, "<0XE9>"},
        {"string", [] { return CI_fmt("a\tb"); }, "a.b"},
        {"string hexdump", [] { return CI_fmt("AB", CI_FMT_HEXDUMP); }, "4142"},
        {"string hexdump lower", [] { return CI_fmt(CI_String("\xab\n"), CI_FMT_HEXDUMP | CI_FMT_LOWER); },
         "ab0a"},
        {"string hexdump alt", [] { return CI_fmt("AB", CI_FMT_HEXDUMP | CI_FMT_ALTBASE); }, "****"},
        {"string with NUL", [] { return CI_fmt(CI_String("a\0b", 3), CI_FMT_HEX); }, "a<00>b"},
        {"empty, bad flags", [] { return CI_fmt(CI_String(), CI_FMT_STRICT | CI_FMT_FIXED); }, ""},
        {"empty C text, bad flags", [] { return CI_fmt("", CI_FMT_PLUS); }, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(str(c.make()), c.expected) << c.what;

    Refused const refused[] = {
        {"strict on a character", [] { CI_fmt('a', CI_FMT_STRICT); }, CI_EBADFLAGS},
        {"any flags on a character", [] { CI_fmt('a', CI_FMT_ANYFLAGS); }, CI_EBADFLAGS},
        {"decimal alt base", [] { CI_fmt('a', CI_FMT_DEC | CI_FMT_ALTBASE); }, CI_EBADFLAGS},
        {"lower without hex", [] { CI_fmt('a', CI_FMT_LOWER); }, CI_EBADFLAGS},
        {"octal and hexdump", [] { CI_fmt('a', CI_FMT_OCT | CI_FMT_HEXDUMP); }, CI_EBADFLAGS},
        {"string with a character", [] { CI_fmt("x", CI_FMT_PLUS); }, CI_EBADFLAGS},
    };
    for (auto const& c : refused) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": nothing thrown";
        } catch (CI_ExError const& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what;
        }
    }
}

TEST(FmtText, ProtectedStrings)
{
    CI_RedString_U red(CI_String("a\x01"));
    CI_RedString_U plain = CI_fmt(red, 0);
    EXPECT_EQ(str(plain), "a.");
    EXPECT_EQ(str(CI_fmt(red, CI_FMT_HEX)), "6101");
    EXPECT_EQ(str(CI_fmt(red, CI_FMT_HEXDUMP | CI_FMT_LOWER)), "6101");
    EXPECT_EQ(str(CI_fmt(red, CI_FMT_DEC)), "a<001>");
    EXPECT_EQ(str(red), "a\x01");  // the argument is left alone

    CI_BlackString_U black(CI_String("\xde\xad"
                                     "z",
                                     3));
    EXPECT_EQ(str(CI_fmt(black, CI_FMT_HEX | CI_FMT_LOWER)), "dead7a");
    EXPECT_EQ(str(CI_fmt(black, 0)), "..z");
    EXPECT_EQ(str(CI_fmt(black, CI_FMT_HEXDUMP)), "DEAD7A");
}

}  // namespace
