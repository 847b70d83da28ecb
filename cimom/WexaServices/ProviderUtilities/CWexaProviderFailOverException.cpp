#include "CWexaProviderFailOverException.h"

CWexaProviderFailOverException::CWexaProviderFailOverException(const WXNString& where,
                                                               const WXNString& message,
                                                               int code)
    : WexaBaseException(WXNString("Provider"), where, WXNString(), message, code)
{
}

CWexaProviderFailOverException::CWexaProviderFailOverException(const WXNString& who,
                                                               const WXNString& where,
                                                               const WXNString& message,
                                                               int code)
    : WexaBaseException(WXNString("Provider"), where, who, message, code)
{
}

CWexaProviderFailOverException::CWexaProviderFailOverException(
    const CWexaProviderFailOverException& other)
    : WexaBaseException(other)
{
}

CWexaProviderFailOverException::~CWexaProviderFailOverException() {}
