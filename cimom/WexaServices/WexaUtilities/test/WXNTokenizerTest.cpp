#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UtilityException.h"
#include "WXNConstants.h"
#include "WXNTokenizer.h"

namespace {

std::vector<std::string> tokens(const char* text, const char* delims)
{
    WXNTokenizer t(text);
    std::vector<std::string> out;
    while (!t.endOfString()) {
        WXNString tok = delims ? t(delims) : t();
        out.emplace_back(tok.data(), tok.length());
        if (out.size() > 100)
            break;
    }
    return out;
}

}  // namespace

TEST(WxnTokenizer, EmptyTokensAreKept)
{
    struct Case {
        const char* text;
        const char* delims;
        std::vector<std::string> expect;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"abc", ",", {"abc"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"k=v;x", "=;", {"k", "v", "x"}},
        {"a b\tc\nd\re", nullptr, {"a", "b", "c", "d\re"}},
        {"  x", nullptr, {"", "", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.text, c.delims), c.expect) << "'" << c.text << "'";
}

TEST(WxnTokenizer, CallsAfterTheEndGiveEmpty)
{
    WXNTokenizer t("a,,b");
    EXPECT_FALSE(t.endOfString());
    EXPECT_STREQ(t(",").data(), "a");
    EXPECT_STREQ(t(",").data(), "");
    EXPECT_FALSE(t.endOfString());
    EXPECT_STREQ(t(",").data(), "b");
    EXPECT_TRUE(t.endOfString());
    EXPECT_TRUE(t(",").isNull());
    EXPECT_TRUE(t().isNull());
    EXPECT_TRUE(t.endOfString());

    WXNTokenizer e("");
    EXPECT_TRUE(e(",").isNull());
    EXPECT_TRUE(e.endOfString());

    // The tokenizer keeps its own copy of the text.
    WXNString text("p q");
    WXNTokenizer own(text);
    text.toUpper();
    EXPECT_STREQ(own().data(), "p");
}

TEST(WxnUtilityException, CarriesTheThrowersError)
{
    try {
        throw UtilityException("FileIoUtil::readData", "cannot open", 2);
    } catch (WexaBaseException& e) {
        EXPECT_STREQ(e.getType().data(), "UtilityException");
        EXPECT_STREQ(e.getWhere().data(), "WexaUtilities");
        EXPECT_STREQ(e.getWho().data(), "FileIoUtil::readData");
        EXPECT_STREQ(e.getMessage().data(), "cannot open");
        EXPECT_EQ(e.getCode(), 2);
    }
    UtilityException a("x", "y", 27138);
    UtilityException b(a);
    EXPECT_EQ(b.getCode(), 27138);
    EXPECT_STREQ(UtilityException::UtilityExceptionType.data(), "UtilityException");
    EXPECT_STREQ(UtilityException::WexalineUtilities.data(), "WexaUtilities");
}

TEST(WxnConstants, Values)
{
    EXPECT_STREQ(WXNConstants::TransactMutexName.data(), "Q71_ADMIN_TRANSACT_MUTEX");
    EXPECT_EQ(WXNConstants::TransactMutexTimeout, 180000u);
    EXPECT_EQ(WXNConstants::AdminRequestTimeout, 660000u);
    EXPECT_STREQ(WexaNonlocalizedStrings::WexaJrSnapshotPrefix.data(), "Snapshot of ");
}
