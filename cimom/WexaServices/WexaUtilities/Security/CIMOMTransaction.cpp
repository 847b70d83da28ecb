#include "CIMOMTransaction.h"

#include "AuthenticationHelper.h"
#include "ISecurityToken.h"
#include "ProviderCallRequestor.h"
#include "TransactionScopeSteps.h"
#include "WexaProviderAuthorization.h"

namespace {

WXNSmrPtr<qumo::security::ISecurityToken> tokenOf(const WXNSmrPtr<WexaTransactionInfo>& record)
{
    WXNSmrPtr<WexaProviderAuthorization> authorization = record->getProviderAuthorization();
    return authorization.IsNull() ? WXNSmrPtr<qumo::security::ISecurityToken>()
                                  : authorization->getSecurityToken();
}

WXNString userOf(const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    WXNString user;
    if (!token.IsNull())
        token->getAttributeByName(AuthenticationHelper::USER_NAME, user);
    return user;
}

}  // namespace

CIMOMTransaction::CIMOMTransaction(qumo::IProvider& provider,
                                   WXNSmrPtr<IWexaOperation>& operation, int timeout)
    : _provider(provider),
      _wexaTransactionInfo(
          new WexaTransactionInfo(operation, TransactionScopeSteps::watchdogSeconds(timeout))),
      _transactionValid(false),
      _origin(_wexaTransactionInfo->getIPAddress(), userOf(tokenOf(_wexaTransactionInfo)))
{
    ProviderCallRequestor::enter(this, tokenOf(_wexaTransactionInfo), false);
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
      _transactionValid(false),
      _origin(WXNString(), userOf(token))
{
    // Without a token the server calls for itself (a restore at start-up).
    ProviderCallRequestor::enter(this, token, token.IsNull());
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
      _transactionValid(false),
      _origin(WXNString(), userName)
{
    ProviderCallRequestor::enter(this, WXNSmrPtr<qumo::security::ISecurityToken>(), false);
    _start();
}

CIMOMTransaction::~CIMOMTransaction()
{
    TransactionScopeSteps::releaseLoggingFailure(*this, "CIMOMTransaction", _wexaTransactionInfo);
    ProviderCallRequestor::leave(this);
}

void CIMOMTransaction::_start()
{
    // A start that throws leaves the constructor: no destructor closes the
    // record then.
    try {
        _transaction = _provider.startTransaction(_wexaTransactionInfo);
    } catch (...) {
        ProviderCallRequestor::leave(this);
        throw;
    }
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
