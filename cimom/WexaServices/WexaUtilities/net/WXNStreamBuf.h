// WXNStreamBuf: the root of the server's stream buffers. It makes the
// standard buffer's sync, underflow and overflow pure and adds close().
// A buffer belongs to the stream that created it and is used by one thread
// at a time.
#ifndef WXN_STREAM_BUF_H
#define WXN_STREAM_BUF_H

#include <streambuf>

class WXNStreamBuf : public std::streambuf {
public:
    WXNStreamBuf() {}
    ~WXNStreamBuf() override {}

    virtual void close() = 0;

protected:
    int sync() override = 0;
    int_type underflow() override = 0;
    int_type overflow(int_type c) override = 0;

private:
    WXNStreamBuf(const WXNStreamBuf&) = delete;
    WXNStreamBuf& operator=(const WXNStreamBuf&) = delete;
};

#endif
