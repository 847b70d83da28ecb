// ProviderTransaction: the scope of one in-process provider call.
// Construction builds the call's WexaTransactionInfo record (digest, user
// and password of the caller, class and method, time-out, an optional
// output stream), copies over whatever a source record sets, and asks the
// provider to start a transaction with it; release() or the end of the
// scope asks the provider to end it.
//
// A time-out above 0 (seconds) arms the process watchdog, named
// class ":" method, for as long as the record lives; 0 or less arms
// nothing. When startTransaction throws, the exception leaves the
// constructor and no end is sent. When endTransaction throws, release()
// passes the exception on and the transaction stays open, so the
// destructor asks once more; a failure there is logged, never thrown.
//
// Ownership: the provider is referenced, not owned, and must outlive the
// scope; the output stream is not owned either. Thread-safety: one object
// belongs to the one call that made it; it takes no lock.
#ifndef PROVIDER_TRANSACTION_H
#define PROVIDER_TRANSACTION_H

#include <ostream>

#include "IProvider.h"
#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaTransactionInfo.h"

class ProviderTransaction {
public:
    // The IP address is taken and not recorded: the record's address comes
    // only from the source record.
    ProviderTransaction(qumo::IProvider& provider, const WXNString& digest,
                        const WXNString& objectClass, const WXNString& methodName,
                        const WXNString& userName, const WXNString& password,
                        const WXNString& ipAddress, std::ostream* dataStream, int timeout,
                        const WXNSmrPtr<WexaTransactionInfo>& source);
    ProviderTransaction(qumo::IProvider& provider, const WXNString& digest,
                        const WXNString& objectClass, const WXNString& methodName,
                        const WXNString& userName, const WXNString& password, int timeout,
                        const WXNSmrPtr<WexaTransactionInfo>& source);
    ~ProviderTransaction();

    // What the provider's startTransaction returned, possibly null.
    WXNSmrPtr<IWexaTransaction> getTransaction();
    // Ends the transaction once; later calls do nothing.
    void release();

private:
    ProviderTransaction(const ProviderTransaction&) = delete;
    ProviderTransaction& operator=(const ProviderTransaction&) = delete;

    void _start(const WXNString& digest, const WXNString& objectClass,
                const WXNString& methodName, const WXNString& userName,
                const WXNString& password, std::ostream* dataStream, int timeout,
                const WXNSmrPtr<WexaTransactionInfo>& source);

    qumo::IProvider& _provider;
    WXNSmrPtr<IWexaTransaction> _transaction;
    WXNSmrPtr<WexaTransactionInfo> _wexaTransactionInfo;
    bool _transactionValid;
};

#endif
