#include "WXNNetException.h"

WXNNetException::WXNNetException(const WXNString& message, int code)
    : _message(message), _code(code)
{
}

WXNNetException::WXNNetException(const WXNNetException& other)
    : _message(other._message), _code(other._code)
{
}

WXNNetException& WXNNetException::operator=(const WXNNetException& other)
{
    if (this != &other) {
        _message = other._message;
        _code = other._code;
    }
    return *this;
}

WXNNetException::~WXNNetException() {}

const WXNString& WXNNetException::GetMessageText() const { return _message; }

int WXNNetException::GetErrorCode() const { return _code; }

WXNString WXNNetException::getMessage() const { return _message; }

int WXNNetException::getCode() const { return _code; }
