// CWexaProviderException: the exception of providers and of the CIM value;
// kind "Provider", no component, a CIM status code as its code.
#ifndef CWEXA_PROVIDER_EXCEPTION_H
#define CWEXA_PROVIDER_EXCEPTION_H

#include "WexaBaseException.h"

class CWexaProviderException : public WexaBaseException {
public:
    CWexaProviderException(const WXNString& where, const WXNString& message, int code);
    ~CWexaProviderException() override;
};

#endif
