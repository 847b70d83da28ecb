#include "CWexaProviderException.h"

CWexaProviderException::CWexaProviderException(const WXNString& where,
                                               const WXNString& message, int code)
    : WexaBaseException(WXNString("Provider"), where, WXNString(), message, code)
{
}

CWexaProviderException::~CWexaProviderException() {}
