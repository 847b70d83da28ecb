// NX_SockAddr_In6: an IPv6 socket address over the system sockaddr_in6.
// Port and flow information are kept in network byte order; the scope id is
// kept as the kernel reads it (host order), so the structure can be passed
// to bind and connect unchanged. Value type; no locks.
#ifndef NX_SOCKADDR_IN6_H
#define NX_SOCKADDR_IN6_H

#include <netinet/in.h>

#include "NX_IPAddressBase.h"
#include "NX_SockAddrBase.h"

class NX_IPv6Address;

class NX_SockAddr_In6 : public NX_SockAddrBase {
public:
    // ::, port 0, flow information 0, scope 0
    NX_SockAddr_In6();
    // "[IPv6 address]:port", the address optionally with "#scope" or "%scope".
    explicit NX_SockAddr_In6(CI_String const& text);
    NX_SockAddr_In6(CI_String const& addrStringOrig, unsigned short port,
                    NX_IPAddressBase::resolutionType resType);
    explicit NX_SockAddr_In6(struct sockaddr_in6 const& sin6);
    NX_SockAddr_In6(NX_SockAddr_In6 const& other);
    NX_SockAddr_In6(NX_IPv6Address const& addr, unsigned short port, unsigned int flowinfo,
                    unsigned int scope_id);
    NX_SockAddr_In6(struct in6_addr const& addr, unsigned short port, unsigned int flowinfo,
                    unsigned int scope_id);
    NX_SockAddr_In6& operator=(NX_SockAddr_In6 const& other);
    ~NX_SockAddr_In6() override;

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
    void init(unsigned short port, unsigned int flowinfo, unsigned int scope_id);
    // Takes a "#n" or "%n" suffix off text into the scope id.
    void takeScope(CI_String& text);

    struct sockaddr_in6 _sin6;
};

#endif
