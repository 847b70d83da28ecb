// NX_SockAddrBase: the abstract family object behind an NX_SockAddr, one
// IPv4 (NX_SockAddr_In) or IPv6 (NX_SockAddr_In6) system socket address.
//
// The factories and getAddress return new objects that the caller owns.
// Failures are class-library exceptions with NX codes. Ports are in host
// byte order at every interface. No locks.
#ifndef NX_SOCKADDRBASE_H
#define NX_SOCKADDRBASE_H

#include <stddef.h>
#include <sys/socket.h>

#include "CI_String.h"
#include "NX_Errors.h"
#include "dv_si_types.h"

class NX_IPAddress;
class NX_IPAddressBase;

class NX_SockAddrBase {
public:
    virtual ~NX_SockAddrBase();
    virtual NX_SockAddrBase* clone() const = 0;
    virtual dv_bool_t operator==(NX_SockAddrBase const& other) const = 0;
    virtual dv_bool_t operator!=(NX_SockAddrBase const& other) const = 0;
    virtual dv_bool_t operator<(NX_SockAddrBase const& other) const = 0;
    // "a.b.c.d:port" or "[IPv6 text]:port" ("[...#scope]:port" when link-local).
    virtual CI_String asString() const = 0;
    virtual int getAddressFamily() const = 0;
    virtual unsigned short getPort() const = 0;
    virtual void setPort(unsigned short port) = 0;
    virtual NX_IPAddressBase* getAddress() const = 0;
    // NX_WRONG_ADDRESS_FAMILY for an address of the other family.
    virtual void setAddress(NX_IPAddressBase const& address) = 0;
    // Valid while this object lives and is not assigned.
    virtual struct sockaddr const* get_sockaddr() const = 0;
    virtual size_t get_sockaddr_size() const = 0;

    // Host, optional family and port text; with requirePort a missing port
    // raises NX_BADSOCKADDRSTRING, otherwise defaultPort applies.
    static NX_SockAddrBase* makeSockAddr(CI_String const& stringRep, int requirePort,
                                         unsigned short defaultPort);
    static NX_SockAddrBase* makeSockAddr(NX_IPAddressBase const& address, unsigned short port);
    static NX_SockAddrBase* makeSockAddr(NX_IPAddress const& address, unsigned short port);

protected:
    NX_SockAddrBase() {}
    NX_SockAddrBase(NX_SockAddrBase const&) {}
    NX_SockAddrBase& operator=(NX_SockAddrBase const&) { return *this; }
};

#endif
