// The XML parse error thrown by the SAX facade and the readers built on it.
// Deliberately not a WexaBaseException: callers catch it on its own and read
// GetErrorMessage. Copies are cheap (the message is a shared string).
#ifndef WXN_XML_ERROR_H
#define WXN_XML_ERROR_H

#include "WXNString.h"

class WXNXMLError
{
public:
    explicit WXNXMLError(const WXNString& msg);
    WXNXMLError(const WXNXMLError& other);
    virtual ~WXNXMLError();

    WXNString GetErrorMessage() const;

private:
    WXNXMLError& operator=(const WXNXMLError&);

    WXNString _msg;
};

#endif
