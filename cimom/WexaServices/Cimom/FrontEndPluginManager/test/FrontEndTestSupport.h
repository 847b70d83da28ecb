// Shared by the front-end and request-handling tests: a log destination
// that records "source|severity|text" lines, and an operation handler
// context for adapters that only keep it.
#ifndef FRONT_END_TEST_SUPPORT_H
#define FRONT_END_TEST_SUPPORT_H

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "IIndicationManager.h"
#include "SecurityTestLog.h"
#include "IWexaClass.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNLog.h"

namespace fetest {

using sectest::RecordingLog;

// Registers recording logs as the server and the security log once per
// process; the log table owns them.
inline RecordingLog& serverLog()
{
    static RecordingLog* server = [] {
        RecordingLog* log = new RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
        return log;
    }();
    return *server;
}

inline RecordingLog& securityLog()
{
    static RecordingLog* security = [] {
        RecordingLog* log = new RecordingLog();
        WXNLog::Initialize(WXNLog::SECURITYLOG, log, "securitylog.txt");
        return log;
    }();
    return *security;
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Adapters of the tests keep the context and never call it.
class UnusedContext : public IWexaOperationHandlerContext {
public:
    State getCurrentState() override { return STARTED; }
    void registerRequest() override {}
    void deRegisterRequest() override {}
    bool logRequest() override { return false; }
    IWexaOperationHandler& getOperationHandler() override { throw std::logic_error("unused"); }
    qumo::IQumoServer& getQumoServer() override { throw std::logic_error("unused"); }
    WXNString getLogDirectory() override { return WXNString(); }
    bool isMatchForInternalOrSystemDigest(const WXNString*, const WXNString&) override
    {
        return false;
    }
    const qumo::PortInfo& getPortInfo() override { throw std::logic_error("unused"); }
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    WXNSmrPtr<IIndicationManager> getIndicationManager() override
    {
        return WXNSmrPtr<IIndicationManager>();
    }
};

}  // namespace fetest

#endif
