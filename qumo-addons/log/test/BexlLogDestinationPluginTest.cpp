// The plug-in as the server's log facade loads and uses it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "wxn_test_util.h"

namespace {

TEST(BexlLogDestinationPlugin, TheServerLogWritesThroughThePlugIn)
{
    wxntest::TempDir dir;
    QumoConfigManager::getInstance()->setString("Log", "LogDestination", "bexl_logdest");
    WXNLog::Initialize(WXNLog::CIMOMLOG, dir.path().c_str(), "cimomlog.txt", "", "",
                       "WEXA_WARNING", "WEXA_DEBUG_LOW", 1000000, 3);
    // The facade sets the configured severity right after creating it.
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_WARNING, WXNLog::getSeverity(WXNLog::CIMOMLOG));

    WXNLog::log("Server", "not written", WexaTraceLog::WEXA_INFORMATION,
                WexaTraceLog::WEXA_DEBUG_LOW, 0, WXNLog::CIMOMLOG);
    WXNLog::log("Server", "50% written", WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW,
                0, WXNLog::CIMOMLOG);
    const std::string text = wxntest::readFile(dir / "cimomlog.txt");
    EXPECT_TRUE(std::regex_match(text, std::regex("[^\n]+ -\\d+-W- Server: 50% written\n"))) << text;
    WXNLog::close(WXNLog::CIMOMLOG);
}

}  // namespace
