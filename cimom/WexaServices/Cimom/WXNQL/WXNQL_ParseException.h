// WXNQL_ParseException: a statement that the parser does not accept, by its
// syntax, by a form it does not run, or by a class or property it cannot
// resolve. A plain value, copied freely.
#ifndef WXNQL_PARSE_EXCEPTION_H
#define WXNQL_PARSE_EXCEPTION_H

#include "WXNQL_Exception.h"

class WXNQL_ParseException : public WXNQL_Exception {
public:
    WXNQL_ParseException(const WXNString& where, const WXNString& message, QueryErrorCode code);
    WXNQL_ParseException(const WXNQL_ParseException& other);
    ~WXNQL_ParseException() override;
};

#endif
