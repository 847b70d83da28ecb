// Test support: records the server log (CIMOMLOG) for its own lifetime.
#ifndef PROVIDER_UTIL_TEST_LOG_RECORDER_H
#define PROVIDER_UTIL_TEST_LOG_RECORDER_H

#include <string>
#include <vector>

#include "ILogDestination.h"
#include "WXNLog.h"

struct LoggedLine {
    std::string source;
    std::string text;
};

class LogRecorder {
public:
    LogRecorder()
    {
        closeServerLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, new Destination(&lines), "recorded");
    }
    ~LogRecorder() { closeServerLog(); }

    size_t count(const std::string& fragment) const
    {
        size_t n = 0;
        for (const LoggedLine& line : lines)
            n += line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }

    // The lines of one source, without other components' reports.
    std::vector<LoggedLine> from(const std::string& source) const
    {
        std::vector<LoggedLine> mine;
        for (const LoggedLine& line : lines)
            if (line.source == source)
                mine.push_back(line);
        return mine;
    }

    std::vector<LoggedLine> lines;

private:
    class Destination : public qumo::log::ILogDestination {
    public:
        explicit Destination(std::vector<LoggedLine>* lines) : _lines(lines) {}
        void log(const char* source, Severity, uint32_t, const char* msg) override
        {
            _lines->push_back(LoggedLine{source ? source : "", msg ? msg : ""});
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}

    private:
        std::vector<LoggedLine>* _lines;
    };

    static void closeServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (const WXNLog::LogNotInitializedException&) {
        }
    }
};

#endif
