// WXNQL_Exception: a failure of the query library while it evaluates a
// statement. getCode() is the library's own code; getCIMErrorCode() is the
// CIM status the library assigns to it (a failed instance fetch carries the
// status of the fetch instead). A plain value, copied freely.
#ifndef WXNQL_EXCEPTION_H
#define WXNQL_EXCEPTION_H

#include "WexaBaseException.h"

class WXNQL_Exception : public WexaBaseException {
public:
    enum QueryErrorCode {
        QUERY_SYNTAX = 1,       // not a statement of the language
        QUERY_FEATURE = 2,      // a form of the language this library does not run
        UNKNOWN_SYMBOL = 3,     // a class or property that does not exist
        TYPE_MISMATCH = 4,      // a literal that the property's type cannot hold
        EVALUATION = 5,         // the statement could not be evaluated
        FETCH = 6               // the instances could not be fetched
    };

    // cimCode 0: the status assigned to code.
    WXNQL_Exception(const WXNString& where, const WXNString& message, QueryErrorCode code,
                    int cimCode = 0);
    WXNQL_Exception(const WXNQL_Exception& other);
    ~WXNQL_Exception() override;

    int getCIMErrorCode() const;
    static int cimCodeOf(QueryErrorCode code);

protected:
    WXNQL_Exception(const WXNString& type, const WXNString& where, const WXNString& message,
                    QueryErrorCode code, int cimCode);

private:
    int _cimCode;
};

#endif
