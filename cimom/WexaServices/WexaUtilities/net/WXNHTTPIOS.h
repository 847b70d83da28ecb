// WXNHTTPIOS: the part of an HTTP connection stream that creates and owns
// its WXNHTTPStreamBuf over a socket (owning the socket or not, as the
// buffer is told). Shares the one standard stream base of the stream it is
// part of. Used by one thread at a time.
#ifndef WXN_HTTP_IOS_H
#define WXN_HTTP_IOS_H

#include <ios>

#include "WXNHTTPStreamBuf.h"

class WXNSocket;

class WXNHTTPIOS : virtual public std::ios {
public:
    // Deletes the buffer; nothing raised there leaves the destructor.
    ~WXNHTTPIOS() override;

protected:
    WXNHTTPIOS(WXNSocket* socket, bool deleteSocket, bool input);

    WXNHTTPStreamBuf* _streambuf;

private:
    WXNHTTPIOS(const WXNHTTPIOS&) = delete;
    WXNHTTPIOS& operator=(const WXNHTTPIOS&) = delete;
};

#endif
