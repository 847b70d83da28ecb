// WXNNetException: a failure of the network layer (addresses, sockets,
// socket streams, TLS sockets), of type "Network".
//
// The code is 0 for most failures, 4 for a connect time-out, 5 for a
// receive time-out, the platform error number for a failed send, 3 for an
// unusable socket stream, 20 for an invalid address, 12 to 19 for TLS
// failures and 21 for a TLS handshake that the peer ended. getMessage gives a fixed text for the codes 1, 5, 7 to 10 and
// 12 to 19, and the constructor's message otherwise; GetMessageText always
// gives the constructor's message.
//
// Plain value; copies are cheap and may be used on other threads.
#ifndef WXN_NET_EXCEPTION_H
#define WXN_NET_EXCEPTION_H

#include "WXNString.h"
#include "WexaBaseException.h"

class WXNNetException : public WexaBaseException {
public:
    WXNNetException(const WXNString& message, int code);
    WXNNetException(const WXNNetException& other);
    WXNNetException& operator=(const WXNNetException& other);
    ~WXNNetException() override;

    WXNString getMessage() const override;
    // The message and code given to the constructor.
    const WXNString& GetMessageText() const;
    int GetErrorCode() const;
};

#endif
