// CI_Address: an abstract socket address; CI_INAddress: its IPv4 form with
// a port, in which the flows report their endpoints.
//
// Text is "host" or "host:port", looked up with the platform's IPv4 name
// lookup. A failed assignment leaves the value it held. No locks.
#ifndef CI_INADDRESS_H
#define CI_INADDRESS_H

#include <cstddef>
#include <netinet/in.h>
#include <sys/socket.h>

#include "CI_String.h"
#include "dv_si_types.h"

class CI_Address {
public:
    enum Order { host = 0, network = 1 };

    virtual CI_Address* clone() const = 0;
    virtual dv_bool_t operator==(CI_Address const& other) const = 0;
    virtual dv_bool_t operator!=(CI_Address const& other) const = 0;
    virtual operator struct sockaddr const*() const = 0;
    virtual CI_String asString(dv_bool_t withPortNumber) const = 0;
    virtual CI_String getName() const = 0;
    virtual si_uint32_t addrAsUint32(Order order) const = 0;
    virtual si_uint16_t portAsUint16(Order order) const = 0;
    virtual unsigned int hash() const = 0;
    // Length of the system structure.
    virtual operator size_t() const = 0;
    virtual dv_bool_t isNull() const = 0;
    virtual ~CI_Address();
};

class CI_INAddress : public CI_Address {
public:
    CI_INAddress();
    // CI_EINVALID_PORT_NUMBER for a port above 65535. With network order
    // both values are stored as given (the port in the low 16 bits).
    CI_INAddress(unsigned int addr, unsigned int port, CI_Address::Order order);
    CI_INAddress(struct sockaddr_in const& sin);
    explicit CI_INAddress(CI_String const& text);
    CI_INAddress(CI_INAddress const& other);

    CI_INAddress& operator=(CI_INAddress const& other);
    CI_INAddress& operator=(struct sockaddr_in const& sin);
    CI_INAddress& operator=(CI_String const& text);

    CI_Address* clone() const override;
    dv_bool_t operator==(CI_Address const& other) const override;
    dv_bool_t operator!=(CI_Address const& other) const override;
    operator struct sockaddr const*() const override;
    // CI_String::none for the null address and on failure; "a.b.c.d" or
    // "a.b.c.d:port" (no port when it is 0).
    CI_String asString(dv_bool_t withPortNumber) const override;
    CI_String getName() const override;
    si_uint32_t addrAsUint32(Order order) const override;
    si_uint16_t portAsUint16(Order order) const override;
    // Alike for addresses that differ only in the port.
    unsigned int hash() const override;
    operator size_t() const override;
    dv_bool_t isNull() const override;

    // Every IPv4 address of a name, as a new array owned by the caller
    // (delete[]); returns the count, 0 when it does not resolve or *addrs
    // was already set.
    static si_uint32_t getAddresses(CI_String const& addr, CI_INAddress** addrs);

    static const CI_INAddress nullIPAddress;

private:
    struct sockaddr_in _address;
};

#endif
