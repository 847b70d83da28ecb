// Shared by the message, request and response reader tests: a log
// destination that records lines, and helpers to read a document.
#ifndef WXN_CIM_MESSAGE_TEST_SUPPORT_H
#define WXN_CIM_MESSAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "WXNCIMMessage.h"
#include "WXNLog.h"

namespace wxnmsgtest {

inline std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data(), s.length()); }

class Recorder : public qumo::log::ILogDestination
{
public:
    struct Line {
        std::string source;
        Severity severity;
        std::string text;
    };
    void log(const char* providerName, Severity severity, uint32_t, const char* msg) override
    {
        lines.push_back({providerName ? providerName : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }

    std::vector<Line> lines;
};

// Registers a recording server log for the test's duration.
class LoggedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        recorder = new Recorder();
        WXNLog::Initialize(WXNLog::CIMOMLOG, recorder, "cimomlog.txt");
    }
    void TearDown() override { WXNLog::close(WXNLog::CIMOMLOG); }

    WXNSmrPtr<WXNCIMMessage> read(const std::string& text)
    {
        std::istringstream in(text);
        return WXNSmrPtr<WXNCIMMessage>(new WXNCIMMessage(in, false, false));
    }

    Recorder* recorder = nullptr;
};

// A request or response body inside CIM and MESSAGE.
inline std::string doc(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
           "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">\n"
           "<MESSAGE ID=\"1001\" PROTOCOLVERSION=\"1.0\">\n" +
           body + "\n</MESSAGE>\n</CIM>\n";
}

}  // namespace wxnmsgtest

#endif
