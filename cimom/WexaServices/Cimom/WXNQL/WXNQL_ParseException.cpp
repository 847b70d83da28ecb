#include "WXNQL_ParseException.h"

WXNQL_ParseException::WXNQL_ParseException(WXNuint32 code, const WXNString& message,
                                           WXNuint32 lineNr)
    : WexaBaseException("parse", "CQL", "", message, static_cast<int32_t>(code)), _lineNr(lineNr)
{
}

WXNQL_ParseException::WXNQL_ParseException(const WXNQL_ParseException& other)
    : WexaBaseException(other), _lineNr(other._lineNr)
{
}

WXNQL_ParseException::~WXNQL_ParseException() {}

WXNuint32 WXNQL_ParseException::getCIMErrorCode() const
{
    const int32_t code = getCode();
    if ((code >= 0 && code <= 12) || (code >= 14 && code <= 17) || code == 19)
        return 16;  // invalid query
    return 1;
}
