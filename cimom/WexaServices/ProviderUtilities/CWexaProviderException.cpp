#include "CWexaProviderException.h"

CWexaProviderException::CWexaProviderException(const WXNString& where,
                                               const WXNString& message, int code)
    : WexaBaseException(WXNString("Provider"), where, WXNString(), message, code)
{
}

CWexaProviderException::CWexaProviderException(const WXNString& who, const WXNString& where,
                                               const WXNString& message, int code)
    : WexaBaseException(WXNString("Provider"), where, who, message, code)
{
}

CWexaProviderException::CWexaProviderException(
    const WXNString& who, const WXNString& where, const WXNString& message, int code,
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > >& instances)
    : WexaBaseException(WXNString("Provider"), where, who, message, code, instances)
{
}

CWexaProviderException::CWexaProviderException(const CWexaProviderException& other)
    : WexaBaseException(other)
{
}

CWexaProviderException::~CWexaProviderException() {}
