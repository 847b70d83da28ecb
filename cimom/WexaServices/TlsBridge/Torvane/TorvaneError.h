// Helpers for the plug-in's failures: every one is a WexaBaseException with
// place "QUMO" and code -1, and a failed toolkit step appends
// "Error code: " and the toolkit's status in decimal.
//
// Stateless; callable from any thread. The status comes from the calling
// thread's toolkit error queue, which these helpers empty.
#ifndef TORVANE_ERROR_H
#define TORVANE_ERROR_H

#include "WXNString.h"
#include "WexaTraceLog.h"

namespace torvane {

// The newest status on this thread's error queue (0 when none), after which
// the queue is emptied so that it cannot mislead a later classification.
unsigned long takeStatus();

// "<message><status>", the status in decimal.
WXNString withStatus(const char* message, unsigned long status);

[[noreturn]] void raise(const char* type, const char* who, const WXNString& message);

// raise() with the message followed by the status taken from the queue.
[[noreturn]] void raiseWithStatus(const char* type, const char* who, const char* message);

// The plug-in's log line through the security log facade. A process whose
// logs are not set up still gets its cryptography: the line is dropped.
void log(const WXNString& source, const WXNString& message, WexaTraceLog::Severity severity,
         WexaTraceLog::Verbosity verbosity);

}  // namespace torvane

#endif
