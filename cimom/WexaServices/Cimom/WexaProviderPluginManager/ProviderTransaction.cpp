#include "ProviderTransaction.h"

#include "TransactionScopeSteps.h"
#include "WexaProviderAuthorization.h"

ProviderTransaction::ProviderTransaction(qumo::IProvider& provider, const WXNString& digest,
                                         const WXNString& objectClass,
                                         const WXNString& methodName, const WXNString& userName,
                                         const WXNString& password, const WXNString& /*ipAddress*/,
                                         std::ostream* dataStream, int timeout,
                                         const WXNSmrPtr<WexaTransactionInfo>& source)
    : _provider(provider), _transactionValid(false)
{
    _start(digest, objectClass, methodName, userName, password, dataStream, timeout, source);
}

ProviderTransaction::ProviderTransaction(qumo::IProvider& provider, const WXNString& digest,
                                         const WXNString& objectClass,
                                         const WXNString& methodName, const WXNString& userName,
                                         const WXNString& password, int timeout,
                                         const WXNSmrPtr<WexaTransactionInfo>& source)
    : _provider(provider), _transactionValid(false)
{
    _start(digest, objectClass, methodName, userName, password, nullptr, timeout, source);
}

ProviderTransaction::~ProviderTransaction()
{
    // A throwing end must not escape: during the unwinding of another
    // exception it would end the process.
    TransactionScopeSteps::releaseLoggingFailure(*this, "ProviderTransaction",
                                                 _wexaTransactionInfo);
}

void ProviderTransaction::_start(const WXNString& digest, const WXNString& objectClass,
                                 const WXNString& methodName, const WXNString& userName,
                                 const WXNString& password, std::ostream* dataStream,
                                 int timeout, const WXNSmrPtr<WexaTransactionInfo>& source)
{
    _wexaTransactionInfo = TransactionScopeSteps::recordOf(
        WXNSmrPtr<WexaProviderAuthorization>(
            new WexaProviderAuthorization(digest, userName, password)),
        objectClass, methodName, timeout);
    _wexaTransactionInfo->setDataStream(dataStream);
    _wexaTransactionInfo->adoptValuesFrom(source.Get());
    _transaction = _provider.startTransaction(_wexaTransactionInfo);
    _transactionValid = true;
}

WXNSmrPtr<IWexaTransaction> ProviderTransaction::getTransaction()
{
    return _transaction;
}

void ProviderTransaction::release()
{
    if (!_transactionValid)
        return;
    // Cleared only after a clean end: a throwing end leaves the transaction
    // open, and the destructor asks once more.
    _provider.endTransaction(_transaction);
    _transactionValid = false;
}
