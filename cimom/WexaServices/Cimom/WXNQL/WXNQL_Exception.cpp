#include "WXNQL_Exception.h"

#include "WXNCIMStatus.h"

namespace {
const char* const TypeText = "WXNQL";
}

WXNQL_Exception::WXNQL_Exception(const WXNString& where, const WXNString& message,
                                 QueryErrorCode code, int cimCode)
    : WXNQL_Exception(TypeText, where, message, code, cimCode)
{
}

WXNQL_Exception::WXNQL_Exception(const WXNString& type, const WXNString& where,
                                 const WXNString& message, QueryErrorCode code, int cimCode)
    : WexaBaseException(type, where, WXNString(), message, code),
      _cimCode(cimCode != 0 ? cimCode : cimCodeOf(code))
{
}

WXNQL_Exception::WXNQL_Exception(const WXNQL_Exception& other)
    : WexaBaseException(other), _cimCode(other._cimCode)
{
}

WXNQL_Exception::~WXNQL_Exception() {}

int WXNQL_Exception::getCIMErrorCode() const
{
    return _cimCode;
}

int WXNQL_Exception::cimCodeOf(QueryErrorCode code)
{
    switch (code) {
    case QUERY_SYNTAX:
    case UNKNOWN_SYMBOL:
    case TYPE_MISMATCH:
        return CIM_ERR_INVALID_QUERY;
    case QUERY_FEATURE:
        return CIM_ERR_QUERY_FEATURE_NOT_SUPPORTED;
    case EVALUATION:
    case FETCH:
        break;
    }
    return CIM_ERR_FAILED;
}
