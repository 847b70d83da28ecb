#include "WXNQL_Exception.h"

WXNQL_Exception::WXNQL_Exception(WXNQL_ExceptionCode code, const WXNString& message)
    : WexaBaseException("CQL_Runtime", "CQL", WXNString(), message, code)
{
}

WXNQL_Exception::WXNQL_Exception(const WXNQL_Exception& other) : WexaBaseException(other) {}

WXNQL_Exception::~WXNQL_Exception() {}

WXNuint32 WXNQL_Exception::getCIMErrorCode() const
{
    switch (getCode()) {
    case WXNQL_INVALID_COLUMN_NAME:
    case WXNQL_ROW_COLUMN_ENTRIES_MISMATCH:
        return 4;
    case WXNQL_INCORRECT_SELECT_STATEMENT:
    case WXNQL_UNDEFINED_SYMBOL:
    case WXNQL_UNIDENTIFIED_IDENTIFIER:
    case WXNQL_INVALID_DATA_TYPE:
        return 16;
    default:
        return 1;
    }
}
