// CWexaProviderFailOverException: thrown by a provider that wants the
// request served by the peer node. Its type text is "Provider", like the
// ordinary provider exception: catch sites tell the two apart by class.
#ifndef CWEXA_PROVIDER_FAILOVER_EXCEPTION_H
#define CWEXA_PROVIDER_FAILOVER_EXCEPTION_H

#include "WXNCIMStatus.h"
#include "WexaBaseException.h"

class CWexaProviderFailOverException : public WexaBaseException {
public:
    // Empty who.
    CWexaProviderFailOverException(const WXNString& where, const WXNString& message, int code);
    CWexaProviderFailOverException(const WXNString& who, const WXNString& where,
                                   const WXNString& message, int code);
    CWexaProviderFailOverException(const CWexaProviderFailOverException& other);
    ~CWexaProviderFailOverException() override;
};

#endif
