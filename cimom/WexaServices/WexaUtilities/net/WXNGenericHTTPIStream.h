// WXNGenericHTTPIStream: the input side of an HTTP connection as every
// request handler sees it: a standard input stream that delivers the
// connection's raw bytes (the head is read line by line, the body is taken
// by the caller), plus the questions about the connection. The stream
// buffer belongs to the concrete stream, which keeps it alive.
//
// Used by one thread at a time: the connection's worker, or the thread of
// a request processor that took the streams over.
#ifndef WXN_GENERIC_HTTP_ISTREAM_H
#define WXN_GENERIC_HTTP_ISTREAM_H

#include "WXNGenericHTTPStreamBuf.h"
#include "WXNIStream.h"

class WXNSocket;

class WXNGenericHTTPIStream : public WXNIStream {
public:
    typedef WXNGenericHTTPStreamBuf::StreamType StreamType;

    explicit WXNGenericHTTPIStream(std::streambuf* buffer) : WXNIStream(buffer) {}
    ~WXNGenericHTTPIStream() override;

    // Does nothing here.
    virtual void close();
    // Declares the framing of the current message's body (Full with its
    // Content-Length, Chunked, or NotEncoded when there is none), which
    // reset() uses to step over what the reader left of it.
    virtual void setStreamType(StreamType type, int length) = 0;
    virtual StreamType getStreamType() = 0;
    // Marks where the current message's body begins; does nothing here.
    virtual void markStartOfContent();
    // After markStartOfContent: the client waits for "100 Continue" before
    // it sends the body, so the first read of the body sends that interim
    // answer first; a handler that answers without reading the body sends
    // none. Does nothing here.
    virtual void expectContinue();
    // True while the client still holds the current body back: none of it
    // has been read and no interim answer has gone out. The body must then
    // not be read after the final answer, and the connection ends with it.
    // False here.
    virtual bool isContinueAwaited() const;
    // Does nothing here.
    virtual void setShutdownAbortive();
    // Null here; the socket is never owned by the caller.
    virtual WXNSocket* getSocket();
    virtual bool isPPP() const = 0;
    virtual bool isLoopback() const = 0;
    virtual bool isSecure() const = 0;
};

#endif
