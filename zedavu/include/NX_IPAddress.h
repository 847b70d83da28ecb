// NX_IPAddress: the IP address value of the class library, one IPv4 or IPv6
// address behind an owned family object (NX_IPAddressBase).
//
// Copies clone the family object, so values never share one. nameToAddr
// returns a new set that the caller deletes. Failures are class-library
// exceptions with codes of the NX table; boolean results are 0 or 1.
// Value type without locks: one thread at a time per value.
#ifndef NX_IPADDRESS_H
#define NX_IPADDRESS_H

#include <netinet/in.h>
#include <stddef.h>
#include <sys/socket.h>

#include "CI_Set_U.h"
#include "CI_String.h"
#include "NX_IPAddressBase.h"

class NX_SockAddrBase;
class CI_IPAddress;

class NX_IPAddress {
public:
    // IPv4 0.0.0.0
    NX_IPAddress();
    // Host text with an optional family keyword (NX_IPAddressBase::makeAddress).
    explicit NX_IPAddress(CI_String const& text);
    explicit NX_IPAddress(struct sockaddr const* sock);
    explicit NX_IPAddress(struct in_addr const& address);
    // The IPv4 address held by the older value (0.0.0.0 for its null value).
    explicit NX_IPAddress(CI_IPAddress const& address);
    explicit NX_IPAddress(struct in6_addr const& address);
    NX_IPAddress(NX_IPAddressBase const& impl);
    // impl must not be null.
    explicit NX_IPAddress(NX_IPAddressBase const* impl);
    NX_IPAddress(NX_IPAddress const& other);
    virtual ~NX_IPAddress();

    NX_IPAddress& operator=(NX_IPAddress const& other);
    NX_IPAddress& operator=(NX_IPAddressBase const& impl);

    dv_bool_t operator==(NX_IPAddress const& other) const { return *_impl == *other._impl; }
    dv_bool_t operator==(NX_IPAddressBase const& other) const { return *_impl == other; }
    dv_bool_t operator!=(NX_IPAddress const& other) const { return *_impl != *other._impl; }
    dv_bool_t operator!=(NX_IPAddressBase const& other) const { return *_impl != other; }
    dv_bool_t operator<(NX_IPAddress const& other) const { return *_impl < *other._impl; }

    CI_String asString() const { return _impl->asString(); }
    CI_String getName(dv_bool_t returnLiteral) const { return _impl->getName(returnLiteral); }
    int getAddressFamily() const { return _impl->getAddressFamily(); }
    unsigned int hash() const { return _impl->hash(); }
    void incr() { _impl->incr(); }
    void decr() { _impl->decr(); }
    size_t getAddressSize() const { return _impl->getAddressSize(); }
    void setHostToOnes(size_t prefixLength) { _impl->setHostToOnes(prefixLength); }
    void setHostToZeros(size_t prefixLength) { _impl->setHostToZeros(prefixLength); }
    dv_bool_t isUnspecified() const { return _impl->isUnspecified(); }
    CI_String getBytes() const { return _impl->getBytes(); }

    // The network address of the first length bits.
    NX_IPAddress getPrefix(size_t length) const;

    // Every distinct address of name for the resolver hints family, socktype
    // and flags (system values; 0 means any). A name that does not resolve
    // gives an empty set; other resolver errors raise CI_ExError with the
    // resolver's error number. The caller deletes the set.
    static CI_Set_U<NX_IPAddress>* nameToAddr(CI_String const& name, int family, int socktype,
                                              int flags);

private:
    friend class NX_SockAddrBase;
    friend class NX_SockAddr;

    NX_IPAddressBase* _impl;
};

unsigned int CI_hash(NX_IPAddress const& address);
dv_bool_t CI_keyEq(NX_IPAddress const& a, NX_IPAddress const& b);

#endif
