// CWXNCIMFailoverException: a provider call asked for fail-over to the peer
// node. Carries the provider's error and, when contacting the peer failed as
// well, the peer's error. Plain value, copied when thrown.
#ifndef CWXN_CIM_FAILOVER_EXCEPTION_H
#define CWXN_CIM_FAILOVER_EXCEPTION_H

#include "WXNString.h"
#include "WexaBaseException.h"

class CWXNCIMFailoverException : public WexaBaseException
{
public:
    CWXNCIMFailoverException(const WXNString& message, int code);
    CWXNCIMFailoverException(const WXNString& message, int code, const WXNString& peerMessage, int peerCode);
    CWXNCIMFailoverException(const CWXNCIMFailoverException& other);
    CWXNCIMFailoverException& operator=(const CWXNCIMFailoverException& other);
    ~CWXNCIMFailoverException() override;

    // "UnKnown" when empty.
    WXNString getPeerType() const;
    // "CIMOM" when empty.
    WXNString getPeerWhere() const;
    // "CIMOM" when empty.
    WXNString getPeerWho() const;
    WXNString getPeerMessage() const { return _peerMessage; }
    int getPeerCode() const { return _peerCode; }
    bool isPeerInfoValid() const { return _peerInfoValid; }

private:
    WXNString _peerType;
    WXNString _peerWhere;
    WXNString _peerWho;
    WXNString _peerMessage;
    int _peerCode;
    bool _peerInfoValid;
};

#endif
