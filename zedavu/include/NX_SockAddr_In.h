// NX_SockAddr_In: an IPv4 socket address over the system sockaddr_in
// (family, port and address in network byte order, last 8 bytes zero).
// Value type; no locks.
#ifndef NX_SOCKADDR_IN_H
#define NX_SOCKADDR_IN_H

#include <netinet/in.h>

#include "NX_IPAddressBase.h"
#include "NX_SockAddrBase.h"

class NX_IPv4Address;

class NX_SockAddr_In : public NX_SockAddrBase {
public:
    // 0.0.0.0, port 0
    NX_SockAddr_In();
    // "a.b.c.d:port" (numeric address only).
    explicit NX_SockAddr_In(CI_String const& text);
    NX_SockAddr_In(CI_String const& addrString, unsigned short port,
                   NX_IPAddressBase::resolutionType resType);
    explicit NX_SockAddr_In(struct sockaddr_in const& sin);
    NX_SockAddr_In(NX_SockAddr_In const& other);
    NX_SockAddr_In(NX_IPv4Address const& address, unsigned short port);
    NX_SockAddr_In(struct in_addr const& address, unsigned short port);
    NX_SockAddr_In& operator=(NX_SockAddr_In const& other);
    ~NX_SockAddr_In() override;

    NX_SockAddrBase* clone() const override;
    dv_bool_t operator==(NX_SockAddrBase const& other) const override;
    dv_bool_t operator!=(NX_SockAddrBase const& other) const override;
    dv_bool_t operator<(NX_SockAddrBase const& other) const override;
    CI_String asString() const override;
    int getAddressFamily() const override;
    unsigned short getPort() const override;
    void setPort(unsigned short port) override;
    NX_IPAddressBase* getAddress() const override;
    void setAddress(NX_IPAddressBase const& address) override;
    struct sockaddr const* get_sockaddr() const override;
    size_t get_sockaddr_size() const override;

private:
    void init(unsigned short port);

    struct sockaddr_in _sin;
};

#endif
