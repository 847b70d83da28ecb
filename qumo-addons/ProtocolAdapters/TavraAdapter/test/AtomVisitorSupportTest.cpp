// The escaping of texts from requests and names: markup and control
// characters, and bytes that are no UTF-8, in XML and in JSON.
#include <gtest/gtest.h>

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

}  // namespace
