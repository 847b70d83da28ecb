#include "TransactionScopeSteps.h"

#include "WXNLog.h"

int TransactionScopeSteps::watchdogSeconds(int timeout)
{
    return timeout > 0 ? timeout : -1;
}

WXNSmrPtr<WexaTransactionInfo> TransactionScopeSteps::recordOf(
    const WXNSmrPtr<WexaProviderAuthorization>& authorization, const WXNString& objectClass,
    const WXNString& methodName, int timeout)
{
    return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        authorization, objectClass, methodName, watchdogSeconds(timeout), WXNString(), WXNString(),
        WXNString(), WXNString(), WXNString()));
}

void TransactionScopeSteps::logEndFailure(const char* scopeName,
                                          const WXNSmrPtr<WexaTransactionInfo>& record,
                                          const WXNString& reason) noexcept
{
    try {
        WXNLog::log(scopeName,
                    "The provider transaction of " + record->getObjectClass() + ":" +
                        record->getMethodName() + " could not be ended: " + reason,
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW, 0, WXNLog::CIMOMLOG);
    } catch (...) {
        // Nothing may leave a destructor, not even a failing log.
    }
}
