// The escaping of text inside a JSON string: every control character, the
// quote and the backslash, well-formed UTF-8 kept and each byte of any
// other sequence replaced, at every place of the scan's sixteen-byte steps,
// whole or in pieces, with a NUL ending C text or escaped like any other
// control character.
#include <gtest/gtest.h>

#include <string>

#include "AtomVisitorSupport.h"
#include "JsonEscaping.h"

namespace {

using tavra::writer::JsonEscaping;

const std::string Fffd = "\xEF\xBF\xBD";

std::string escaped(const std::string& text, bool untilNul = false)
{
    std::string out;
    JsonEscaping::escape(text.data(), text.size(), untilNul,
                         [&out](const char* piece, size_t n) { out.append(piece, n); });
    return out;
}

TEST(JsonEscaping, EscapesExactlyWhatJsonNeeds)
{
    const std::string run15(15, 'a');
    const std::string run16(16, 'b');
    const std::string run40(40, 'c');
    const std::string run63(63, 'e');
    const std::string run100(100, 'f');
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"empty", "", ""},
        {"plain", "abc /<>&'%", "abc /<>&'%"},
        {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
        {"named controls", "\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"other controls", std::string("\x01\x1f\x0b", 3), "\\u0001\\u001f\\u000b"},
        {"NUL in the text", std::string("a\0b", 3), "a\\u0000b"},
        {"DEL passes", "\x7f", "\x7f"},
        {"two-byte UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"three-byte UTF-8", "\xE2\x82\xAC=\xED\x9F\xBF", "\xE2\x82\xAC=\xED\x9F\xBF"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"lone continuation byte", "a\x80z", "a" + Fffd + "z"},
        {"overlong forms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF", Fffd + Fffd + Fffd + Fffd + Fffd + Fffd + Fffd},
        {"surrogate", "\xED\xA0\x80", Fffd + Fffd + Fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5", Fffd + Fffd + Fffd + Fffd + Fffd},
        {"sequence cut at the end", "x\xE2\x82", "x" + Fffd + Fffd},
        {"sequence cut by ASCII", "\xE2\x82z", Fffd + Fffd + "z"},
        {"quote ending a block", run15 + "\"", run15 + "\\\""},
        {"quote starting a block", run16 + "\"" + run16, run16 + "\\\"" + run16},
        {"control in a later block", run40 + "\n" + run15, run40 + "\\n" + run15},
        {"UTF-8 across a block edge", run15 + "\xC3\xA9" + run16, run15 + "\xC3\xA9" + run16},
        {"quote ending four blocks", run63 + "\"" + run100, run63 + "\\\"" + run100},
        {"quote after four blocks", run63 + "g\"" + run100, run63 + "g\\\"" + run100},
        {"tab in the short rest of a long text", run100 + "\tab", run100 + "\\tab"},
        {"UTF-8 ending a long text", run100 + "\xC3\xA9", run100 + "\xC3\xA9"},
        {"long clean text", run100 + run100, run100 + run100},
        {"specials side by side", "\"\\\n\x80", "\\\"\\\\\\n" + Fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, escaped(c.text)) << c.name;
        std::string appended = "<";
        JsonEscaping::append(c.text.data(), c.text.size(), appended);
        EXPECT_EQ("<" + c.written, appended) << c.name;
        EXPECT_EQ(c.written, tavra::visitors::AtomVisitorSupport::jsonEscape(c.text)) << c.name;
        EXPECT_EQ(c.written == c.text && c.text.find_first_of(std::string("\x80\xC3\xE2\xF0\xF4\xED", 6)) ==
                                             std::string::npos,
                  JsonEscaping::clean(c.text.data(), c.text.size()))
            << c.name;
    }
}

// Long texts are scanned in wider steps where the processor has them: one
// byte that needs care, at each place of texts around and beyond those
// steps, is found there and nowhere else.
TEST(JsonEscaping, OneSpecialAtEveryPlaceOfALongText)
{
    const struct {
        const char* name;
        std::string special;
        std::string written;
    } specials[] = {
        {"quote", "\"", "\\\""},
        {"backslash", "\\", "\\\\"},
        {"newline", "\n", "\\n"},
        {"NUL", std::string(1, '\0'), "\\u0000"},
        {"lone continuation byte", "\x80", Fffd},
        {"two-byte UTF-8", "\xC3\xA9", "\xC3\xA9"},
    };
    for (const size_t length : {size_t(64), size_t(65), size_t(96), size_t(127), size_t(128), size_t(129),
                                size_t(160), size_t(255), size_t(300)}) {
        for (const auto& s : specials) {
            for (size_t at = 0; at + s.special.size() <= length; ++at) {
                std::string text(length, 'q');
                text.replace(at, s.special.size(), s.special);
                const std::string written =
                    std::string(at, 'q') + s.written + std::string(length - at - s.special.size(), 'q');
                EXPECT_EQ(written, escaped(text)) << s.name << " at " << at << " of " << length;
                EXPECT_FALSE(JsonEscaping::clean(text.data(), text.size())) << s.name << " at " << at;
            }
        }
        const std::string clean(length, 'q');
        EXPECT_TRUE(JsonEscaping::clean(clean.data(), clean.size())) << length;
    }
}

TEST(JsonEscaping, ANulEndsCText)
{
    const std::string run20(20, 'd');
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"no NUL", "a\"b", "a\\\"b"},
        {"NUL first", std::string("\0ab", 3), ""},
        {"NUL after an escape", std::string("a\n\0\"", 4), "a\\n"},
        {"NUL in a later block", run20 + std::string("\0zz", 3), run20},
        {"NUL after bad UTF-8", std::string("\xFF\0x", 3), Fffd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written, escaped(c.text, true)) << c.name;
}

TEST(JsonEscaping, AnyControlCharacterAsItsOwnEscape)
{
    static const char* const Named[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        "\\b",   "\\t",   "\\n",   nullptr, "\\f",   "\\r"};
    for (int c = 0; c < 0x20; ++c) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        const std::string expected = c < 14 && Named[c] != nullptr ? Named[c] : u;
        EXPECT_EQ("x" + expected + "y", escaped(std::string("x") + static_cast<char>(c) + "y")) << c;
    }
}

}  // namespace
