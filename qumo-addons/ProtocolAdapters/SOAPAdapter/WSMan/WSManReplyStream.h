// WSManReplyStream: the output stream a WS-Management reply is written to.
// It holds back the HTTP header block until the first byte of the reply, so
// a fault known before then can still go out with its own status (400 for
// a Sender fault, 500 otherwise); once a byte is written the reply is on
// its way and a failure can only abandon it.
//
// Borrows the connection's stream; one request, one thread.
#ifndef WSMAN_REPLY_STREAM_H
#define WSMAN_REPLY_STREAM_H

#include <functional>
#include <streambuf>
#include <string>

#include "WXNGenericHTTPOStream.h"

class WSManReplyStream : public WXNGenericHTTPOStream {
public:
    // writeHead writes the header block to the target; prelude (the XML
    // declaration of an operation's reply) follows it.
    WSManReplyStream(WXNGenericHTTPOStream& target, std::function<void()> writeHead);
    ~WSManReplyStream() override;

    // Whether the header block has been written.
    bool hasStarted() const { return m_buffer.started; }
    // Writes the header block and the prelude now, once.
    void start();
    void setPrelude(const std::string& prelude) { m_buffer.prelude = prelude; }

    void reset() override;
    void close() override;
    void setStreamType(StreamType type) override;
    StreamType getStreamType() override;
    void markStartOfContent() override;
    bool isAllowed() override;
    void setShutdownAbortive() override;
    void abandonMessage() override;
    WXNSocket* getSocket() override;
    void getServerAddressString(WXNString& address, WXNString& port) const override;
    void getPeerAddressString(WXNString& address, WXNString& port) const override;
    bool isPPP() const override;
    bool isLoopback() const override;
    bool isSecure() const override;

private:
    WSManReplyStream(const WSManReplyStream&) = delete;
    WSManReplyStream& operator=(const WSManReplyStream&) = delete;

    class Buffer : public std::streambuf {
    public:
        Buffer(WXNGenericHTTPOStream& target, std::function<void()> writeHead);
        void start();

        WXNGenericHTTPOStream& target;
        std::function<void()> writeHead;
        std::string prelude;
        bool started;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize count) override;
        int sync() override;
    };

    Buffer m_buffer;
};

#endif
