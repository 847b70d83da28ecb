// WXNQL_Exception: a failure of the query library's semantic checks or of
// evaluation. getCode() is the library's own code; getCIMErrorCode() the
// server status it stands for. A plain value, copied and thrown by value.
#ifndef WXNQL_EXCEPTION_H
#define WXNQL_EXCEPTION_H

#include "WXNScalarTypes.h"
#include "WXNString.h"
#include "WexaBaseException.h"

class WXNQL_Exception : public WexaBaseException {
public:
    enum WXNQL_ExceptionCode : int {
        WXNQL_INVALID_COLUMN_NAME = 0,
        WXNQL_ROW_COLUMN_ENTRIES_MISMATCH = 1,
        WXNQL_INCORRECT_SELECT_STATEMENT = 2,
        WXNQL_INTERNAL_ERROR = 3,
        WXNQL_UNDEFINED_SYMBOL = 4,
        WXNQL_UNIDENTIFIED_IDENTIFIER = 5,
        WXNQL_INVALID_DATA_TYPE = 6
    };

    WXNQL_Exception(WXNQL_ExceptionCode code, const WXNString& message);
    WXNQL_Exception(const WXNQL_Exception& other);
    ~WXNQL_Exception() override;

    // 4 for codes 0 and 1, 16 (invalid query) for 2, 4, 5 and 6, else 1.
    WXNuint32 getCIMErrorCode() const;
};

#endif
