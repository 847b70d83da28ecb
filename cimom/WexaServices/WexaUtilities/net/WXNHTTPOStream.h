// WXNHTTPOStream: the output stream of an HTTP connection over a WXNSocket,
// framing each message's body as its mode says (see WXNHTTPStreamBuf). The
// listener creates it with socket ownership: destroying it sends what is
// still waiting and closes and frees the connection. The connection
// questions and the address texts ask the socket. Used by one thread at a
// time.
#ifndef WXN_HTTP_OSTREAM_H
#define WXN_HTTP_OSTREAM_H

#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPIOS.h"
#include "WXNString.h"

class WXNSocket;

class WXNHTTPOStream : public WXNHTTPIOS, public WXNGenericHTTPOStream {
public:
    // A null socket throws WXNNetException.
    WXNHTTPOStream(WXNSocket* socket, bool deleteSocket);
    // Sends what is waiting (failures are swallowed), then frees the buffer.
    ~WXNHTTPOStream() override;

    // Starts the body; a send failure passes out as WXNNetException.
    void markStartOfContent() override;
    void setStreamType(StreamType type) override;
    StreamType getStreamType() override;
    void setShutdownAbortive() override;
    void abandonMessage() override;
    bool sendFile(int fd, int64_t offset, int64_t count) override;
    bool sendRuns(const struct iovec* runs, size_t count) override;
    WXNSocket* getSocket() override;
    // Ends the message; a send failure passes out as WXNNetException.
    void reset() override;
    void getServerAddressString(WXNString& address, WXNString& port) const override;
    void getPeerAddressString(WXNString& address, WXNString& port) const override;
    bool isPPP() const override;
    bool isLoopback() const override;
    bool isSecure() const override;
};

#endif
