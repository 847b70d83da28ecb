#include "WXNSocketIStream.h"

#include "WXNNetException.h"

WXNSocketIStream::WXNSocketIStream(WXNSocket* sock) : WXNSocketIOS(sock), std::istream(_streambuf)
{
}

WXNSocketIStream::WXNSocketIStream(std::streambuf* buffer) : WXNSocketIOS(), std::istream(buffer)
{
}

WXNSocketIStream::~WXNSocketIStream()
{
    if (_streambuf == nullptr) {
        return;
    }
    try {
        // Drops unread input.
        _streambuf->pubsync();
        _streambuf->close();
    } catch (...) {
        // An input stream sends nothing, so there is nothing to lose here.
    }
}

void WXNSocketIStream::setStreamType(WXNSocketStreamBuf::StreamType type, int length)
{
    if (_streambuf != nullptr) {
        _streambuf->setStreamType(type, length);
    }
}

WXNSocketStreamBuf::StreamType WXNSocketIStream::getStreamType() const
{
    return _streambuf != nullptr ? _streambuf->getStreamType() : WXNSocketStreamBuf::Full;
}

void WXNSocketIStream::readChunkLength()
{
    if (_streambuf == nullptr) {
        throw WXNNetException("Cannot read from socket stream - buffer invalid", 3);
    }
    _streambuf->readChunkLength();
}
