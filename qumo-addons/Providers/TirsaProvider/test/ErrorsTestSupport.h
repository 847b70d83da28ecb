// Shared by the error tests: the server log recorded in memory (registered
// once per process) and the object layer's text of an exception.
#ifndef TIRSA_ERRORS_TEST_SUPPORT_H
#define TIRSA_ERRORS_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "SecurityTestLog.h"

namespace errtest {

inline sectest::RecordingLog& serverLog()
{
    static sectest::RecordingLog* log = [] {
        sectest::RecordingLog* made = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, made, "cimomlog.txt");
        return made;
    }();
    return *log;
}

inline std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

}  // namespace errtest

#endif
