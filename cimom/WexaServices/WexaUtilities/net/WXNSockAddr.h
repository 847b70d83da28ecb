// WXNSockAddr: a socket address resolved from a host text and a port. The
// host is resolved by name (an empty text names this machine) and the first
// address found is kept. Resolution failures leave the address invalid and,
// unless asked to throw, only log a warning. Plain value; not synchronised.
#ifndef WXN_SOCK_ADDR_H
#define WXN_SOCK_ADDR_H

#include <sys/socket.h>

#include "WXNString.h"

class WXNSockAddr {
public:
    // family 0 means any; socktype 1 is a stream socket.
    WXNSockAddr(const WXNString& host, int port, int family, int socktype, int flags,
                bool throwExcept);

    bool isValid() const;
    int getFamily() const;
    int getPort() const;
    // "address:port", "[v6address]:port", or empty when invalid.
    WXNString toString() const;

private:
    struct sockaddr_storage _addr;
    bool _valid;
    int _port;
};

#endif
