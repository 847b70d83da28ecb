// The server log of the setup site's unit tests: a recording log
// registered before the first case, whose lines a case may read.
#ifndef SETUP_SITE_TEST_LOG_H
#define SETUP_SITE_TEST_LOG_H

#include <gtest/gtest.h>

#include "SecurityTestLog.h"

namespace setuptest {

inline sectest::RecordingLog*& serverLog()
{
    static sectest::RecordingLog* log = nullptr;
    return log;
}

class ServerLog : public ::testing::Environment {
public:
    void SetUp() override
    {
        serverLog() = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, serverLog(), "cimomlog.txt");
    }
};

// The lines written since the last call, each "source|severity|text\n".
inline std::string takeLog()
{
    return serverLog()->takeText();
}

}  // namespace setuptest

#endif
