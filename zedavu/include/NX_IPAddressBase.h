// NX_IPAddressBase: the abstract family object behind an NX_IPAddress; one
// IPv4 (NX_IPv4Address) or one IPv6 (NX_IPv6Address) address.
//
// The factories return a new family object that the caller owns and
// deletes. Failures are class-library exceptions with codes of the NX table.
// Boolean results are exactly 0 or 1. No locks; an object is used by one
// thread at a time unless its users synchronise.
#ifndef NX_IPADDRESSBASE_H
#define NX_IPADDRESSBASE_H

#include <stddef.h>
#include <sys/socket.h>

#include "CI_String.h"
#include "NX_Errors.h"
#include "dv_si_types.h"

class NX_IPAddressBase {
public:
    // How a text is read: a numeric address, a node name to resolve, or
    // numeric when it looks like a literal of the family.
    enum resolutionType { resAddr = 0, resName = 1, resAny = 2 };

    virtual ~NX_IPAddressBase();
    virtual NX_IPAddressBase* clone() const = 0;
    virtual dv_bool_t operator==(NX_IPAddressBase const& other) const = 0;
    virtual dv_bool_t operator!=(NX_IPAddressBase const& other) const = 0;
    virtual dv_bool_t operator<(NX_IPAddressBase const& other) const = 0;
    // IPv4 dotted decimal; IPv6 eight upper-case groups, never compressed.
    virtual CI_String asString() const = 0;
    // Reverse look-up; with returnLiteral the numeric text stands in for a
    // missing name, otherwise the result is CI_String::none.
    virtual CI_String getName(dv_bool_t returnLiteral) const = 0;
    virtual int getAddressFamily() const = 0;
    virtual unsigned int hash() const = 0;
    virtual void incr() = 0;
    virtual void decr() = 0;
    virtual size_t getAddressSize() const = 0;
    virtual void setHostToOnes(size_t prefixLength) = 0;
    virtual void setHostToZeros(size_t prefixLength) = 0;
    virtual dv_bool_t isUnspecified() const = 0;
    // The raw 4 or 16 address bytes in network order.
    virtual CI_String getBytes() const = 0;

    static NX_IPAddressBase* makeAddress(struct sockaddr const* sock);
    // Host text with an optional ":" family keyword (v4, v6, v4v6, v6v4).
    static NX_IPAddressBase* makeAddress(CI_String const& text);

protected:
    // The work both families do alike, for an address of family (AF_INET
    // or AF_INET6) stored as a struct in_addr or in6_addr.
    //
    // The numeric text of address; textSize is the longest text plus one.
    static CI_String numericText(int family, void const* address, size_t textSize);
    // Reads text as a numeric address into address; badAddress when it is
    // none.
    static void parseNumeric(int family, CI_String const& text, void* address,
                             dv_err_t badAddress);
    // Resolves text as a node name of family and copies the first answer's
    // socket address (sockSize bytes) to sock; badName, chained with the
    // resolver's code, when the name does not resolve.
    static void resolveNodeName(int family, int protocol, CI_String const& text,
                                dv_err_t badName, void* sock, size_t sockSize);

    NX_IPAddressBase() {}
    NX_IPAddressBase(NX_IPAddressBase const&) {}
    NX_IPAddressBase& operator=(NX_IPAddressBase const&) { return *this; }
};

#endif
