#include "WXNQL_ParseException.h"

WXNQL_ParseException::WXNQL_ParseException(const WXNString& where, const WXNString& message,
                                           QueryErrorCode code)
    : WXNQL_Exception("WXNQL_Parse", where, message, code, 0)
{
}

WXNQL_ParseException::WXNQL_ParseException(const WXNQL_ParseException& other)
    : WXNQL_Exception(other)
{
}

WXNQL_ParseException::~WXNQL_ParseException() {}
