// WXNEMLog: audit records reach the context handler's LogAuditMessage
// unchanged, from any number of threads; without a context handler the
// server stops. WXNReg answers "not present" for every name.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "TestContextHandler.h"
#include "WXNAuditLog.h"
#include "WXNEMLog.h"
#include "WXNReg.h"

namespace {

class WxnEMLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestContextHandler::install();
        TestContextHandler::reset();
    }
    void TearDown() override { TestContextHandler::reset(); }
};

TEST_F(WxnEMLog, RecordsReachTheContextHandlerUnchanged)
{
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    const WXNString denied =
        WXNAuditLog::accessDeniedMessage("admin", "Disk", "192.0.2.1");

    struct Case {
        uint32_t code;
        uint32_t severity;
        std::string text;
        uint32_t category;
        uint32_t timeStamp;
    } cases[] = {
        // The refused requestor, as the provider request layer reports it.
        {WXNAuditLog::AUDIT_GENERAL_FAILURE, 1, std::string(denied.data(), denied.length()), 2,
         now},
        // Every field distinct and at its edges, so no two can swap unseen.
        {4294967295u, 0, "", 7, 0},
        {0, 4294967295u, "caf\xc3\xa9 \"quoted\" <tag> & 100%", 4294967295u, 123456789},
        {17922, 3, std::string(5000, 'x'), 0, 4294967295u},
    };
    for (const Case& c : cases)
        WXNEMLog::log(c.code, c.severity, WXNString(c.text.data(), c.text.size()), c.category,
                      c.timeStamp);

    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), TestContextHandler::auditCount());
    for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TestContextHandler::AuditRecord r;
        ASSERT_TRUE(TestContextHandler::auditRecord(i, r)) << "record " << i;
        EXPECT_EQ(cases[i].code, r.code) << "record " << i;
        EXPECT_EQ(cases[i].severity, r.severity) << "record " << i;
        EXPECT_EQ(cases[i].text, r.text) << "record " << i;
        EXPECT_EQ(cases[i].category, r.category) << "record " << i;
        EXPECT_EQ(cases[i].timeStamp, r.timeStamp) << "record " << i;
    }
}

TEST_F(WxnEMLog, ConcurrentCallersLoseNoRecord)
{
    // Start-up loads the context handler on the main thread before any
    // request thread runs; the loader relies on that.
    ASSERT_FALSE(qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager().IsNull());
    const int threads = 8;
    const int perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                std::string text = "thread " + std::to_string(t) + " record " + std::to_string(i);
                WXNEMLog::log(17984, 1, text.c_str(), 2, static_cast<uint32_t>(t * 1000 + i));
            }
        });
    }
    for (std::thread& w : workers)
        w.join();

    ASSERT_EQ(static_cast<unsigned int>(threads * perThread), TestContextHandler::auditCount());
    std::set<std::pair<uint32_t, std::string> > seen;
    for (unsigned int i = 0; i < TestContextHandler::auditCount(); ++i) {
        TestContextHandler::AuditRecord r;
        ASSERT_TRUE(TestContextHandler::auditRecord(i, r));
        int t = static_cast<int>(r.timeStamp / 1000);
        int n = static_cast<int>(r.timeStamp % 1000);
        EXPECT_EQ("thread " + std::to_string(t) + " record " + std::to_string(n), r.text);
        seen.insert(std::make_pair(r.timeStamp, r.text));
    }
    EXPECT_EQ(static_cast<size_t>(threads * perThread), seen.size());
}

TEST_F(WxnEMLog, HandlerWithoutUtilitiesTakesNothing)
{
    TestContextHandler::setNoContextUtilities(true);
    WXNEMLog::log(17984, 1, "dropped", 2, 1);
    EXPECT_EQ(0u, TestContextHandler::auditCount());

    TestContextHandler::setNoContextUtilities(false);
    WXNEMLog::log(17920, 1, "kept", 2, 2);
    ASSERT_EQ(1u, TestContextHandler::auditCount());
    TestContextHandler::AuditRecord r;
    ASSERT_TRUE(TestContextHandler::auditRecord(0, r));
    EXPECT_EQ("kept", r.text);
}

TEST(WxnEMLogNoHandler, ServerStopsWhenNoContextHandlerLoads)
{
    // A fresh process, so no earlier test has loaded a handler already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The loader reports on standard output; the check reads stderr.
            ::dup2(2, 1);
            QumoConfigManager::getInstance()->setString("QumoContextManager", "PluginName",
                                                        "wxnemlognosuchhandler");
            WXNEMLog::log(17984, 1, "never delivered", 2, 0);
            std::fputs("log returned\n", stderr);
            ::_exit(77);
        },
        ::testing::ExitedWithCode(1),
        "-E- Could not initialize the platform specific context manager\\. \n");
}

TEST(WxnReg, EveryNameIsNotPresent)
{
    const char* names[] = {nullptr, "", "Edition", "edition", "SomeOtherValue"};
    for (const char* n : names)
        EXPECT_EQ(4294967295u, WXNReg::GetTessikRegVal(n)) << (n ? n : "(null)");
}

} // namespace
