// WexaProviderTransaction: opens a transaction on one provider for one call
// and ends it exactly once, at release() or destruction. The provider must
// outlive this object. Not thread-safe: one caller uses it at a time.
//
// WexaProviderGetDllVersion: the platform libraries' version text, which
// providers report from getVersion.
#ifndef WEXA_PROVIDER_TRANSACTION_H
#define WEXA_PROVIDER_TRANSACTION_H

#include "IProvider.h"
#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaTransactionInfo.h"

class WexaProviderTransaction {
public:
    // Calls provider.startTransaction; its exceptions pass to the caller and
    // leave nothing to end.
    WexaProviderTransaction(qumo::IProvider& provider, const WXNString& digest, const WXNString& objectClass,
                            const WXNString& methodName, const WXNString& username, const WXNString& password);
    // Ends the transaction if still open; an endTransaction failure here is
    // logged, not thrown.
    ~WexaProviderTransaction();

    // Ends the transaction if still open. If endTransaction throws, the
    // transaction stays open and the exception reaches the caller.
    void release();
    // The provider's transaction, shared; null only if the provider gave null.
    WXNSmrPtr<IWexaTransaction> getTransaction();

private:
    WexaProviderTransaction(const WexaProviderTransaction&);
    WexaProviderTransaction& operator=(const WexaProviderTransaction&);

    qumo::IProvider& _provider;
    WXNSmrPtr<IWexaTransaction> _transaction;
    WXNSmrPtr<WexaTransactionInfo> _wexaTransactionInfo;
    bool _transactionValid;
};

// Fills version and answers true, or answers false and leaves it alone when
// the platform has no version text.
bool WexaProviderGetDllVersion(WXNString& version);

#endif
