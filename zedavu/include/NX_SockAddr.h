// NX_SockAddr: the socket address value of the class library, an IP address
// and a port of either family over the system structure, so that
// get_sockaddr can be handed to the socket calls unchanged.
//
// Owns one family object (NX_SockAddr_In or NX_SockAddr_In6); copies clone
// it. Failures are class-library exceptions with NX codes. Ports are in host
// byte order. Value type without locks.
#ifndef NX_SOCKADDR_H
#define NX_SOCKADDR_H

#include <netinet/in.h>
#include <stddef.h>
#include <sys/socket.h>

#include "CI_String.h"
#include "NX_IPAddress.h"
#include "NX_SockAddrBase.h"

class NX_SockAddr {
public:
    // 0.0.0.0:0
    NX_SockAddr();
    // "host[:family]:port"; the port must be present.
    explicit NX_SockAddr(CI_String const& stringRep);
    // "host[:family][:port]"; defaultPort when no port is given.
    NX_SockAddr(CI_String const& stringRep, unsigned short defaultPort);
    // By the family field: 2 or 10, else NX_BAD_ADDRESS_FAMILY. The buffer
    // must hold the whole structure of its family.
    explicit NX_SockAddr(struct sockaddr const& sa);
    explicit NX_SockAddr(struct sockaddr_storage const& ss);
    explicit NX_SockAddr(struct sockaddr_in const& sin);
    explicit NX_SockAddr(struct sockaddr_in6 const& sin6);
    NX_SockAddr(struct in_addr const& address, unsigned short port);
    NX_SockAddr(struct in6_addr const& address, unsigned short port);
    NX_SockAddr(NX_IPAddress const& address, unsigned short port);
    NX_SockAddr(NX_IPAddressBase const& address, unsigned short port);
    NX_SockAddr(NX_SockAddr const& other);
    virtual ~NX_SockAddr();

    NX_SockAddr& operator=(NX_SockAddr const& other);
    NX_SockAddr& operator=(NX_SockAddrBase const& impl);

    dv_bool_t operator==(NX_SockAddr const& other) const { return *_impl == *other._impl; }
    dv_bool_t operator==(NX_SockAddrBase const& other) const { return *_impl == other; }
    dv_bool_t operator!=(NX_SockAddr const& other) const { return *_impl != *other._impl; }
    dv_bool_t operator<(NX_SockAddr const& other) const { return *_impl < *other._impl; }

    CI_String asString() const { return _impl->asString(); }
    int getAddressFamily() const { return _impl->getAddressFamily(); }
    unsigned short getPort() const { return _impl->getPort(); }
    void setPort(unsigned short port) { _impl->setPort(port); }
    // Flow information and scope id are not carried over.
    NX_IPAddress getAddress() const;
    void setAddress(NX_IPAddress const& address);
    struct sockaddr const* get_sockaddr() const { return _impl->get_sockaddr(); }
    size_t get_sockaddr_size() const { return _impl->get_sockaddr_size(); }

private:
    NX_SockAddrBase* _impl;
};

#endif
