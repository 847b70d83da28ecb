// WXNOStream: a standard output stream that ends one message and readies
// itself for the next with reset(). Used by one thread at a time.
#ifndef WXN_OSTREAM_H
#define WXN_OSTREAM_H

#include <ostream>

class WXNOStream : public std::ostream {
public:
    explicit WXNOStream(std::streambuf* buffer) : std::ostream(buffer) {}
    ~WXNOStream() override {}

    virtual void reset() = 0;

private:
    WXNOStream(const WXNOStream&) = delete;
    WXNOStream& operator=(const WXNOStream&) = delete;
};

#endif
