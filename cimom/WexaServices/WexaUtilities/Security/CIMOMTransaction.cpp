#include "CIMOMTransaction.h"

#include "ISecurityToken.h"
#include "TransactionScopeSteps.h"
#include "WexaProviderAuthorization.h"

CIMOMTransaction::CIMOMTransaction(qumo::IProvider& provider,
                                   WXNSmrPtr<IWexaOperation>& operation, int timeout)
    : _provider(provider),
      _wexaTransactionInfo(
          new WexaTransactionInfo(operation, TransactionScopeSteps::watchdogSeconds(timeout))),
      _transactionValid(false)
{
    _start();
}

CIMOMTransaction::CIMOMTransaction(qumo::IProvider& provider,
                                   const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                   const WXNString& objectClass, const WXNString& methodName,
                                   int timeout)
    : _provider(provider),
      _wexaTransactionInfo(
          TransactionScopeSteps::recordOf(WXNSmrPtr<WexaProviderAuthorization>(
                                              new WexaProviderAuthorization(token)),
                                          objectClass, methodName, timeout)),
      _transactionValid(false)
{
    _start();
}

CIMOMTransaction::CIMOMTransaction(qumo::IProvider& provider, WXNString digest,
                                   const WXNString& objectClass, const WXNString& methodName,
                                   WXNString userName, WXNString password, int timeout)
    : _provider(provider),
      _wexaTransactionInfo(TransactionScopeSteps::recordOf(
          WXNSmrPtr<WexaProviderAuthorization>(
              new WexaProviderAuthorization(digest, userName, password)),
          objectClass, methodName, timeout)),
      _transactionValid(false)
{
    _start();
}

CIMOMTransaction::~CIMOMTransaction()
{
    TransactionScopeSteps::releaseLoggingFailure(*this, "CIMOMTransaction", _wexaTransactionInfo);
}

void CIMOMTransaction::_start()
{
    _transaction = _provider.startTransaction(_wexaTransactionInfo);
    _transactionValid = true;
}

WXNSmrPtr<IWexaTransaction> CIMOMTransaction::getTransaction()
{
    return _transaction;
}

qumo::IProvider& CIMOMTransaction::getProvider() const
{
    return _provider;
}

void CIMOMTransaction::release()
{
    if (!_transactionValid)
        return;
    // Cleared first: a provider whose end throws is not told twice.
    _transactionValid = false;
    _provider.endTransaction(_transaction);
}
