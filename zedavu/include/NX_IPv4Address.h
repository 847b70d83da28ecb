// NX_IPv4Address: one IPv4 address (network byte order), the IPv4 family
// object of NX_IPAddress.
//
// Constructors that fail leave no object. Value type; no locks.
#ifndef NX_IPV4ADDRESS_H
#define NX_IPV4ADDRESS_H

#include <netinet/in.h>

#include "NX_IPAddressBase.h"

class NX_IPAddress;

class NX_IPv4Address : public NX_IPAddressBase {
public:
    // 0.0.0.0
    NX_IPv4Address();
    NX_IPv4Address(CI_String const& addrString, resolutionType flag);
    explicit NX_IPv4Address(struct in_addr const& address);
    // NX_WRONG_ADDRESS_FAMILY unless address is IPv4.
    explicit NX_IPv4Address(NX_IPAddress const& address);
    NX_IPv4Address(NX_IPv4Address const& other);
    NX_IPv4Address& operator=(NX_IPv4Address const& other);
    ~NX_IPv4Address() override;

    NX_IPAddressBase* clone() const override;
    dv_bool_t operator==(NX_IPAddressBase const& other) const override;
    dv_bool_t operator!=(NX_IPAddressBase const& other) const override;
    dv_bool_t operator<(NX_IPAddressBase const& other) const override;
    CI_String asString() const override;
    CI_String getName(dv_bool_t returnLiteral) const override;
    int getAddressFamily() const override;
    unsigned int hash() const override;
    void incr() override;
    void decr() override;
    size_t getAddressSize() const override;
    void setHostToOnes(size_t prefixLength) override;
    void setHostToZeros(size_t prefixLength) override;
    dv_bool_t isUnspecified() const override;
    CI_String getBytes() const override;

    struct in_addr get_in_addr() const { return _address; }
    // The network address of the first prefixLength bits.
    NX_IPv4Address getPrefix(size_t prefixLength) const;
    // Eight upper-case hexadecimal digits, first address byte first.
    CI_String asHexString() const;
    static NX_IPv4Address makeFromHex(CI_String const& text);

    // Non-empty and only digits and dots.
    static dv_bool_t isLiteral(CI_String const& text);
    static dv_bool_t isDigitOrDot(char c);
    static dv_bool_t isIPv4Enabled();

private:
    void initializeFromAddress(CI_String const& text);
    void initializeFromNodeName(CI_String const& text);
    void checkPrefixLength(size_t prefixLength) const;

    struct in_addr _address;
};

#endif
