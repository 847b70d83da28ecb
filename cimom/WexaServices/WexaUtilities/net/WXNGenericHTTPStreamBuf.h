// WXNGenericHTTPStreamBuf: the stream buffer of one direction of an HTTP
// connection. It carries the framing mode of the message being written
// (Full: the stream computes a Content-Length; Chunked: the chunked
// transfer coding; NotEncoded: bytes go out as written) and the two flags
// that track one message: the start of its content is marked, and a chunk
// is open. The hold operations and reset do nothing here.
//
// Used by one thread at a time, the thread that owns the connection.
#ifndef WXN_GENERIC_HTTP_STREAM_BUF_H
#define WXN_GENERIC_HTTP_STREAM_BUF_H

#include "WXNStreamBuf.h"

class WXNSocket;

class WXNGenericHTTPStreamBuf : public WXNStreamBuf {
public:
    enum StreamType { Full = 0, Chunked = 1, NotEncoded = 2 };

    WXNGenericHTTPStreamBuf();
    ~WXNGenericHTTPStreamBuf() override;

    virtual void resetbuf() = 0;
    virtual StreamType getStreamType() = 0;
    // The int is a content length; see the derived buffer for its use.
    virtual void setStreamType(StreamType type, int length) = 0;
    virtual void bufferAndHoldData();
    virtual void sendHeldData();
    virtual void resetBufferandHold();
    virtual void reset();
    // Null here; not owned by the caller.
    virtual WXNSocket* getSocket();

protected:
    StreamType _streamtype;
    bool _end_of_headers_marked;
    bool _chunk_data;
};

#endif
