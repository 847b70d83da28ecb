#include "WXNXMLError.h"

WXNXMLError::WXNXMLError(const WXNString& msg) : _msg(msg) {}

WXNXMLError::WXNXMLError(const WXNXMLError& other) : _msg(other._msg) {}

WXNXMLError::~WXNXMLError() {}

WXNString WXNXMLError::GetErrorMessage() const
{
    return _msg;
}
