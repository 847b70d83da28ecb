// The escaping of texts from requests and names: markup and control
// characters, and bytes that are no UTF-8, in XML and in JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AtomVisitorSupport.h"

namespace {

using tavra::visitors::AtomVisitorSupport;

TEST(AtomVisitorSupport, EscapesMarkupControlCharactersAndBrokenUtf8)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string xml;
        std::string json;
    } cases[] = {
        {"", "", ""},
        {"plain/path?x=1", "plain/path?x=1", "plain/path?x=1"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&b<c>d\\\"e'f"},
        {"back\\slash", "back\\slash", "back\\\\slash"},
        {"t\tn\nr\r", "t&#9;n&#10;r&#13;", "t\\tn\\nr\\r"},
        {std::string("b\bf\f") + '\x01' + '\x1f' + '\x7f' + std::string(1, '\0') + "z",
         "bf" + std::string("z"), "b\\bf\\f\\u0001\\u001f\x7f\\u0000z"},
        // Well-formed UTF-8 of two, three and four bytes passes whole.
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // A lone continuation byte, a cut sequence, an overlong form, a
        // surrogate and a byte above U+10FFFF each become U+FFFD.
        {"a\x80z", "a" + replacement + "z", "a" + replacement + "z"},
        {"a\xE2\x82", "a" + replacement + replacement, "a" + replacement + replacement},
        {"\xC0\xAF", replacement + replacement, replacement + replacement},
        {"\xED\xA0\x80", replacement + replacement + replacement, replacement + replacement + replacement},
        {"\xF4\x90\x80\x80<", replacement + replacement + replacement + replacement + "&lt;",
         replacement + replacement + replacement + replacement + "<"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.xml, AtomVisitorSupport::xmlEscape(c.in)) << c.in;
        EXPECT_EQ(c.json, AtomVisitorSupport::jsonEscape(c.in)) << c.in;
    }
}

// xmlEscaped gives the text itself where xmlEscape leaves it as it is, and
// xmlEscape's text otherwise: every byte that needs care, at the start, in
// the middle and at the end of texts shorter and longer than the scan's
// sixteen-byte steps, and the plain bytes next to them ('#', '%', '=', '?').
TEST(AtomVisitorSupport, EscapedTextIsTheTextItselfWhenNothingNeedsEscaping)
{
    const std::string base = "http://127.0.0.1:5988/qumo/tavra/root/cxbench/instances/CX_BenchItem/Id::item-0";
    std::vector<std::string> texts = {"", "a", base, base.substr(0, 16), base.substr(0, 31)};
    const std::string bytes[] = {"&", "<", ">", "\"", "'", "\t", "\n", "\x01", "\x1f", "\x7f", "\x80",
                                 "\xC3\xA9", "#", "%", "=", "?", " ", "~"};
    for (const std::string& b : bytes) {
        for (size_t at : {size_t(0), size_t(5), size_t(15), size_t(16), size_t(40), base.size()})
            texts.push_back(base.substr(0, at) + b + base.substr(at));
    }
    for (const std::string& text : texts) {
        std::string buffer = "left over";
        const std::string escaped = AtomVisitorSupport::xmlEscape(text);
        const std::string& got = AtomVisitorSupport::xmlEscaped(text, buffer);
        EXPECT_EQ(escaped, got) << text;
        if (escaped == text)
            EXPECT_EQ(&text, &got) << text;
        else
            EXPECT_EQ(&buffer, &got) << text;
    }
}

}  // namespace
