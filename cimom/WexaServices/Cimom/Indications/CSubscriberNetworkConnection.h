// CSubscriberNetworkConnection: the HTTP connection that a persistent
// legacy subscriber opened to the server and keeps open, so that its
// indications can be written back on it. It holds one of the HTTP server's
// open-connection slots and gives it back when it goes.
//
// Shared through WXNSmrPtr; the stream is written by one thread at a time.
#ifndef CSUBSCRIBER_NETWORK_CONNECTION_H
#define CSUBSCRIBER_NETWORK_CONNECTION_H

#include "WXNGenericHTTPOStream.h"
#include "WXNSmrPtr.h"

typedef int SOCKET;

class CSubscriberNetworkConnection {
public:
    explicit CSubscriberNetworkConnection(WXNSmrPtr<WXNGenericHTTPOStream> ostream);
    // Gives the connection slot back, then lets go of the stream.
    ~CSubscriberNetworkConnection();

    WXNSmrPtr<WXNGenericHTTPOStream> getOutputStream() const { return _ostream; }
    // The descriptor under the stream; -1 when the stream has no socket. A
    // null stream raises WXNSmrPtr's null-pointer exception.
    SOCKET getRawSocket() const;

private:
    CSubscriberNetworkConnection(const CSubscriberNetworkConnection&) = delete;
    CSubscriberNetworkConnection& operator=(const CSubscriberNetworkConnection&) = delete;

    WXNSmrPtr<WXNGenericHTTPOStream> _ostream;
};

#endif
