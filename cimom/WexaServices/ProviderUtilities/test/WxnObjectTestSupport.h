// Small builders and a capturing log destination for the object-model
// tests.
#ifndef WXN_OBJECT_TEST_SUPPORT_H
#define WXN_OBJECT_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "ILogDestination.h"
#include "WXNLog.h"

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > TestPropertyList;

inline WXNSmrPtr<IWexaValue> textValue(const char* text)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(text)));
}

inline WXNSmrPtr<IWexaProperty> textProperty(const char* name, const char* text, bool isKey)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(name), textValue(text), isKey));
}

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

struct CapturedLine {
    std::string source;
    int severity;
    std::string text;
};

// Registered as the server log for the life of the fixture that owns it.
class CapturingDestination : public qumo::log::ILogDestination {
public:
    explicit CapturingDestination(std::vector<CapturedLine>* lines) : _lines(lines) {}
    void log(const char* providerName, Severity severity, uint32_t, const char* msg) override
    {
        _lines->push_back(CapturedLine{providerName ? providerName : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

private:
    std::vector<CapturedLine>* _lines;
};

class ServerLogCapture {
public:
    ServerLogCapture()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
        WXNLog::Initialize(WXNLog::CIMOMLOG, new CapturingDestination(&lines), "capture");
    }
    ~ServerLogCapture()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }
    size_t count(const std::string& source, int severity) const
    {
        size_t n = 0;
        for (const CapturedLine& line : lines)
            if (line.source == source && line.severity == severity)
                ++n;
        return n;
    }

    std::vector<CapturedLine> lines;
};

#endif
