#include "UtilityException.h"

const WXNString UtilityException::UtilityExceptionType("UtilityException");
const WXNString UtilityException::WexalineUtilities("WexaUtilities");

UtilityException::UtilityException(const WXNString& thrownBy, const WXNString& errorMessage,
                                   int32_t errorCode)
    : WexaBaseException("UtilityException", "WexaUtilities", thrownBy, errorMessage, errorCode)
{
}
