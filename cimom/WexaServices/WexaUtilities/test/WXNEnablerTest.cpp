// Provider enabling: the context handler's veto with its log line, then the
// omit list of the common directory, matched whole and without regard to
// case.
#include <gtest/gtest.h>

#include <string>

#include "QumoConfigManager.h"
#include "TestContextHandler.h"
#include "WXNEnabler.h"
#include "WXNLog.h"
#include "wxn_test_util.h"

using namespace wxntest;

class WxnEnabler : public ::testing::Test {
protected:
    void SetUp() override {
        TestContextHandler::install();
        TestContextHandler::reset();
        QumoConfigManager::getInstance()->setString("QUMO", "CommonDir", common.path().c_str());
        WXNLog::Initialize(WXNLog::CIMOMLOG, logs.path().c_str(), "cimomlog.txt", "ENABLED",
                           "TRACE_FILE", "WEXA_TRACE", "WEXA_DEBUG_HIGH", 3864000, 3);
    }
    void TearDown() override { WXNLog::close(WXNLog::CIMOMLOG); }

    std::string log() { return readFile(logs / "cimomlog.txt"); }

    TempDir common;
    TempDir logs;
};

TEST_F(WxnEnabler, WithoutOmitListEveryAcceptedProviderIsEnabled)
{
    EXPECT_TRUE(WXNEnabler::IsPackageEnabled("CIMProvider"));
    EXPECT_TRUE(WXNEnabler::IsPackageEnabledEx("CIMProvider"));
    EXPECT_EQ(TestContextHandler::shouldLoadCalls(), 2u);
    EXPECT_EQ(log(), "");
}

TEST_F(WxnEnabler, OmitListLinesMatchWholeWithoutRegardToCase)
{
    writeFile(common / "provider_omit.conf",
              "cimprovider\nBlank \nCRLine\r\n\nTab\tName\nLast");
    struct {
        const char* key;
        bool enabled;
    } cases[] = {
        {"CIMProvider", false}, {"CIMPROVIDER", false}, {"Blank", true},   {"Blank ", false},
        {"CRLine", true},       {"CRLine\r", false},    {"tab\tname", false}, {"LAST", false},
        {"", true},             {"Other", true},        {"cimprovide", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WXNEnabler::IsPackageEnabled(c.key), c.enabled) << "key \"" << c.key << "\"";
        EXPECT_EQ(WXNEnabler::IsPackageEnabledEx(c.key), c.enabled) << "key \"" << c.key << "\"";
    }
    // Omission by the list writes no line.
    EXPECT_EQ(log(), "");
}

TEST_F(WxnEnabler, HandlerRefusalWinsAndIsLogged)
{
    writeFile(common / "provider_omit.conf", "Other\n");
    TestContextHandler::refuseProvider("Refused");
    EXPECT_FALSE(WXNEnabler::IsPackageEnabled("Refused"));
    std::string text = log();
    EXPECT_NE(text.find("-E- WXNEnabler: Not loading provider \"Refused\" : the provider is not enabled.\n"),
              std::string::npos)
        << text;
    // The handler's answer is for the exact key; the list still applies to others.
    EXPECT_TRUE(WXNEnabler::IsPackageEnabled("refused"));
    EXPECT_FALSE(WXNEnabler::IsPackageEnabled("other"));
}

TEST_F(WxnEnabler, HandlerWithoutHooksLeavesTheOmitList)
{
    writeFile(common / "provider_omit.conf", "Omitted\n");
    TestContextHandler::refuseProvider("Refused");
    TestContextHandler::setNoContextUtilities(true);
    EXPECT_TRUE(WXNEnabler::IsPackageEnabled("Refused"));
    EXPECT_FALSE(WXNEnabler::IsPackageEnabled("omitted"));
    EXPECT_EQ(TestContextHandler::shouldLoadCalls(), 0u);
}

TEST_F(WxnEnabler, UnreadableOmitListOmitsNothing)
{
    // A directory of that name cannot be read as lines.
    ASSERT_EQ(::mkdir((common / "provider_omit.conf").c_str(), 0700), 0);
    EXPECT_TRUE(WXNEnabler::IsPackageEnabled("CIMProvider"));
    uint32_t value = 77;
    EXPECT_FALSE(WXNEnabler::GetEnabledPackageValue("CIMProvider", value));
    EXPECT_EQ(value, 77u);
}
