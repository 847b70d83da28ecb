// WXNHTTPOStream: the output stream of a server-side HTTP connection, which
// knows the local address and port the request arrived on. Writers test a
// std::ostream for this type at run time to name the host in paths.
#ifndef WXN_HTTP_OSTREAM_H
#define WXN_HTTP_OSTREAM_H

#include "WXNGenericHTTPOStream.h"
#include "WXNString.h"

class WXNHTTPOStream : public WXNGenericHTTPOStream {
public:
    explicit WXNHTTPOStream(std::streambuf* buffer) : WXNGenericHTTPOStream(buffer) {}

    // The local (server-side) IP address text of the connection and its
    // bound port in decimal.
    virtual void getServerAddressString(WXNString& address, WXNString& port) = 0;
};

#endif
