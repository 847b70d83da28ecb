#include "TorvaneError.h"

#include "QumoSecurityHelper.h"
#include "WXNLog.h"

#include <openssl/err.h>

#include "WexaBaseException.h"

namespace torvane {

unsigned long takeStatus()
{
    const unsigned long status = ERR_peek_last_error();
    ERR_clear_error();
    return status;
}

WXNString withStatus(const char* message, unsigned long status)
{
    WXNString text(message);
    text += WXNString::ultoa(status);
    return text;
}

void raise(const char* type, const char* who, const WXNString& message)
{
    throw WexaBaseException(type, "QUMO", who, message, -1);
}

void raiseWithStatus(const char* type, const char* who, const char* message)
{
    raise(type, who, withStatus(message, takeStatus()));
}

void log(const WXNString& source, const WXNString& message, WexaTraceLog::Severity severity,
         WexaTraceLog::Verbosity verbosity)
{
    try {
        QumoSecurityHelper::log(source, message, severity, verbosity);
    } catch (const WXNLog::LogException&) {
    }
}

}  // namespace torvane
