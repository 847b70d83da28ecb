// CWXNCIMException: a CIM error as the CIM-XML client side raises it (the
// ERROR of a response, or a provider manager's own failure): kind "CIM",
// the description and the CIM status code. Plain value, copied when thrown.
#ifndef CWXN_CIM_EXCEPTION_H
#define CWXN_CIM_EXCEPTION_H

#include "WXNString.h"
#include "WexaBaseException.h"

class CWXNCIMException : public WexaBaseException
{
public:
    CWXNCIMException(const WXNString& message, int code);
    CWXNCIMException(const CWXNCIMException& other);
    ~CWXNCIMException() override;
};

#endif
