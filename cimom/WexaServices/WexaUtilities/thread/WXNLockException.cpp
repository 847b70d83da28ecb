#include "WXNLockException.h"

WXNLockException::WXNLockException(const WXNString& where, const WXNString& message,
                                   int32_t code)
    : WexaBaseException()
{
    _type = "LOCK";
    _where = where;
    _message = message;
    _code = code;
}

WXNLockException::~WXNLockException()
{
}
