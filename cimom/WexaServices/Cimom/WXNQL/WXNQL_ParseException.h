// WXNQL_ParseException: a syntax or naming error found while a query is
// parsed: the parse error number (getCode), the message and the line. A
// plain value, copied freely.
#ifndef WXNQL_PARSE_EXCEPTION_H
#define WXNQL_PARSE_EXCEPTION_H

#include "WXNScalarTypes.h"
#include "WexaBaseException.h"

class WXNQL_ParseException : public WexaBaseException {
public:
    WXNQL_ParseException(WXNuint32 code, const WXNString& message, WXNuint32 lineNr);
    WXNQL_ParseException(const WXNQL_ParseException& other);
    ~WXNQL_ParseException() override;

    // 16 (invalid query) for the numbers 0 to 12, 14 to 17 and 19; else 1.
    WXNuint32 getCIMErrorCode() const;
    WXNuint32 getLineNr() const { return _lineNr; }

private:
    WXNuint32 _lineNr;
};

#endif
