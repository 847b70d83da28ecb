// One line to the server log for the legacy subscriber classes. A server
// log that is not set up yet (a tool, a test) costs the line, never the
// caller's work.
#ifndef INDICATIONS_LOG_H
#define INDICATIONS_LOG_H

#include "WXNLog.h"

namespace indications {

inline void serverLog(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
    }
}

}  // namespace indications

#endif
