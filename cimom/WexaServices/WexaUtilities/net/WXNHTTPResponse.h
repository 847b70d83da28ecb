// WXNHTTPResponse: the status line and header fields of an HTTP response,
// read from a connection; the body stays in the stream for the caller.
#ifndef WXN_HTTP_RESPONSE_H
#define WXN_HTTP_RESPONSE_H

#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPOperation.h"

class WXNHTTPResponse : public WXNHTTPOperation {
public:
    WXNHTTPResponse() : _status(0) {}

    // Reads the status line and the header lines. An empty status line
    // throws WXNHTTPException "End of data stream" (code 1), one that does
    // not read as protocol, status and reason "Invalid response line: "
    // with the line (code 3). The status code is not judged.
    void readResponseFrom(WXNGenericHTTPIStream& stream);

    int getStatus() const { return _status; }
    const WXNString& getReason() const { return _reason; }
    const WXNString& getProtocol() const { return _protocol; }

private:
    int _status;
    WXNString _reason;
    WXNString _protocol;
};

#endif
