// WXNHTTPIStream: the input stream of an HTTP connection over a WXNSocket.
// It delivers the connection's raw bytes; the connection questions ask the
// socket. The listener creates it without socket ownership (the output
// stream owns the socket) and destroys it before the output stream.
//
// reset() steps over what the reader left of the current message's body
// (declared with setStreamType and markStartOfContent) and keeps what
// follows it, so pipelined requests are served in turn. A body the client
// holds back until it hears "100 Continue" (expectContinue) gets that
// interim answer when it is first read. Used by one thread at a time.
#ifndef WXN_HTTP_ISTREAM_H
#define WXN_HTTP_ISTREAM_H

#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPIOS.h"

class WXNSocket;

class WXNHTTPIStream : public WXNHTTPIOS, public WXNGenericHTTPIStream {
public:
    // A null socket throws WXNNetException.
    WXNHTTPIStream(WXNSocket* socket, bool deleteSocket);
    // Drops unread input.
    ~WXNHTTPIStream() override;

    // Does nothing: reads wait within the socket's receive time-out.
    void waitdata(int timeout) override;
    void markStartOfContent() override;
    void expectContinue() override;
    bool isContinueAwaited() const override;
    void setStreamType(StreamType type, int length) override;
    StreamType getStreamType() override;
    void setShutdownAbortive() override;
    WXNSocket* getSocket() override;
    void reset() override;
    bool isPPP() const override;
    bool isLoopback() const override;
    bool isSecure() const override;

    // The body bytes read since markStartOfContent.
    uint64_t getContentBytesRead() const;
    // Each message's head must arrive within milliseconds (-1: no limit).
    void setHeadTimeout(long milliseconds);
};

#endif
