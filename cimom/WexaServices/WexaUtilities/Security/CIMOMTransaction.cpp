#include "CIMOMTransaction.h"

#include <exception>

#include "ISecurityToken.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"

namespace {

// The record arms the watchdog for anything but -1; a time-out of 0 would
// end the server at the watchdog's next check, so only a positive one arms.
int watchdogSeconds(int timeout)
{
    return timeout > 0 ? timeout : -1;
}

WXNSmrPtr<WexaTransactionInfo> recordOf(WXNSmrPtr<WexaProviderAuthorization> authorization,
                                        const WXNString& objectClass,
                                        const WXNString& methodName, int timeout)
{
    return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        authorization, objectClass, methodName, watchdogSeconds(timeout), WXNString(), WXNString(),
        WXNString(), WXNString(), WXNString()));
}

}  // namespace

CIMOMTransaction::CIMOMTransaction(qumo::IProvider& provider,
                                   WXNSmrPtr<IWexaOperation>& operation, int timeout)
    : _provider(provider),
      _wexaTransactionInfo(new WexaTransactionInfo(operation, watchdogSeconds(timeout))),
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
          recordOf(WXNSmrPtr<WexaProviderAuthorization>(new WexaProviderAuthorization(token)),
                   objectClass, methodName, timeout)),
      _transactionValid(false)
{
    _start();
}

CIMOMTransaction::CIMOMTransaction(qumo::IProvider& provider, WXNString digest,
                                   const WXNString& objectClass, const WXNString& methodName,
                                   WXNString userName, WXNString password, int timeout)
    : _provider(provider),
      _wexaTransactionInfo(recordOf(WXNSmrPtr<WexaProviderAuthorization>(
                                        new WexaProviderAuthorization(digest, userName, password)),
                                    objectClass, methodName, timeout)),
      _transactionValid(false)
{
    _start();
}

CIMOMTransaction::~CIMOMTransaction()
{
    try {
        release();
    } catch (const WexaBaseException& e) {
        _logEndFailure(e.getMessage());
    } catch (const std::exception& e) {
        _logEndFailure(e.what());
    } catch (...) {
        _logEndFailure("unknown exception");
    }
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

void CIMOMTransaction::_logEndFailure(const WXNString& reason)
{
    try {
        WXNLog::log("CIMOMTransaction",
                    "The provider transaction of " + _wexaTransactionInfo->getObjectClass() + ":" +
                        _wexaTransactionInfo->getMethodName() + " could not be ended: " + reason,
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW, 0, WXNLog::CIMOMLOG);
    } catch (...) {
        // Nothing may leave a destructor, not even a failing log.
    }
}
