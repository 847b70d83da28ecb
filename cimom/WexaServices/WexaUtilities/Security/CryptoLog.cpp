#include "CryptoLog.h"

#include <openssl/err.h>

#include "WXNLog.h"

void qumo::crypto::logCryptoError(const char* source, const WXNString& text)
{
    // A process without a server log (a tool, a test) loses the line, as
    // the TLS adapter's own lines are lost there; the caller still sees
    // the failure in what it gets back.
    try {
        WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
    }
}

WXNString qumo::crypto::takeOpenSslError(const char* whenNone)
{
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return WXNString(whenNone);
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return WXNString(text);
}
