#include "WXNBoundsException.h"

WXNBoundsException::WXNBoundsException()
{
    _message = "Out of Bounds";
    _code = 0;
}

WXNBoundsException::WXNBoundsException(const WXNString& where, const WXNString& message,
                                       long long value)
{
    _type = "Bounds";
    _where = where;
    _message = message;
    _code = static_cast<int32_t>(value);
}
