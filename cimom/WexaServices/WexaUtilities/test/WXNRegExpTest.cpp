#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SparseIntegerList.h"
#include "WXNRegExp.h"

TEST(WxnRegExp, MatchesWholeTextOnly)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool expected;
    } cases[] = {
        {WXNRegExpPatterns::YesNo.data(), "yes", true},
        {WXNRegExpPatterns::YesNo.data(), "n", true},
        {WXNRegExpPatterns::YesNo.data(), "yes ", false},
        {WXNRegExpPatterns::YesNo.data(), "Yes", false},
        {WXNRegExpPatterns::YesNo.data(), "", false},
        {WXNRegExpPatterns::IpAddress.data(), "192.168.1.1", true},
        {WXNRegExpPatterns::IpAddress.data(), "255.255.255.255", true},
        {WXNRegExpPatterns::IpAddress.data(), "0.0.0.0", true},
        {WXNRegExpPatterns::IpAddress.data(), "10.0.0.256", false},
        {WXNRegExpPatterns::IpAddress.data(), "1.2.3", false},
        {WXNRegExpPatterns::IpAddress.data(), "1a2.3.4.5", false},
        {"b", "abc", false},          // a partial match is no match
        {"[a-c]+", "abc", true},
        {"(ab|abc)", "abc", true},    // alternation: the whole text is found
        {"([", "([", false},          // does not compile: never matches
        {"", "", true},
    };
    for (const auto& c : cases) {
        qumo::WXNRegExp re(c.pattern, true);
        EXPECT_EQ(re.match(c.text), c.expected) << "'" << c.pattern << "' on '" << c.text << "'";
    }
}

TEST(WxnRegExp, IpPatternHasOnlyTheEscapedDot)
{
    std::string p = WXNRegExpPatterns::IpAddress.data();
    EXPECT_EQ(std::count(p.begin(), p.end(), '\\'), 1);
    EXPECT_NE(p.find("\\.){3}"), std::string::npos);
    EXPECT_STREQ(WXNRegExpPatterns::YesNo.data(), "^(y|n|yes|no)$");
}

namespace {

std::vector<uint32_t> values(const SparseIntegerList& list)
{
    std::vector<uint32_t> out;
    for (SparseIntegerList::ConstIterator it = list.begin(); it != list.end(); it++)
        out.push_back(*it);
    return out;
}

} // namespace

TEST(WxnSparseIntegerList, ParsesValuesAndRanges)
{
    struct Case {
        const char* text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"5988-5990, 5999", {5988, 5989, 5990, 5999}},
        {"1,,3", {1}},                       // an empty field ends the list
        {"1,2,", {1, 2}},
        {"3,1-2,3", {3, 1, 2, 3}},           // no sorting, duplicates stay
        {" 7 \t,\n8 - 9 ", {7, 8, 9}},
        {"-5,6", {6}},                       // a field starting with "-" adds nothing
        {"4-4", {4}},
        {"4294967294-4294967295", {4294967294u, 4294967295u}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SparseIntegerList list;
        list.add(c.text);
        EXPECT_EQ(values(list), c.expected) << "'" << c.text << "'";
    }
}

TEST(WxnSparseIntegerList, RefusesBadFieldsKeepingEarlierOnes)
{
    struct Case {
        const char* text;
        const char* message;
        std::vector<uint32_t> kept;
    } cases[] = {
        {"7x", "Token could not be converted to an integer: 7x", {}},
        {"1-2-3", "Invalid specification of range at or near 3", {}},
        {"1, 2 3", "Token could not be converted to an integer: 2 3", {1}},
        {"4294967296", "Token could not be converted to an integer: 4294967296", {}},
        {"2,6000-5990", "Invalid specification of range at or near 6000-5990", {2}},
        {"5- x", "Token could not be converted to an integer: x", {}},
    };
    for (const auto& c : cases) {
        SparseIntegerList list;
        try {
            list.add(c.text);
            ADD_FAILURE() << "'" << c.text << "' did not raise";
        } catch (const SparseIntegerList::SparseIntegerListException& e) {
            EXPECT_STREQ(e.getMessage().data(), c.message) << "'" << c.text << "'";
        }
        EXPECT_EQ(values(list), c.kept) << "'" << c.text << "'";
    }
}

TEST(WxnSparseIntegerList, IterationAndDirectAdds)
{
    SparseIntegerList list;
    EXPECT_FALSE(list.begin() != list.end());

    list.addRange(4294967294u, 4294967295u);  // ends without wrapping
    list.addValue(0);
    list.add("10-11");
    EXPECT_EQ(values(list), (std::vector<uint32_t>{4294967294u, 4294967295u, 0, 10, 11}));

    SparseIntegerList::ConstIterator end = list.end();
    end++;  // nothing happens at the end
    EXPECT_FALSE(end != list.end());
}
