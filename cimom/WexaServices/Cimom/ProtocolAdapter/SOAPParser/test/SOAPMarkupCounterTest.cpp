// The count of start tags and attributes taken from a body before it is
// parsed: it must agree with the tree for every encoding the reader detects,
// and markup inside comments, CDATA, instructions and values is no markup.
#include <gtest/gtest.h>

#include <string>

#include "SOAPMarkupCounter.h"

namespace {

// text widened to UTF-16 or UTF-32 code units of the given byte order.
std::string widen(const std::string& text, unsigned width, bool bigEndian, const std::string& mark = "")
{
    std::string out = mark;
    for (char c : text) {
        std::string unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = c;
        out += unit;
    }
    return out;
}

size_t count(const std::string& body, size_t limit = 1000)
{
    return SOAPMarkupCounter::count(body.data(), body.size(), limit);
}

TEST(SOAPMarkupCounterTest, CountsStartTagsAndAttributes)
{
    const struct {
        const char* name;
        std::string body;
        size_t nodes;
    } cases[] = {
        {"empty", "", 0},
        {"elements and end tags", "<a><b/><c></c></a>", 3},
        {"attributes and declarations", "<a xmlns=\"u\" xmlns:p='v' p:x = \"1\" y='2'><b z=\"\"/></a>", 7},
        {"markup in values", "<a x=\"1>2 y=3\" z='\"=>'/>", 3},
        {"markup in text", "<a>x = y &gt; z</a>", 1},
        {"comment", "<a><!-- <b c=\"d\"/> -- --></a>", 1},
        {"CDATA", "<a><![CDATA[<b c='d'> ]] >]]><e/></a>", 2},
        {"instruction and declaration", "<?xml version=\"1.0\" encoding='UTF-8'?><a/>", 1},
        {"DOCTYPE", "<!DOCTYPE a><a b='c'/>", 2},
        {"unclosed tag", "<a b='c' d=\"e", 3},
        {"unclosed comment", "<a/><!-- <b/>", 1},
        {"UTF-8 text", "<a>\xC3\xA9<\xC3\xA9 \xC3\xA9=\"\xE2\x82\xAC\"/></a>", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.nodes, count(c.body)) << c.name;
        EXPECT_EQ(c.nodes, count(widen(c.body, 2, false))) << c.name << " UTF-16LE";
        EXPECT_EQ(c.nodes, count(widen(c.body, 2, true))) << c.name << " UTF-16BE";
        EXPECT_EQ(c.nodes, count(widen(c.body, 4, false))) << c.name << " UTF-32LE";
        EXPECT_EQ(c.nodes, count(widen(c.body, 4, true))) << c.name << " UTF-32BE";
    }
}

TEST(SOAPMarkupCounterTest, EncodingsAndLimit)
{
    const std::string doc = "<a b='1'><c/></a>";
    EXPECT_EQ(3u, count(widen(doc, 2, false, "\xFF\xFE")));
    EXPECT_EQ(3u, count(widen(doc, 2, true, "\xFE\xFF")));
    EXPECT_EQ(3u, count(widen(doc, 4, false, std::string("\xFF\xFE\0\0", 4))));
    EXPECT_EQ(3u, count(widen(doc, 4, true, std::string("\0\0\xFE\xFF", 4))));
    EXPECT_EQ(3u, count("\xEF\xBB\xBF" + doc));
    // A wide character whose bytes read as markup is one character.
    EXPECT_EQ(1u, count(widen("<a>", 2, false) + "<\"=\x3C" + widen("</a>", 2, false)));
    // EBCDIC is left to the handler's count.
    EXPECT_EQ(0u, count("\x4C\x6F\xA7\x94\x4C\x81\x6E"));
    // The count stops once past the limit, even inside one start tag.
    std::string many = "<a";
    for (int i = 0; i < 100; ++i)
        many += " x" + std::to_string(i) + "=''";
    EXPECT_EQ(101u, count(many + "/>"));
    EXPECT_EQ(11u, count(many + "/>", 10));
}

}  // namespace
