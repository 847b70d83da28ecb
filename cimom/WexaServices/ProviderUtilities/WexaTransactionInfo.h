// WexaTransactionInfo: what a provider call does and for whom: the
// request's operation object or explicit values (caller's authorization,
// class, method, addresses, the client's query), an output stream for the
// caller, and a time-out guarded by the process-wide shutdown watchdog.
// While the time-out is not -1 a watchdog timer named "<class>:<method>"
// runs; if the record still exists when it runs out, the server ends with
// exit code 9. Releasing the record cancels the timer.
//
// Always held through WXNSmrPtr<WexaTransactionInfo>; not copyable. Takes
// no lock: the lazily filled getters write into the shared record.
#ifndef WEXA_TRANSACTION_INFO_H
#define WEXA_TRANSACTION_INFO_H

#include <stdint.h>

#include <ostream>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaProviderAuthorization.h"

class IWexaOperation;

class WexaTransactionInfo {
public:
    // From a request: class, method, addresses, authorization and (from an
    // IWexaClientQueryOperation) the client's query come from the operation.
    WexaTransactionInfo(const WXNSmrPtr<IWexaOperation>& op, int timeout);
    // From explicit values; callers without an address or query pass "".
    WexaTransactionInfo(WXNSmrPtr<WexaProviderAuthorization> wexaProviderAuthorization,
                        const WXNString& objectClass, const WXNString& methodName, int timeout,
                        const WXNString& ipAddress, const WXNString& localIpAddress,
                        const WXNString& localPort, const WXNString& clientQueryString,
                        const WXNString& clientQueryLanguage);
    ~WexaTransactionInfo();

    WXNSmrPtr<IWexaOperation> getOperation() const;
    // With an operation: a new record from its current token on each call.
    WXNSmrPtr<WexaProviderAuthorization> getProviderAuthorization();
    const WXNString& getObjectClass();
    const WXNString& getMethodName();
    WXNString getIPAddress();
    WXNString getLocalIPAddress();
    WXNString getLocalPort();
    const WXNString& getClientQueryString() const;
    const WXNString& getClientQueryLanguage() const;

    std::ostream* getDataStream();
    // Not owned; the caller keeps the stream alive while providers use it.
    void setDataStream(std::ostream* stream);

    // -1 stops the watchdog, 0 re-arms it with the current time-out (and
    // leaves a record without one alone), any other value re-arms it with
    // that many seconds.
    void restartTimer(int timeout);

    // Takes from src the operation, authorization, class, method, peer
    // address, time-out and query where they are set there; never the local
    // address, port, stream or timer. A copied time-out arms nothing.
    void adoptValuesFrom(const WexaTransactionInfo* src);

private:
    WexaTransactionInfo(const WexaTransactionInfo&);
    WexaTransactionInfo& operator=(const WexaTransactionInfo&);

    void _armTimer();

    WXNSmrPtr<IWexaOperation> _operation;
    WXNSmrPtr<WexaProviderAuthorization> _wexaProviderAuthorization;
    WXNString _objectClass;
    WXNString _methodName;
    WXNString _ipAddress;
    WXNString _localIpAddress;
    WXNString _localPort;
    std::ostream* _outputStream;
    uint64_t _timerId;
    WXNString _timerName;
    int32_t _timeout;
    WXNString _clientQueryString;
    WXNString _clientQueryLanguage;
};

#endif
