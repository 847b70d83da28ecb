#include "WXNHTTPIStream.h"

#include "WXNSocket.h"

WXNHTTPIStream::WXNHTTPIStream(WXNSocket* socket, bool deleteSocket)
    : WXNHTTPIOS(socket, deleteSocket, true), WXNGenericHTTPIStream(_streambuf)
{
}

WXNHTTPIStream::~WXNHTTPIStream()
{
    try {
        _streambuf->pubsync();
    } catch (...) {
    }
}

void WXNHTTPIStream::waitdata(int) {}

void WXNHTTPIStream::markStartOfContent() { _streambuf->markStartOfContent(); }

void WXNHTTPIStream::expectContinue() { _streambuf->expectContinue(); }

bool WXNHTTPIStream::isContinueAwaited() const { return _streambuf->isContinueAwaited(); }

void WXNHTTPIStream::setStreamType(StreamType type, int length)
{
    _streambuf->setStreamType(type, length);
}

WXNHTTPIStream::StreamType WXNHTTPIStream::getStreamType() { return _streambuf->getStreamType(); }

void WXNHTTPIStream::setShutdownAbortive() { _streambuf->setShutdownAbortive(); }

WXNSocket* WXNHTTPIStream::getSocket() { return _streambuf->getSocket(); }

void WXNHTTPIStream::reset() { _streambuf->reset(); }

bool WXNHTTPIStream::isPPP() const { return _streambuf->getSocket()->isConnectionPPP(); }

bool WXNHTTPIStream::isLoopback() const { return _streambuf->getSocket()->isLoopback(); }

bool WXNHTTPIStream::isSecure() const { return _streambuf->getSocket()->isSecure(); }

uint64_t WXNHTTPIStream::getContentBytesRead() const { return _streambuf->getContentBytesRead(); }

void WXNHTTPIStream::setHeadTimeout(long milliseconds) { _streambuf->setHeadTimeout(milliseconds); }
