// UtilityException: raised by the file utilities, file transactions and
// storage-processor file names. Kind "UtilityException", location
// "WexaUtilities", component the thrower; codes 27138 to 27141.
#ifndef UTILITYEXCEPTION_H
#define UTILITYEXCEPTION_H

#include <cstdint>

#include "WexaBaseException.h"

class UtilityException : public WexaBaseException {
public:
    static const WXNString UtilityExceptionType;   // "UtilityException"
    static const WXNString WexalineUtilities;      // "WexaUtilities"

    UtilityException(const WXNString& thrownBy, const WXNString& errorMessage, int32_t errorCode);
};

#endif
