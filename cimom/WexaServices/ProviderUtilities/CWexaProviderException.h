// CWexaProviderException: the exception of providers and of the CIM value
// model; type "Provider", a CIM status code (WXNCIMStatus) as its code.
// Error instances, when given, travel to the client as CIM error objects and
// are shared, not copied, with every copy of the exception.
#ifndef CWEXA_PROVIDER_EXCEPTION_H
#define CWEXA_PROVIDER_EXCEPTION_H

#include "WXNCIMStatus.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"

class IWexaObject;

class CWexaProviderException : public WexaBaseException {
public:
    // Empty who, no error instances.
    CWexaProviderException(const WXNString& where, const WXNString& message, int code);
    CWexaProviderException(const WXNString& who, const WXNString& where,
                           const WXNString& message, int code);
    CWexaProviderException(const WXNString& who, const WXNString& where,
                           const WXNString& message, int code,
                           const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > >& instances);
    CWexaProviderException(const CWexaProviderException& other);
    ~CWexaProviderException() override;
};

#endif
