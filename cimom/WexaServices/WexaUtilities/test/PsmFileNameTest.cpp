// Storage-processor file names: reduction to the last path component and
// the per-processor prefix asked of the test context handler.
#include <gtest/gtest.h>

#include "PsmFileName.h"
#include "TestContextHandler.h"
#include "wxn_test_util.h"

using namespace wxntest;

class WxnPsmFileName : public ::testing::Test {
protected:
    void SetUp() override {
        TestContextHandler::install();
        TestContextHandler::reset();
    }
};

TEST_F(WxnPsmFileName, KeepsTheLastNonEmptyPathComponent)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"cert.pem", "cert.pem"},     {"a/b/c.pem", "c.pem"}, {"C:\\x\\c.pem", "c.pem"},
        {"a/b/", "b"},                {"/x\\y/z", "z"},       {"/", "/"},
        {"//\\", "//\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(PsmFileName(c.in, false).name()), c.out) << c.in;
    // Without the flag the context handler is not asked.
    EXPECT_EQ(TestContextHandler::spidCalls(), 0u);
}

TEST_F(WxnPsmFileName, PrefixNamesTheStorageProcessor)
{
    EXPECT_EQ(str(PsmFileName("/x/y/cert.pem", true).name()), "spa-cert.pem");
    TestContextHandler::setSPID(1);
    EXPECT_EQ(str(PsmFileName("/x/y/cert.pem", true).name()), "spb-cert.pem");
    TestContextHandler::setSPID(0x80000000u);
    EXPECT_EQ(str(PsmFileName("cert.pem", true).name()), "spb-cert.pem");
    EXPECT_EQ(str(PsmFileName::SPA_TAG), "spa-");
    EXPECT_EQ(str(PsmFileName::SPB_TAG), "spb-");
}

TEST_F(WxnPsmFileName, EmptyNameIsRefused)
{
    EXPECT_EQ(utilityFailure([] { PsmFileName p("", true); }),
              "PsmFileName::PsmFileName|Cannot construct a PSM file name from an empty string|27139");
    EXPECT_EQ(utilityFailure([] { PsmFileName p(WXNString(), false); }),
              "PsmFileName::PsmFileName|Cannot construct a PSM file name from an empty string|27139");
}
