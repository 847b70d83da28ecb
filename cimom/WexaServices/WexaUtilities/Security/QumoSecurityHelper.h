// QumoSecurityHelper: the security log function. A line always goes to the
// server log, and also to the security log while the setting
// "SecurityLoggingEnabled" of category "Security" is on (true when absent;
// read on every call). Callable from any thread.
#ifndef QUMOSECURITYHELPER_H
#define QUMOSECURITYHELPER_H

#include "WXNString.h"
#include "WexaTraceLog.h"

class QumoSecurityHelper {
public:
    static void log(const WXNString& source, const WXNString& text, WexaTraceLog::Severity severity,
                    WexaTraceLog::Verbosity verbosity);
    // The same with the source "Security".
    static void log(const WXNString& text, WexaTraceLog::Severity severity,
                    WexaTraceLog::Verbosity verbosity);

    static bool isSecurityLoggingEnabled();
};

#endif
