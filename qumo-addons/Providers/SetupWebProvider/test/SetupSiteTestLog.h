// The server and security logs of the setup site's unit tests: recording
// logs registered before the first case, whose lines a case may read.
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

inline sectest::RecordingLog*& securityLog()
{
    static sectest::RecordingLog* log = nullptr;
    return log;
}

class ServerLog : public ::testing::Environment {
public:
    void SetUp() override { sectest::recordServerAndSecurityLogs(serverLog(), securityLog()); }
};

// The lines written since the last call, each "source|severity|text\n".
inline std::string takeLog()
{
    return serverLog()->takeText();
}

}  // namespace setuptest

#endif
