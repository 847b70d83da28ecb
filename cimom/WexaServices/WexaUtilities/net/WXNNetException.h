// WXNNetException: a failure of the network itself (connect, send, receive,
// time-out). Writers never swallow it: the stream it reports is broken.
// Plain value; copyable.
#ifndef WXN_NET_EXCEPTION_H
#define WXN_NET_EXCEPTION_H

#include "WXNString.h"

class WXNNetException {
public:
    WXNNetException(const WXNString& message, int code);
    WXNNetException(const WXNNetException& other);
    WXNNetException& operator=(const WXNNetException& other);
    virtual ~WXNNetException();

    const WXNString& GetMessageText() const;
    int GetErrorCode() const;
    WXNString getMessage() const;
    int getCode() const;

private:
    WXNString _message;
    int _code;
};

#endif
