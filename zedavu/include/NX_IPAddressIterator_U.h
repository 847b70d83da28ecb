// NX_IPAddressIterator_U: walks the addresses of a subnet given as a base
// address and a prefix length, in ascending order, optionally without the
// network and broadcast addresses.
//
// Unbound until the first next() that returns true; address() of an
// unbound iterator raises NX_EUNBOUNDITER. One thread at a time.
#ifndef NX_IPADDRESSITERATOR_U_H
#define NX_IPADDRESSITERATOR_U_H

#include <stddef.h>

#include "NX_IPAddress.h"
#include "dv_si_types.h"

class NX_IPAddressIterator_U {
public:
    // NX_BAD_PREFIX when prefixLength exceeds the address's bits.
    NX_IPAddressIterator_U(NX_IPAddress const& baseAddress, size_t prefixLength,
                           dv_bool_t includeReservedAddresses);

    dv_bool_t next();
    dv_bool_t next(NX_IPAddress& addr);
    NX_IPAddress const& address() const;
    // Addresses the walk delivers, as a double (2^d may be huge).
    double getAddressCount() const;

    // Leading one bits of a network-order mask.
    static size_t netmaskToPrefixLength(uint32_t netmask);

private:
    NX_IPAddress _currentAddress;
    NX_IPAddress _last;
    size_t _prefixLength;
    dv_bool_t _bound;
    dv_bool_t _includeReservedAddresses;
};

#endif
