// In-memory HTTP streams for the tests and the fuzz target: the request
// reader, the writers and the processors run over them without a socket.
#ifndef WXN_HTTP_TEST_STREAMS_H
#define WXN_HTTP_TEST_STREAMS_H

#include <iterator>
#include <sstream>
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
    std::string text() const { return _buffer.str(); }

private:
    std::stringbuf _buffer;
    StreamType _type = WXNGenericHTTPStreamBuf::NotEncoded;
};

}  // namespace wxnhttptest

#endif
