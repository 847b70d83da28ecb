#include "WXNHTTPOStream.h"

#include "WXNSocket.h"

WXNHTTPOStream::WXNHTTPOStream(WXNSocket* socket, bool deleteSocket)
    : WXNHTTPIOS(socket, deleteSocket, false), WXNGenericHTTPOStream(_streambuf)
{
}

WXNHTTPOStream::~WXNHTTPOStream()
{
    try {
        _streambuf->pubsync();
    } catch (...) {
    }
    _streambuf->close();
}

void WXNHTTPOStream::markStartOfContent() { _streambuf->markStartOfContent(); }

void WXNHTTPOStream::setStreamType(StreamType type) { _streambuf->setStreamType(type, -1); }

WXNHTTPOStream::StreamType WXNHTTPOStream::getStreamType() { return _streambuf->getStreamType(); }

void WXNHTTPOStream::setShutdownAbortive() { _streambuf->setShutdownAbortive(); }

void WXNHTTPOStream::abandonMessage()
{
    _streambuf->abandonMessage();
    WXNGenericHTTPOStream::abandonMessage();
}

bool WXNHTTPOStream::sendFile(int fd, int64_t offset, int64_t count)
{
    return _streambuf->sendFile(fd, offset, count);
}

bool WXNHTTPOStream::sendRuns(const struct iovec* runs, size_t count)
{
    return _streambuf->sendRuns(runs, count);
}

WXNSocket* WXNHTTPOStream::getSocket() { return _streambuf->getSocket(); }

void WXNHTTPOStream::reset() { _streambuf->reset(); }

void WXNHTTPOStream::getServerAddressString(WXNString& address, WXNString& port) const
{
    _streambuf->getServerAddressString(address, port);
}

void WXNHTTPOStream::getPeerAddressString(WXNString& address, WXNString& port) const
{
    _streambuf->getPeerAddressString(address, port);
}

bool WXNHTTPOStream::isPPP() const { return _streambuf->getSocket()->isConnectionPPP(); }

bool WXNHTTPOStream::isLoopback() const { return _streambuf->getSocket()->isLoopback(); }

bool WXNHTTPOStream::isSecure() const { return _streambuf->getSocket()->isSecure(); }
