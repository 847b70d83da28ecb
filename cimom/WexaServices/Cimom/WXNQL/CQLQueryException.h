// CQLQueryException: a failure of an operation of the CQL query statement.
// A plain value, copied freely.
#ifndef CQL_QUERY_EXCEPTION_H
#define CQL_QUERY_EXCEPTION_H

#include "WexaBaseException.h"

enum CQLQueryExceptionCode {
    CQL_QUERY_SUCCESS = 0,
    CQL_QUERY_VALIDATE_ERROR = 1,
    CQL_QUERY_VALIDATE_METHOD_NOT_CALLED = 2,
    CQL_QUERY_INVALID_OR_NULL_PARM_ERROR = 3,
    CQL_QUERY_INTERNAL_ERROR = 4,
    CQL_QUERY_ISMATCH_FAILURE = 5
};

class CQLQueryException : public WexaBaseException {
public:
    // The type is "CQL".
    CQLQueryException(const WXNString& where, const WXNString& message, int code);
    CQLQueryException(const CQLQueryException& other);
    ~CQLQueryException() override;
};

#endif
