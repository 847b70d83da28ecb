// The start and shutdown watchdog: a phase that outlasts the time-out is
// reported once to the context handler (the shipped handler logs it); a
// watchdog stopped in time, even before it started, reports nothing.
#include <algorithm>

#include "CimomStartTimerThread.h"
#include "CimomTestSupport.h"

namespace {

const char* const TIMED_OUT = "QUMO TimerThread timed out.  Server may be hung, trying to continue...";

size_t reports(const std::vector<std::string>& lines)
{
    std::vector<std::string> quumo = cimomtest::texts(lines, "QUMO");
    return static_cast<size_t>(std::count(quumo.begin(), quumo.end(), TIMED_OUT));
}

void useShippedContextHandler()
{
    cimomtest::setSetting("QumoContextManager", "PluginName", "context_handler");
    cimomtest::takeLog();
}

TEST(CimomStartTimerThread, StalledPhaseIsReportedOnce)
{
    useShippedContextHandler();
    CimomStartTimerThread watchdog(1);
    EXPECT_EQ(1u, watchdog.getTimeOutValue());
    ASSERT_EQ(0, watchdog.start());
    ASSERT_TRUE(watchdog.wait(60000)) << "the watchdog ends after reporting";
    EXPECT_EQ(1u, reports(cimomtest::takeLog()));
    watchdog.stopTimerThread();  // too late: nothing more happens
    EXPECT_EQ(0u, reports(cimomtest::takeLog()));
}

TEST(CimomStartTimerThread, StoppedInTimeReportsNothing)
{
    useShippedContextHandler();
    struct Case {
        const char* name;
        bool stopBeforeStart;
    } cases[] = {{"stopped before start", true}, {"stopped while waiting", false}};
    for (const Case& c : cases) {
        CimomStartTimerThread watchdog(600);
        if (c.stopBeforeStart)
            watchdog.stopTimerThread();
        ASSERT_EQ(0, watchdog.start()) << c.name;
        if (!c.stopBeforeStart)
            watchdog.stopTimerThread();
        EXPECT_TRUE(watchdog.wait(60000)) << c.name << ": ends at once, not after 600 s";
        EXPECT_EQ(0u, reports(cimomtest::takeLog())) << c.name;
    }
}

}  // namespace
