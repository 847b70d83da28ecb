// IWexaTransaction: the transaction object a provider hands back from
// startTransaction. It carries the call's WexaTransactionInfo record and,
// after the call, the provider's audit records; the bodies here are the
// defaults of a transaction that carries neither. Only derived classes are
// instantiated. The defaults are inline so that every library that passes
// transactions along sees the same ones.
// Shared through WXNSmrPtr; implementations decide their own locking.
#ifndef IWEXA_TRANSACTION_H
#define IWEXA_TRANSACTION_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTransactionAuditInfo.h"
#include "WexaTransactionInfo.h"

class IWexaTransaction {
public:
    typedef WXNValSlist<WXNSmrPtr<WexaTransactionAuditInfo> > AuditInfoList;

    virtual ~IWexaTransaction() = 0;
    // What the provider reports for the audit log about this call, if
    // anything.
    virtual WXNSmrPtr<WexaTransactionAuditInfo> getAuditInfo()
    {
        return WXNSmrPtr<WexaTransactionAuditInfo>();
    }
    // Every audit record of the call, for providers that report several.
    virtual WXNSmrPtr<AuditInfoList> getAllAuditInfo() { return WXNSmrPtr<AuditInfoList>(); }
    // The record of the call; provider transactions return theirs.
    virtual WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() { return WXNSmrPtr<WexaTransactionInfo>(); }
    // The caller's serialized authentication token.
    virtual WXNString getDigest() { return WXNString(); }
    // Whether the provider already wrote the call's output itself.
    virtual void setOutputHandled(bool handled) { _outputHandled = handled; }
    virtual bool getOutputHandled() { return _outputHandled; }

protected:
    IWexaTransaction() : _outputHandled(false) {}

private:
    bool _outputHandled;
};

inline IWexaTransaction::~IWexaTransaction() {}

typedef WXNSmrPtr<IWexaTransaction> WXNTransaction;

#endif
