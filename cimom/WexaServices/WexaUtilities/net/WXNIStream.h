// WXNIStream: a standard input stream that can wait for data and be reset
// between messages. Used by one thread at a time.
#ifndef WXN_ISTREAM_H
#define WXN_ISTREAM_H

#include <istream>

class WXNIStream : public std::istream {
public:
    explicit WXNIStream(std::streambuf* buffer) : std::istream(buffer) {}
    ~WXNIStream() override {}

    virtual void waitdata(int timeout) = 0;
    virtual void reset() = 0;

private:
    WXNIStream(const WXNIStream&) = delete;
    WXNIStream& operator=(const WXNIStream&) = delete;
};

#endif
