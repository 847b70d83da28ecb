// WXNGenericHTTPIStream: the input side of an HTTP connection, read as a
// std::istream over the connection's stream buffer (which the creator owns
// and keeps alive). One thread reads it at a time.
#ifndef WXN_GENERIC_HTTP_ISTREAM_H
#define WXN_GENERIC_HTTP_ISTREAM_H

#include <istream>

class WXNGenericHTTPIStream : public std::istream {
public:
    explicit WXNGenericHTTPIStream(std::streambuf* buffer) : std::istream(buffer) {}
    ~WXNGenericHTTPIStream() override {}

private:
    WXNGenericHTTPIStream(const WXNGenericHTTPIStream&);
    WXNGenericHTTPIStream& operator=(const WXNGenericHTTPIStream&);
};

#endif
