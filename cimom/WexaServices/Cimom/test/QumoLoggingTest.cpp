// The start-up's log set-up from the "Log" settings: the three logs and the
// choice of the HTTP trace's destination (only the exact word LOG sends it
// into the server log).
#include <filesystem>

#include "CimomTestSupport.h"
#include "QumoStartup.h"
#include "WXNLog.h"
#include "wxn_fresh_process.h"

namespace {

struct Case {
    const char* dest;
    uint32_t expected;
    const char* traceFile;
};

void checkDestination(const Case& c)
{
    char dirTemplate[] = "/tmp/qumo-log-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    cimomtest::setSetting("QUMO", "BaseDir", dirTemplate);
    cimomtest::setSetting("Log", "LogDir", "logs");
    cimomtest::setSetting("Security", "SecurityLogDirectory", "logs");
    cimomtest::setSetting("Log", "HTTPTraceDest", c.dest);
    cimomtest::setBoolSetting("Log", "HTTPTraceInput", true);
    std::filesystem::create_directory(std::string(dirTemplate) + "/logs");

    testing::internal::CaptureStdout();
    initializeLogging();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.expected, WXNLog::getHTTPTraceDest()) << c.dest;
    EXPECT_EQ(std::string("HTTP Input Tracing initialized. Messages will be logged to ") + c.traceFile +
                  "\n",
              out)
        << c.dest;
    EXPECT_EQ(WXNString("cimomlog.txt"), WXNLog::getLogFileName(WXNLog::CIMOMLOG));
    EXPECT_EQ(WXNString("securitylog.txt"), WXNLog::getLogFileName(WXNLog::SECURITYLOG));
    std::filesystem::remove_all(dirTemplate);
}

// The logs can be set up once per process.
TEST(QumoLogging, LowerCaseLogKeepsTheOwnTraceLog)
{
    wxn_test::inFreshProcess(
        [] { checkDestination({"log", WXNLog::HTTP_TRACE_LOG, "HTTP_trace.log"}); });
}

TEST(QumoLogging, LogSendsTheTraceIntoTheServerLog)
{
    wxn_test::inFreshProcess([] { checkDestination({"LOG", WXNLog::CIMOMLOG, "cimomlog.txt"}); });
}

}  // namespace
