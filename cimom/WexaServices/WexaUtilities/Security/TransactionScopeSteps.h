// TransactionScopeSteps: the steps shared by the scopes that bracket one
// provider call (CIMOMTransaction, ProviderTransaction): the watchdog rule
// for a time-out, the record of a caller known by credentials or token, and
// the destructor's end that never throws.
//
// Stateless; every function may be called from any thread.
#ifndef TRANSACTION_SCOPE_STEPS_H
#define TRANSACTION_SCOPE_STEPS_H

#include <exception>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

class TransactionScopeSteps {
public:
    // The time-out the record is given: a time-out of 0 would end the
    // server at the watchdog's next check, so only a positive one arms it.
    static int watchdogSeconds(int timeout);

    // A record with the authorization, class, method and time-out, and
    // empty addresses and query.
    static WXNSmrPtr<WexaTransactionInfo> recordOf(
        const WXNSmrPtr<WexaProviderAuthorization>& authorization, const WXNString& objectClass,
        const WXNString& methodName, int timeout);

    // For destructors: calls scope.release() and logs, under the scope's
    // name, any exception it throws instead of passing it on.
    template <class Scope>
    static void releaseLoggingFailure(Scope& scope, const char* scopeName,
                                      const WXNSmrPtr<WexaTransactionInfo>& record) noexcept
    {
        try {
            scope.release();
        } catch (const WexaBaseException& e) {
            logEndFailure(scopeName, record, e.getMessage());
        } catch (const std::exception& e) {
            logEndFailure(scopeName, record, e.what());
        } catch (...) {
            logEndFailure(scopeName, record, "unknown exception");
        }
    }

private:
    static void logEndFailure(const char* scopeName, const WXNSmrPtr<WexaTransactionInfo>& record,
                              const WXNString& reason) noexcept;
};

#endif
