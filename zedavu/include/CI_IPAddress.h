// CI_IPAddress: the older IPv4 address value, without a port.
//
// The value is a system sockaddr_in whose port is always 0; its family is
// AF_INET, or 0 for the null address. Text is read with the platform's
// IPv4 name lookup ("host" or "host:port", the port dropped). A failed
// assignment leaves the value it held. No locks; values are copied freely.
#ifndef CI_IPADDRESS_H
#define CI_IPADDRESS_H

#include <netinet/in.h>

#include "CI_String.h"
#include "dv_si_types.h"

class CI_IPAddress {
public:
    enum Order { host = 0, network = 1 };

    CI_IPAddress();
    CI_IPAddress(unsigned int addr, Order order);
    CI_IPAddress(struct sockaddr_in const& sin);
    explicit CI_IPAddress(CI_String const& text);
    CI_IPAddress(CI_IPAddress const& other);

    CI_IPAddress& operator=(CI_IPAddress const& other);
    CI_IPAddress& operator=(struct sockaddr_in const& sin);
    CI_IPAddress& operator=(CI_String const& text);

    dv_bool_t operator==(CI_IPAddress const& other) const;
    // Compares the stored address fields as host integers: not address order.
    dv_bool_t operator<(CI_IPAddress const& other) const;
    dv_bool_t isNull() const;
    // "" for the null address, else dotted decimal.
    CI_String asString() const;
    // "" for the null address, else the host name or the numeric text.
    CI_String getName() const;
    struct sockaddr_in const& getAddress() const { return _address; }
    unsigned int hash() const;
    static unsigned int hash(CI_IPAddress const& a);
    static unsigned int hash(si_uint32_t a);

    static const CI_IPAddress nullAddress;

private:
    struct sockaddr_in _address;
};

#endif
