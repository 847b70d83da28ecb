// NX_IPv6Address: one IPv6 address (16 bytes, network order), the IPv6
// family object of NX_IPAddress, with the IPv6 support switch and the
// address-kind tests.
//
// Constructors that fail leave no object. The support flags and the static
// constants are set while the library loads and only read afterwards.
// Value type; no locks.
#ifndef NX_IPV6ADDRESS_H
#define NX_IPV6ADDRESS_H

#include <netinet/in.h>

#include "NX_IPAddressBase.h"

class NX_IPAddress;

class NX_IPv6Address : public NX_IPAddressBase {
public:
    // PREFERRED: eight upper-case groups without leading zeros, never "::";
    // ZERO_PAD: eight groups of four digits; PRESENTATION: the system's
    // compressed lower-case form.
    enum conversionFormat { PREFERRED = 0, ZERO_PAD = 1, PRESENTATION = 2 };

    // Sixteen zero bytes.
    NX_IPv6Address();
    NX_IPv6Address(CI_String const& nameOrAddr, resolutionType flag);
    explicit NX_IPv6Address(struct in6_addr const& address);
    // NX_WRONG_ADDRESS_FAMILY unless address is IPv6; no support check.
    explicit NX_IPv6Address(NX_IPAddress const& address);
    NX_IPv6Address(NX_IPv6Address const& other);
    NX_IPv6Address& operator=(NX_IPv6Address const& other);
    ~NX_IPv6Address() override;

    NX_IPAddressBase* clone() const override;
    dv_bool_t operator==(NX_IPAddressBase const& other) const override;
    dv_bool_t operator!=(NX_IPAddressBase const& other) const override;
    dv_bool_t operator<(NX_IPAddressBase const& other) const override;
    CI_String asString() const override;
    CI_String asString(conversionFormat format) const;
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

    struct in6_addr get_in6_addr() const { return _address; }
    NX_IPv6Address getPrefix(size_t prefixLength) const;
    // Whether the first length bits equal those of prefix.
    dv_bool_t checkPrefix(NX_IPv6Address const& prefix, int length) const;
    dv_bool_t isLoopback() const;
    dv_bool_t isMulticast() const;
    dv_bool_t isLinkLocal() const;
    dv_bool_t isSiteLocal() const;
    dv_bool_t isGlobalUnicast() const;
    dv_bool_t isNonGlobal() const;

    // Raises NX_IPV6_NOT_ENABLED when IPv6 is required but not available.
    void checkSupport() const;
    // Non-empty and holding ":".
    static dv_bool_t isLiteral(CI_String const& text);
    static dv_bool_t isIPv6Enabled();
    // Reads the platform's support flag and DV_IPV6_REQUIRED; run at load.
    static void init();

    static const NX_IPv6Address unspecified;
    static const NX_IPv6Address loopback;
    static const NX_IPv6Address multicastPrefix;
    static const NX_IPv6Address linkLocalPrefix;
    static const NX_IPv6Address siteLocalPrefix;
    static const NX_IPv6Address globalUnicastPrefix;
    static const int multicastPrefixLength = 8;
    static const int linkLocalPrefixLength = 10;
    static const int siteLocalPrefixLength = 10;
    static const int globalUnicastPrefixLength = 3;

private:
    // The constants are built before init runs, without the support check.
    NX_IPv6Address(struct in6_addr const& address, bool noCheck);
    void initializeFromAddress(CI_String const& text);
    void initializeFromNodeName(CI_String const& text);
    CI_String makePreferredString(dv_bool_t zeroPad) const;
    CI_String makePresentationString() const;
    void checkPrefixLength(size_t prefixLength) const;

    struct in6_addr _address;

    static dv_bool_t _isInited;
    static dv_bool_t _isEnabled;
    static dv_bool_t _isRequired;
};

#endif
