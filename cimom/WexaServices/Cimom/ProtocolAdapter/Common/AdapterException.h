// AdapterException: the exception of the protocol adapters' writers. It
// carries the five values of WexaBaseException and is caught wherever
// that type is caught.
#ifndef ADAPTER_EXCEPTION_H
#define ADAPTER_EXCEPTION_H

#include "WXNString.h"
#include "WexaBaseException.h"

class AdapterException : public WexaBaseException {
public:
    AdapterException() {}
    AdapterException(const AdapterException& other) : WexaBaseException(other) {}
    AdapterException(WXNString type, WXNString where, WXNString who, WXNString message, int code)
        : WexaBaseException(type, where, who, message, code)
    {
    }
};

#endif
