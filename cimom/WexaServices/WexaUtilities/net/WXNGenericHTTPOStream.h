// WXNGenericHTTPOStream: the output side of an HTTP connection as every
// request handler sees it. One message is written as: setStreamType with
// the framing mode; the status (or request) line and the headers;
// markStartOfContent(); the body; reset(), which ends the message. In Full
// and Chunked mode the stream writes the framing header itself, so the
// writer sets neither Content-Length nor Transfer-Encoding. The stream
// buffer belongs to the concrete stream.
//
// Used by one thread at a time: the connection's worker, or the thread of
// a request processor that took the streams over.
#ifndef WXN_GENERIC_HTTP_OSTREAM_H
#define WXN_GENERIC_HTTP_OSTREAM_H

#include <cstddef>
#include <cstdint>

#include "WXNGenericHTTPStreamBuf.h"
#include "WXNOStream.h"
#include "WXNString.h"

class WXNSocket;
struct iovec;

class WXNGenericHTTPOStream : public WXNOStream {
public:
    typedef WXNGenericHTTPStreamBuf::StreamType StreamType;

    explicit WXNGenericHTTPOStream(std::streambuf* buffer) : WXNOStream(buffer) {}
    ~WXNGenericHTTPOStream() override;

    // The hold operations and close do nothing here.
    virtual void close();
    virtual void bufferAndHoldData();
    virtual void sendHeldData();
    virtual void resetBufferandHold();
    virtual void setStreamType(StreamType type) = 0;
    virtual StreamType getStreamType() = 0;
    // Does nothing here.
    virtual void markStartOfContent();
    // True here.
    virtual bool isAllowed();
    // Does nothing here.
    virtual void setShutdownAbortive();
    // Gives up the message being written, for a failure after its body has
    // begun: what is still held is dropped, the message is never ended (no
    // Content-Length, no last chunk) and the connection is reset when it
    // closes, so the peer sees a broken reply, never a short complete one.
    // Later writes are refused. Here: the stream turns bad.
    virtual void abandonMessage();
    // Sends count bytes of the open file fd from offset as body bytes of a
    // not encoded message, without copying them through this process where
    // the connection allows it; false, and nothing written, where the
    // stream cannot (the caller writes the bytes itself). Here: false.
    virtual bool sendFile(int fd, int64_t offset, int64_t count);
    // Sends the bytes of count runs, in order, as body bytes of a chunked
    // message whose body has begun, from where they are (no copy of them is
    // made first) and in few sends; false, and nothing written, where the
    // stream cannot (the caller writes the bytes itself). Here: false.
    virtual bool sendRuns(const struct iovec* runs, size_t count);
    // Null here; the socket is never owned by the caller.
    virtual WXNSocket* getSocket();
    // The local IP text and port of the connection; nothing here.
    virtual void getServerAddressString(WXNString& address, WXNString& port) const;
    // The peer's IP text and port; nothing here.
    virtual void getPeerAddressString(WXNString& address, WXNString& port) const;
    virtual bool isPPP() const = 0;
    virtual bool isLoopback() const = 0;
    virtual bool isSecure() const = 0;
};

#endif
