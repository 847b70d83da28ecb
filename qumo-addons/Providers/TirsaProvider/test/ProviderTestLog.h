// The bridge's lines of the server log, kept for tests as "severity|text"
// (the server log of the test process is this destination). Header only.
#ifndef TIRSA_PROVIDER_TEST_PROVIDERTESTLOG_H
#define TIRSA_PROVIDER_TEST_PROVIDERTESTLOG_H

#include <mutex>
#include <string>
#include <vector>

#include "ILogDestination.h"
#include "WXNLog.h"

namespace tirsaprovtest {

class RecordingLog : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        if (std::string(source ? source : "") != "TirsaProvider")
            return;
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::to_string(severity) + "|" + (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

// Installed as the server log on first use, for the life of the process.
inline RecordingLog& serverLog()
{
    static RecordingLog* log = [] {
        RecordingLog* made = new RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, made, "cimomlog.txt");
        return made;
    }();
    return *log;
}

}  // namespace tirsaprovtest

#endif
