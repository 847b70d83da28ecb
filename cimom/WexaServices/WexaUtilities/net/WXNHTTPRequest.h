// WXNHTTPRequest: an HTTP request as a provider's processHTTPRequest sees
// it: the method, the path, the protocol and the header fields.
#ifndef WXN_HTTP_REQUEST_H
#define WXN_HTTP_REQUEST_H

#include "WXNHTTPOperation.h"

class WXNHTTPRequest : public WXNHTTPOperation {
public:
    WXNHTTPRequest() {}
    WXNHTTPRequest(const WXNString& method, const WXNString& path, const WXNString& protocol)
        : _method(method), _path(path), _protocol(protocol)
    {
    }

    const WXNString& getMethod() const { return _method; }
    const WXNString& getPath() const { return _path; }
    const WXNString& getProtocol() const { return _protocol; }

private:
    WXNString _method;
    WXNString _path;
    WXNString _protocol;
};

#endif
