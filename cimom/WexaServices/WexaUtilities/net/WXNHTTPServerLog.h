// WXNHTTPServerLog: the log lines of the HTTP server's threads and of the
// HTTP client. A line that cannot be written (no log set up) is dropped:
// the connection being served, or the request being made, must not fail
// on it. Callable from any thread.
#ifndef WXN_HTTP_SERVER_LOG_H
#define WXN_HTTP_SERVER_LOG_H

#include "WXNString.h"
#include "WexaTraceLog.h"

class WXNHTTPServerLog {
public:
    // One line to the server log.
    static void log(const char* source, const WXNString& text, WexaTraceLog::Severity severity,
                    WexaTraceLog::Verbosity verbosity = WexaTraceLog::WEXA_DEBUG_HIGH);
    // One line through the security log function (server log, and the
    // security log while security logging is on).
    static void security(const char* location, const WXNString& text,
                         WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity);
    // Whether the server log keeps trace lines; costly lines are built
    // only then.
    static bool traceKept();

private:
    WXNHTTPServerLog() = delete;
};

#endif
