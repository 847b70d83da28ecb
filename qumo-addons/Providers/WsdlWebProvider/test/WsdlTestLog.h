// The server log of a whole test program, captured from its start.
#ifndef WSDL_TEST_LOG_H
#define WSDL_TEST_LOG_H

#include <gtest/gtest.h>

#include <vector>

#include "CimWriterTestUtil.h"

namespace wsdltest {

// The server log of the whole test program, captured.
class LogEnvironment : public ::testing::Environment {
public:
    void SetUp() override { log = new cimtest::ServerLog(); }
    void TearDown() override
    {
        delete log;
        log = nullptr;
    }
    static inline cimtest::ServerLog* log = nullptr;
};

inline ::testing::Environment* const logEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogEnvironment());

inline std::vector<cimtest::LogCapture::Line>& logLines()
{
    return LogEnvironment::log->lines;
}

}  // namespace wsdltest

#endif
