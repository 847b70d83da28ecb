// tavra::parsers::firstInvalidUtf8 at the bounds of every form: the first
// and last code point of each length, the surrogates and U+10FFFF around
// them, stray and missing continuation bytes, each at the start and after
// a valid prefix; and the replacement of each bad byte by U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "Utf8Text.h"

namespace {

using tavra::parsers::firstInvalidUtf8;
using tavra::parsers::withValidUtf8;

// The offset of the first bad byte, or -1 when the text is well-formed.
long badAt(const std::string& text)
{
    const char* end = text.data() + text.size();
    const char* bad = firstInvalidUtf8(text.data(), end);
    return bad == end ? -1 : static_cast<long>(bad - text.data());
}

TEST(Utf8Text, FindsTheFirstByteOfTheFirstBadSequence)
{
    const struct {
        const char* what;
        std::string text;
        long bad;
    } cases[] = {
        {"empty", "", -1},
        {"ASCII with NUL and DEL", std::string("a\0\x7f", 3), -1},
        {"U+0080 and U+07FF", "\xC2\x80\xDF\xBF", -1},
        {"U+0800 and U+D7FF", "\xE0\xA0\x80\xED\x9F\xBF", -1},
        {"U+E000 and U+FFFF", "\xEE\x80\x80\xEF\xBF\xBF", -1},
        {"U+10000 and U+10FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", -1},
        {"lone continuation", "ab\x80", 2},
        {"continuation after a whole sequence", "\xC3\xA9\xA9", 2},
        {"overlong two bytes", "x\xC0\xAF", 1},
        {"overlong two bytes C1", "\xC1\xBF", 0},
        {"overlong three bytes", "\xE0\x9F\xBF", 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
        {"first surrogate", "a\xED\xA0\x80", 1},
        {"last surrogate", "\xED\xBF\xBF", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0},
        {"byte FF", "\xFF", 0},
        {"two bytes cut at the end", "ab\xC3", 2},
        {"three bytes cut at the end", "\xE2\x82", 0},
        {"four bytes cut at the end", "\xF0\x9F\x98", 0},
        {"three bytes cut by ASCII", "\xE2\x82\"x", 0},
        {"four bytes cut by a lead byte", "\xF0\x9F\xC3\xA9", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bad, badAt(c.text)) << c.what;
}

TEST(Utf8Text, ReplacesEachBadByteAndKeepsTheRest)
{
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string valid;
    } cases[] = {
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\x80" "b", "a" + R + "b"},
        {"\xC0\xAF", R + R},
        {"\xED\xA0\x80z", R + R + R + "z"},
        {"\xE2\x82", R + R},
        {"\xF0\x9F\x98\x80\xFF\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" + R + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, withValidUtf8(c.text)) << c.text;
}

}  // namespace
