#include "WexaProviderTransaction.h"

#include <cstdlib>
#include <exception>

#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "dv_si_version.h"

WexaProviderTransaction::WexaProviderTransaction(qumo::IProvider& provider, const WXNString& digest,
                                                 const WXNString& objectClass, const WXNString& methodName,
                                                 const WXNString& username, const WXNString& password)
    : _provider(provider), _transactionValid(false)
{
    WXNSmrPtr<WexaProviderAuthorization> authorization(new WexaProviderAuthorization(digest, username, password));
    // No time-out: a provider-side call must not start a shutdown timer.
    _wexaTransactionInfo = new WexaTransactionInfo(authorization, objectClass, methodName, -1, "", "", "", "", "");
    _transaction = _provider.startTransaction(_wexaTransactionInfo);
    _transactionValid = true;
}

namespace {

void logEndFailure(const WXNString& text)
{
    // Called from a destructor: a log that is not set up must not turn the
    // failure into a terminate.
    try {
        WXNLog::log("WexaProviderTransaction", "endTransaction failed: " + text, WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

}  // namespace

WexaProviderTransaction::~WexaProviderTransaction()
{
    try {
        release();
    } catch (const WexaBaseException& e) {
        logEndFailure(e.getMessage());
    } catch (const std::exception& e) {
        logEndFailure(e.what());
    } catch (...) {
        logEndFailure("unknown error");
    }
}

void WexaProviderTransaction::release()
{
    if (!_transactionValid)
        return;
    _provider.endTransaction(_transaction);
    _transactionValid = false;
}

WXNSmrPtr<IWexaTransaction> WexaProviderTransaction::getTransaction()
{
    return _transaction;
}

bool WexaProviderGetDllVersion(WXNString& version)
{
    char* text = dv_si_format_version(dv_platform_version, 0, nullptr, 0);
    if (text == nullptr)
        return false;
    version = text;
    free(text);
    return true;
}
