// WXNSocketIStream: the input side of a socket stream. Only what readers of
// HTTP bodies need: switching to de-chunked reading once the headers are
// read. Owned and used by one thread.
#ifndef WXN_SOCKET_ISTREAM_H
#define WXN_SOCKET_ISTREAM_H

#include <istream>

class WXNSocketIStream : public std::istream {
public:
    explicit WXNSocketIStream(std::streambuf* buffer) : std::istream(buffer) {}
    virtual ~WXNSocketIStream() {}

    // Reads the first chunk-size line and from then on returns the
    // de-chunked body.
    virtual void readChunkLength() = 0;
};

#endif
