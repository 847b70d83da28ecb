// The SOAP adapters' string helpers: trim, web time, identifiers, escaping.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "Utils.h"

using qumo::ws::Utils;

TEST(SOAPUtils, TrimAndTime)
{
    const struct {
        std::string in, out;
    } trims[] = {
        {" \t\n\v\f\r", ""}, {"", ""}, {"a", "a"}, {"\r\n a b \t", "a b"}, {"a\t\tb", "a\t\tb"},
    };
    for (const auto& t : trims) {
        std::string text = t.in;
        Utils::trim(text);
        EXPECT_EQ(t.out, text) << "[" << t.in << "]";
    }
    const struct {
        long seconds;
        const char* web;
    } times[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1000000000, "2001-09-09T01:46:40Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-1, ""},
    };
    for (const auto& t : times)
        EXPECT_EQ(t.web, Utils::convertTimeToWeb(t.seconds)) << t.seconds;
}

TEST(SOAPUtils, IdentifiersAreVersion4AndDistinct)
{
    const std::regex form(
        "uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    std::set<char> variants;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = Utils::generateUUDI();
        ASSERT_EQ(41u, id.size()) << id;
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        variants.insert(id[24]);
        seen.insert(id);
    }
    EXPECT_EQ(2000u, seen.size());
    EXPECT_EQ(4u, variants.size());
}

TEST(SOAPUtils, SoapStringPtrToWXNStringEscapes)
{
    EXPECT_EQ(0u, Utils::soapStringPtrToWXNString(SOAPStringPtr()).length());
    const WXNString escaped = Utils::soapStringPtrToWXNString(makeNEW<SOAPString>("a<b&c>\"d"));
    EXPECT_EQ("a&lt;b&amp;c&gt;&quot;d", std::string(escaped.data(), escaped.length()));
}
