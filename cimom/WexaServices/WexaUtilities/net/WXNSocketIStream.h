// WXNSocketIStream: a standard input stream over a WXNSocket through its
// own WXNSocketStreamBuf; the socket is not owned. readChunkLength switches
// the stream to the de-chunked body of a chunked message. Destroying the
// stream discards unread input. One thread at a time.
//
// Standard stream rules apply: a failure of the socket sets the stream's
// bad state and passes the WXNNetException on only when the stream's
// exception mask asks for it.
#ifndef WXN_SOCKET_ISTREAM_H
#define WXN_SOCKET_ISTREAM_H

#include <istream>

#include "WXNSocketIOS.h"
#include "WXNSocketStreamBuf.h"

class WXNSocket;

class WXNSocketIStream : public WXNSocketIOS, public std::istream {
public:
    explicit WXNSocketIStream(WXNSocket* sock);
    ~WXNSocketIStream() override;

    virtual void setStreamType(WXNSocketStreamBuf::StreamType type, int length);
    virtual WXNSocketStreamBuf::StreamType getStreamType() const;
    // Reads the chunk-size line; from then on reads return the de-chunked
    // body. Failures of the socket pass out as WXNNetException.
    virtual void readChunkLength();

protected:
    // For streams that supply their own buffer (no socket behind them).
    explicit WXNSocketIStream(std::streambuf* buffer);
};

#endif
