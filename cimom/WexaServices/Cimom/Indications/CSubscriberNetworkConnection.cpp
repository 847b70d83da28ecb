#include "CSubscriberNetworkConnection.h"

#include "WXNHTTPServerListener.h"
#include "WXNSocket.h"

CSubscriberNetworkConnection::CSubscriberNetworkConnection(
    WXNSmrPtr<WXNGenericHTTPOStream> ostream)
    : _ostream(ostream)
{
}

CSubscriberNetworkConnection::~CSubscriberNetworkConnection()
{
    WXNHTTPServerListener::decrementConnectionCount();
}

SOCKET CSubscriberNetworkConnection::getRawSocket() const
{
    WXNSocket* socket = _ostream->getSocket();
    return socket == nullptr ? -1 : socket->getSocket();
}
