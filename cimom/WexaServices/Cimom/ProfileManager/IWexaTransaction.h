// IWexaTransaction: the transaction object a provider hands back from
// startTransaction. It carries the call's WexaTransactionInfo record and,
// after the call, the provider's audit record; the bodies here are the
// defaults of a transaction that carries neither.
// Shared through WXNSmrPtr; implementations decide their own locking.
#ifndef IWEXA_TRANSACTION_H
#define IWEXA_TRANSACTION_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaTransactionAuditInfo.h"
#include "WexaTransactionInfo.h"

class IWexaTransaction {
public:
    virtual ~IWexaTransaction() {}
    // What the provider reports for the audit log about this call, if
    // anything.
    virtual WXNSmrPtr<WexaTransactionAuditInfo> getAuditInfo()
    {
        return WXNSmrPtr<WexaTransactionAuditInfo>();
    }
    // The record of the call; provider transactions return theirs.
    virtual WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() { return WXNSmrPtr<WexaTransactionInfo>(); }
    // The caller's serialized authentication token.
    virtual WXNString getDigest() { return WXNString(); }

protected:
    IWexaTransaction() {}
};

typedef WXNSmrPtr<IWexaTransaction> WXNTransaction;

#endif
