// A log destination that keeps its lines as "source|severity|text", for
// the security tests, the registering of two of them as the server and
// the security log, and a process's one recorded security log.
#ifndef SECURITY_TEST_LOG_H
#define SECURITY_TEST_LOG_H

#include <mutex>
#include <string>
#include <vector>

#include "ILogDestination.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"

namespace sectest {

class RecordingLog : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _lines.push_back(std::string(source ? source : "") + "|" + std::to_string(severity) + "|" +
                         (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<std::string> out;
        out.swap(_lines);
        return out;
    }
    // The same as one text, each line ended by a newline.
    std::string takeText()
    {
        std::string text;
        for (const std::string& line : take())
            text += line + "\n";
        return text;
    }

private:
    std::mutex _lock;
    std::vector<std::string> _lines;
};

// Registers new recording logs as the server and the security log; the
// log table owns them.
inline void recordServerAndSecurityLogs(RecordingLog*& server, RecordingLog*& security)
{
    server = new RecordingLog();
    security = new RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, server, "cimomlog.txt");
    WXNLog::Initialize(WXNLog::SECURITYLOG, security, "securitylog.txt");
}

// The security log, recorded from the first call on with security logging
// on (a log is registered once in a process), emptied of what it held.
inline RecordingLog* recordedSecurityLog()
{
    static RecordingLog* security = [] {
        RecordingLog* server = nullptr;
        RecordingLog* recorded = nullptr;
        recordServerAndSecurityLogs(server, recorded);
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", true);
        return recorded;
    }();
    security->take();
    return security;
}

}  // namespace sectest

#endif
