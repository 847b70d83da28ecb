// WXNSocketOStream: a standard output stream over a WXNSocket through its
// own WXNSocketStreamBuf; the socket is not owned. Bytes are sent in runs
// of up to one write half; flush sends what is waiting. Destroying the
// stream sends what is still waiting and logs (never throws) a network
// failure. One thread at a time.
#ifndef WXN_SOCKET_OSTREAM_H
#define WXN_SOCKET_OSTREAM_H

#include <ostream>

#include "WXNSocketStreamBuf.h"

class WXNSocket;

class WXNSocketOStream : public std::ostream {
public:
    explicit WXNSocketOStream(WXNSocket* sock);
    virtual ~WXNSocketOStream();

protected:
    WXNSocketStreamBuf* _streambuf;

private:
    WXNSocketOStream(const WXNSocketOStream&) = delete;
    WXNSocketOStream& operator=(const WXNSocketOStream&) = delete;
};

#endif
