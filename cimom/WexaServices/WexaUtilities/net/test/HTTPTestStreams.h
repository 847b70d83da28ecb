// In-memory HTTP streams for the tests and the fuzz target: the request
// reader, the writers and the processors run over them without a socket.
#ifndef WXN_HTTP_TEST_STREAMS_H
#define WXN_HTTP_TEST_STREAMS_H

#include <sys/uio.h>

#include <cstddef>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"

namespace wxnhttptest {

class MemoryIStream : public WXNGenericHTTPIStream {
public:
    explicit MemoryIStream(const std::string& data)
        : WXNGenericHTTPIStream(nullptr), _buffer(data)
    {
        rdbuf(&_buffer);
    }
    void waitdata(int) override {}
    void reset() override {}
    void setStreamType(StreamType type, int) override { _type = type; }
    StreamType getStreamType() override { return _type; }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }
    // What has not been read yet.
    std::string rest() { return std::string(std::istreambuf_iterator<char>(&_buffer), {}); }

private:
    std::stringbuf _buffer;
    StreamType _type = WXNGenericHTTPStreamBuf::NotEncoded;
};

class MemoryOStream : public WXNGenericHTTPOStream {
public:
    MemoryOStream() : WXNGenericHTTPOStream(nullptr) { rdbuf(&_buffer); }
    void reset() override { flush(); }
    void setStreamType(StreamType type) override { _type = type; }
    StreamType getStreamType() override { return _type; }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }
    // With takeRuns, body runs are taken as they come and their sends
    // counted; without, refused (the writer writes them itself). With
    // failRuns, a send fails as on a connection that broke.
    bool sendRuns(const struct iovec* runs, size_t count) override
    {
        if (failRuns)
            throw std::runtime_error("MemoryOStream: the connection broke");
        if (!takeRuns)
            return false;
        ++runSends;
        for (size_t i = 0; i < count; ++i)
            write(static_cast<const char*>(runs[i].iov_base), static_cast<std::streamsize>(runs[i].iov_len));
        return true;
    }
    void abandonMessage() override
    {
        ++abandoned;
        WXNGenericHTTPOStream::abandonMessage();
    }
    std::string text() const { return _buffer.str(); }

    bool takeRuns = false;
    bool failRuns = false;
    int runSends = 0;
    int abandoned = 0;

private:
    std::stringbuf _buffer;
    StreamType _type = WXNGenericHTTPStreamBuf::NotEncoded;
};

}  // namespace wxnhttptest

#endif
