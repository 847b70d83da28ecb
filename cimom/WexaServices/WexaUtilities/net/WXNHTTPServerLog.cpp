#include "WXNHTTPServerLog.h"

#include "QumoSecurityHelper.h"
#include "WXNLog.h"

void WXNHTTPServerLog::log(const char* source, const WXNString& text,
                           WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity)
{
    try {
        WXNLog::log(source, text, severity, verbosity, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void WXNHTTPServerLog::security(const char* location, const WXNString& text,
                                WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity)
{
    try {
        QumoSecurityHelper::log(location, text, severity, verbosity);
    } catch (...) {
    }
}

bool WXNHTTPServerLog::traceKept()
{
    try {
        return WXNLog::getSeverity(WXNLog::CIMOMLOG) >= qumo::log::ILogDestination::LOGSEV_TRACE;
    } catch (...) {
        return false;
    }
}
