// WXNHTTPException: a malformed or truncated HTTP message. Type "HTTP"; the
// code says what went wrong (1 end of data, 3 invalid response line).
#ifndef WXN_HTTP_EXCEPTION_H
#define WXN_HTTP_EXCEPTION_H

#include "WexaBaseException.h"

class WXNHTTPException : public WexaBaseException {
public:
    WXNHTTPException(const WXNString& where, const WXNString& message, int code)
        : WexaBaseException("HTTP", where, WXNString(), message, code)
    {
    }
};

#endif
