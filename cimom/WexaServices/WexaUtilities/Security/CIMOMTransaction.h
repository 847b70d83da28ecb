// CIMOMTransaction: the scope of one provider call. Construction builds the
// call's WexaTransactionInfo record (who calls, for which class and
// operation, how long it may take) and asks the provider to start a
// transaction with it; the caller hands getTransaction() to every provider
// operation of the call; release() or the end of the scope tells the
// provider to end the transaction, exactly once.
//
// A time-out above 0 (seconds) arms the process watchdog, named
// class ":" operation, for as long as the record lives; 0 or less arms
// nothing. When startTransaction throws, the exception leaves the
// constructor and no end is sent.
//
// For as long as it lives, the changes a provider makes on this thread are
// the caller's: it opens the thread's change origin (SecurityChangeLog.h)
// with the caller's account and, from an operation, the client's address.
//
// Ownership: the provider is referenced, not owned, and must outlive the
// scope. The provider may keep its own references to the record and the
// transaction.
//
// Thread-safety: one object belongs to one thread; it takes no lock.
#ifndef CIMOM_TRANSACTION_H
#define CIMOM_TRANSACTION_H

#include "IProvider.h"
#include "IWexaOperation.h"
#include "IWexaTransaction.h"
#include "SecurityChangeLog.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaTransactionInfo.h"

namespace qumo {
namespace security {
class ISecurityToken;
}
}  // namespace qumo

class CIMOMTransaction {
public:
    // The record draws the caller, class, operation, addresses and query
    // from the operation.
    CIMOMTransaction(qumo::IProvider& provider, WXNSmrPtr<IWexaOperation>& operation, int timeout);
    // The caller's security token; no addresses or query.
    CIMOMTransaction(qumo::IProvider& provider,
                     const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                     const WXNString& objectClass, const WXNString& methodName, int timeout);
    // Stored credentials; no token, addresses or query.
    CIMOMTransaction(qumo::IProvider& provider, WXNString digest, const WXNString& objectClass,
                     const WXNString& methodName, WXNString userName, WXNString password,
                     int timeout);
    // Ends a transaction not yet released; a failure to end it is logged,
    // never thrown.
    ~CIMOMTransaction();

    // What the provider returned, possibly null.
    WXNSmrPtr<IWexaTransaction> getTransaction();
    // The call's record, which carries the watchdog.
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() const { return _wexaTransactionInfo; }
    qumo::IProvider& getProvider() const;
    // Ends the transaction on the first call only; later calls do nothing,
    // also when the provider's endTransaction threw.
    void release();

private:
    CIMOMTransaction(const CIMOMTransaction&) = delete;
    CIMOMTransaction& operator=(const CIMOMTransaction&) = delete;

    void _start();

    qumo::IProvider& _provider;
    WXNSmrPtr<IWexaTransaction> _transaction;
    WXNSmrPtr<WexaTransactionInfo> _wexaTransactionInfo;
    bool _transactionValid;
    SecurityChangeLog::Origin _origin;
};

#endif
