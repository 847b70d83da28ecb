// WXNHTTPException: the exception of the HTTP layer. Type "HTTP"; where is
// the throwing operation as class::operation; who is empty; the code is a
// WXN_HTTP_ERROR. Thrown by value, caught by reference; copies are cheap.
#ifndef WXN_HTTP_EXCEPTION_H
#define WXN_HTTP_EXCEPTION_H

#include <iosfwd>

#include "WexaBaseException.h"

enum WXN_HTTP_ERROR {
    // No specific error; also what reading a request returns.
    WXN_HTTP_ERROR_UNKNOWN = 0,
    // The first line of a message was empty or missing.
    WXN_HTTP_ERROR_END_OF_DATA_STREAM = 1,
    // The request line did not split into three words, or its URI did not decode.
    WXN_HTTP_ERROR_INVALID_REQUEST_LINE = 2,
    // The status line did not split into protocol, status and reason.
    WXN_HTTP_ERROR_INVALID_RESPONSE_LINE = 3,
    WXN_HTTP_ERROR_TERMINATE_CONNECTION = 4,
    // An error response has already been written.
    WXN_HTTP_ERROR_RETURNING_RESPONSE = 5,
    WXN_HTTP_ERROR_UNAUTHORIZED = 6,
    // The request head exceeded its size allowance.
    WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND = 7,
    WXN_HTTP_ERROR_NOT_FOUND = 8
};

class WXNHTTPException : public WexaBaseException {
public:
    WXNHTTPException(const WXNString& where, const WXNString& message, int code);
    WXNHTTPException(const WXNHTTPException& other);
    ~WXNHTTPException() override;
};

// Writes where, ": ", the message and a line end, and flushes.
std::ostream& operator<<(std::ostream& out, const WXNHTTPException& e);

#endif
