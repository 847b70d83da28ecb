// WXNSNMPException: a failure of the SNMP client's BER encoding or decoding
// (type "SNMP"). The code is the client's result code for the failure. The
// client catches it and returns the code; it never leaves the client's
// public operations. Plain value; copyable.
#ifndef WXN_SNMP_EXCEPTION_H
#define WXN_SNMP_EXCEPTION_H

#include "WexaBaseException.h"

class WXNSNMPException : public WexaBaseException {
public:
    WXNSNMPException(const WXNString& message, int code);

    const WXNString& GetMessageText() const { return _message; }
    int GetErrorCode() const { return _code; }
};

#endif
