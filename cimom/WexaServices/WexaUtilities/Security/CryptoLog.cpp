#include "CryptoLog.h"

#include <openssl/err.h>

#include "WXNLog.h"

void qumo::crypto::logCryptoError(const char* source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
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
