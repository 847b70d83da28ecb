#include <gtest/gtest.h>

#include "CWexaNameSpacePath.h"

namespace {

// An implementation that overrides nothing.
class BarePath : public IWexaNameSpacePath {
};

}  // namespace

TEST(WxnCWexaNameSpacePath, SplitsAtSlashAndStopsAtTheFirstEmptyPiece)
{
    const struct {
        const char* text;
        size_t count;
        const char* local;
    } rows[] = {
        {"root/cimv2", 2, "root/cimv2"},
        {"root/cimv2/", 2, "root/cimv2"},
        {"/root/cimv2", 0, ""},
        {"root//cimv2", 1, "root"},
        {"", 0, ""},
        {"root", 1, "root"},
        {" Root /x", 2, " Root /x"},
        {"root/vantor/qumo", 3, "root/vantor/qumo"},
    };
    for (const auto& row : rows) {
        CWexaNameSpacePath path(WXNString("host"), WXNString(row.text));
        EXPECT_EQ(row.count, path.getNumberOfNameSpaces()) << row.text;
        EXPECT_TRUE(path.getLocalNameSpacePath() == row.local)
            << row.text << " gave " << path.getLocalNameSpacePath();
    }
}

TEST(WxnCWexaNameSpacePath, GettersAndOutOfRangeComponent)
{
    CWexaNameSpacePath path(WXNString(), WXNString("root/cimv2"));
    EXPECT_TRUE(path.getHost().isNull());
    ASSERT_EQ(2u, path.getNumberOfNameSpaces());
    EXPECT_TRUE(path.getNameSpaceAt(0) == "root");
    EXPECT_TRUE(path.getNameSpaceAt(1) == "cimv2");
    EXPECT_TRUE(path.getNameSpaceAt(2).isNull());
    EXPECT_TRUE(path.getNameSpaceAt(1000).isNull());
}

TEST(WxnCWexaNameSpacePath, SetNameSpaceAppendsAndSetHostNameReplaces)
{
    CWexaNameSpacePath path(WXNString("a"), WXNString("root"));
    path.setNameSpace(WXNString("a"));
    EXPECT_TRUE(path.getLocalNameSpacePath() == "root/a");
    path.setHostName(WXNString("b"));
    EXPECT_TRUE(path.getHost() == "b");
}

TEST(WxnCWexaNameSpacePath, EqualityIgnoresCaseAndNeedsComponents)
{
    const struct {
        const char* host1;
        const char* ns1;
        const char* host2;
        const char* ns2;
        bool equal;
    } rows[] = {
        {"Host", "Root/CIMV2", "host", "root/cimv2", true},
        {"host", "root/a", "host", "root/b", false},
        {"host", "root/a", "host", "a/root", false},
        {"host", "root/a", "other", "root/a", false},
        {"host", "root", "host", "root/a", false},
        {"host", "", "host", "", false},
        {"", "/root", "", "/root", false},
    };
    for (const auto& row : rows) {
        CWexaNameSpacePath a(WXNString(row.host1), WXNString(row.ns1));
        CWexaNameSpacePath b(WXNString(row.host2), WXNString(row.ns2));
        EXPECT_EQ(row.equal, a == b) << row.host1 << ":" << row.ns1 << " vs " << row.host2 << ":" << row.ns2;
    }
    CWexaNameSpacePath empty(WXNString("h"), WXNString());
    EXPECT_FALSE(empty == empty) << "a path without components equals nothing";
}

TEST(WxnCWexaNameSpacePath, InterfaceDefaults)
{
    BarePath bare;
    EXPECT_TRUE(bare.getHost().isNull());
    EXPECT_EQ(0u, bare.getNumberOfNameSpaces());
    EXPECT_TRUE(bare.getNameSpaceAt(0).isNull());
    EXPECT_TRUE(bare.getLocalNameSpacePath().isNull());
}
