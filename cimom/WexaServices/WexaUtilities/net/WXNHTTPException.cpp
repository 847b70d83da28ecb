#include "WXNHTTPException.h"

#include <ostream>

WXNHTTPException::WXNHTTPException(const WXNString& where, const WXNString& message, int code)
    : WexaBaseException("HTTP", where, WXNString(), message, code)
{
}

WXNHTTPException::WXNHTTPException(const WXNHTTPException& other) : WexaBaseException(other) {}

WXNHTTPException::~WXNHTTPException() {}

std::ostream& operator<<(std::ostream& out, const WXNHTTPException& e)
{
    out << e.getWhere() << ": " << e.getMessage() << std::endl;
    return out;
}
