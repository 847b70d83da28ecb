// WXNGenericHTTPOStream: the output side of an HTTP connection, written as a
// std::ostream over the connection's stream buffer (which the creator owns
// and keeps alive). One thread writes it at a time.
#ifndef WXN_GENERIC_HTTP_OSTREAM_H
#define WXN_GENERIC_HTTP_OSTREAM_H

#include <ostream>

class WXNGenericHTTPOStream : public std::ostream {
public:
    explicit WXNGenericHTTPOStream(std::streambuf* buffer) : std::ostream(buffer) {}
    ~WXNGenericHTTPOStream() override {}

private:
    WXNGenericHTTPOStream(const WXNGenericHTTPOStream&);
    WXNGenericHTTPOStream& operator=(const WXNGenericHTTPOStream&);
};

#endif
