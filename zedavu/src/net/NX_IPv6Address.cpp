#include "NX_IPv6Address.h"

#include <netdb.h>
#include <stdio.h>
#include <string.h>

#include "CI_Exception.h"
#include "CI_Initializer.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "NX_IPAddress.h"
#include "dv_si_error.h"
#include "dv_si_net.h"
#include "dv_si_init.h"

namespace {

const size_t V6_BITS = 128;

struct in6_addr makeBytes(unsigned char b0, unsigned char b1, unsigned char b15)
{
    struct in6_addr a;
    memset(&a, 0, sizeof(a));
    a.s6_addr[0] = b0;
    a.s6_addr[1] = b1;
    a.s6_addr[15] = b15;
    return a;
}

uint32_t wordAt(struct in6_addr const& a, int i)
{
    unsigned char const* b = a.s6_addr + 4 * i;
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

}  // namespace

dv_bool_t NX_IPv6Address::_isInited = 0;
dv_bool_t NX_IPv6Address::_isEnabled = 0;
dv_bool_t NX_IPv6Address::_isRequired = 0;

// Built while the library loads, before init switches the support check on.
const NX_IPv6Address NX_IPv6Address::unspecified(makeBytes(0, 0, 0), true);
const NX_IPv6Address NX_IPv6Address::loopback(makeBytes(0, 0, 1), true);
const NX_IPv6Address NX_IPv6Address::multicastPrefix(makeBytes(0xFF, 0x00, 0), true);
const NX_IPv6Address NX_IPv6Address::linkLocalPrefix(makeBytes(0xFE, 0x80, 0), true);
const NX_IPv6Address NX_IPv6Address::siteLocalPrefix(makeBytes(0xFE, 0xC0, 0), true);
const NX_IPv6Address NX_IPv6Address::globalUnicastPrefix(makeBytes(0x20, 0x00, 0), true);

static CI_Initializer nx_ipv6_initializer(&NX_IPv6Address::init);

void NX_IPv6Address::init()
{
    _isInited = 1;
    _isEnabled = ipv6_supported ? 1 : 0;
    _isRequired = dv_si_option_value("DV_IPV6_REQUIRED") != 0 ? 1 : 0;
}

dv_bool_t NX_IPv6Address::isIPv6Enabled() { return (_isEnabled || _isRequired) ? 1 : 0; }

void NX_IPv6Address::checkSupport() const
{
    if (_isInited && !_isEnabled && _isRequired)
        CI_ExError(NX_IPV6_NOT_ENABLED).throwThis();
}

NX_IPv6Address::NX_IPv6Address(struct in6_addr const& address, bool) : _address(address) {}

NX_IPv6Address::NX_IPv6Address()
{
    checkSupport();
    memset(&_address, 0, sizeof(_address));
}

NX_IPv6Address::NX_IPv6Address(CI_String const& nameOrAddr, resolutionType flag)
{
    checkSupport();
    memset(&_address, 0, sizeof(_address));
    switch (flag) {
    case resAddr:
        initializeFromAddress(nameOrAddr);
        break;
    case resName:
        initializeFromNodeName(nameOrAddr);
        break;
    default:
        if (isLiteral(nameOrAddr))
            initializeFromAddress(nameOrAddr);
        else
            initializeFromNodeName(nameOrAddr);
        break;
    }
}

NX_IPv6Address::NX_IPv6Address(struct in6_addr const& address) : _address(address)
{
    checkSupport();
}

NX_IPv6Address::NX_IPv6Address(NX_IPAddress const& address)
{
    if (address.getAddressFamily() != AF_INET6)
        CI_ExError(NX_WRONG_ADDRESS_FAMILY, address.asString(), "IPv6 address").throwThis();
    CI_String bytes = address.getBytes();
    if (bytes.length() != 16)
        CI_ExError(NX_WRONG_ADDRESS_FAMILY, address.asString(), "IPv6 address").throwThis();
    memcpy(_address.s6_addr, bytes.data(), 16);
}

NX_IPv6Address::NX_IPv6Address(NX_IPv6Address const& other)
    : NX_IPAddressBase(other), _address(other._address)
{
    checkSupport();
}

NX_IPv6Address& NX_IPv6Address::operator=(NX_IPv6Address const& other)
{
    _address = other._address;
    return *this;
}

NX_IPv6Address::~NX_IPv6Address() {}

NX_IPAddressBase* NX_IPv6Address::clone() const { return new NX_IPv6Address(*this); }

dv_bool_t NX_IPv6Address::operator==(NX_IPAddressBase const& other) const
{
    if (other.getAddressFamily() != AF_INET6)
        return 0;
    NX_IPv6Address const& o = static_cast<NX_IPv6Address const&>(other);
    return memcmp(_address.s6_addr, o._address.s6_addr, 16) == 0 ? 1 : 0;
}

dv_bool_t NX_IPv6Address::operator!=(NX_IPAddressBase const& other) const
{
    return *this == other ? 0 : 1;
}

dv_bool_t NX_IPv6Address::operator<(NX_IPAddressBase const& other) const
{
    if (other.getAddressFamily() != AF_INET6)
        return 0;
    NX_IPv6Address const& o = static_cast<NX_IPv6Address const&>(other);
    return memcmp(_address.s6_addr, o._address.s6_addr, 16) < 0 ? 1 : 0;
}

CI_String NX_IPv6Address::asString() const { return asString(PREFERRED); }

CI_String NX_IPv6Address::asString(conversionFormat format) const
{
    switch (format) {
    case PREFERRED:
        return makePreferredString(0);
    case ZERO_PAD:
        return makePreferredString(1);
    case PRESENTATION:
        return makePresentationString();
    }
    CI_ExFatal(CI_EASSERTFAIL, "DV_FALSE").throwThis();
}

CI_String NX_IPv6Address::makePreferredString(dv_bool_t zeroPad) const
{
    // Eight groups of at most four digits and seven colons.
    char text[40];
    size_t n = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned group = (static_cast<unsigned>(_address.s6_addr[2 * i]) << 8) |
                         _address.s6_addr[2 * i + 1];
        int written = snprintf(text + n, sizeof(text) - n, zeroPad ? "%s%04X" : "%s%X",
                               i == 0 ? "" : ":", group);
        n += static_cast<size_t>(written);
    }
    return CI_String(text, n);
}

CI_String NX_IPv6Address::makePresentationString() const
{
    return numericText(AF_INET6, &_address, 46);
}

CI_String NX_IPv6Address::getName(dv_bool_t returnLiteral) const
{
    struct sockaddr_in6 sin6;
    memset(&sin6, 0, sizeof(sin6));
    sin6.sin6_family = AF_INET6;
    sin6.sin6_addr = _address;
    char host[1025];
    if (dv_si_getnameinfo(reinterpret_cast<struct sockaddr const*>(&sin6), sizeof(sin6), host,
                          sizeof(host), nullptr, 0, NI_NAMEREQD) == 0)
        return CI_String(host);
    return returnLiteral ? asString() : CI_String::none;
}

int NX_IPv6Address::getAddressFamily() const { return AF_INET6; }

unsigned int NX_IPv6Address::hash() const
{
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += wordAt(_address, i);
    return sum;
}

void NX_IPv6Address::incr()
{
    for (int i = 15; i >= 0; --i) {
        if (++_address.s6_addr[i] != 0)
            break;
    }
}

void NX_IPv6Address::decr()
{
    for (int i = 15; i >= 0; --i) {
        if (_address.s6_addr[i]-- != 0)
            break;
    }
}

size_t NX_IPv6Address::getAddressSize() const { return 16; }

void NX_IPv6Address::checkPrefixLength(size_t prefixLength) const
{
    if (prefixLength > V6_BITS)
        CI_ExError(NX_IPV6_BAD_PREFIX, CI_fmt(static_cast<unsigned long>(prefixLength)))
            .throwThis();
}

void NX_IPv6Address::setHostToOnes(size_t prefixLength)
{
    checkPrefixLength(prefixLength);
    size_t q = prefixLength / 8;
    unsigned r = static_cast<unsigned>(prefixLength % 8);
    if (q >= 16)
        return;
    _address.s6_addr[q] |= static_cast<unsigned char>(0xFFu >> r);
    for (size_t i = q + 1; i < 16; ++i)
        _address.s6_addr[i] = 0xFF;
}

void NX_IPv6Address::setHostToZeros(size_t prefixLength)
{
    checkPrefixLength(prefixLength);
    size_t q = prefixLength / 8;
    unsigned r = static_cast<unsigned>(prefixLength % 8);
    if (q >= 16)
        return;
    _address.s6_addr[q] &= static_cast<unsigned char>(r == 0 ? 0u : (0xFFu << (8 - r)));
    for (size_t i = q + 1; i < 16; ++i)
        _address.s6_addr[i] = 0x00;
}

dv_bool_t NX_IPv6Address::isUnspecified() const { return *this == unspecified; }

CI_String NX_IPv6Address::getBytes() const
{
    return CI_String(reinterpret_cast<char const*>(_address.s6_addr), 16);
}

NX_IPv6Address NX_IPv6Address::getPrefix(size_t prefixLength) const
{
    NX_IPv6Address result(*this);
    result.setHostToZeros(prefixLength);
    return result;
}

dv_bool_t NX_IPv6Address::checkPrefix(NX_IPv6Address const& prefix, int length) const
{
    if (length < 0 || static_cast<size_t>(length) > V6_BITS)
        CI_ExError(NX_IPV6_BAD_PREFIX, CI_fmt(length)).throwThis();
    size_t q = static_cast<size_t>(length) / 8;
    unsigned r = static_cast<unsigned>(length % 8);
    if (memcmp(_address.s6_addr, prefix._address.s6_addr, q) != 0)
        return 0;
    if (r == 0)
        return 1;
    unsigned char mask = static_cast<unsigned char>(0xFFu << (8 - r));
    return (_address.s6_addr[q] & mask) == (prefix._address.s6_addr[q] & mask) ? 1 : 0;
}

dv_bool_t NX_IPv6Address::isLoopback() const { return *this == loopback; }

dv_bool_t NX_IPv6Address::isMulticast() const
{
    return checkPrefix(multicastPrefix, multicastPrefixLength);
}

dv_bool_t NX_IPv6Address::isLinkLocal() const
{
    return checkPrefix(linkLocalPrefix, linkLocalPrefixLength);
}

dv_bool_t NX_IPv6Address::isSiteLocal() const
{
    return checkPrefix(siteLocalPrefix, siteLocalPrefixLength);
}

dv_bool_t NX_IPv6Address::isGlobalUnicast() const
{
    return checkPrefix(globalUnicastPrefix, globalUnicastPrefixLength);
}

dv_bool_t NX_IPv6Address::isNonGlobal() const
{
    return (isUnspecified() || isLoopback() || isMulticast() || isLinkLocal() || isSiteLocal())
               ? 1
               : 0;
}

dv_bool_t NX_IPv6Address::isLiteral(CI_String const& text)
{
    return (!text.isNull() && text.first(':') != CI_String::NPOS) ? 1 : 0;
}

void NX_IPv6Address::initializeFromAddress(CI_String const& text)
{
    parseNumeric(AF_INET6, text, &_address, NX_BAD_IPV6_ADDRESS);
}

void NX_IPv6Address::initializeFromNodeName(CI_String const& text)
{
    if (text == "*") {
        memset(&_address, 0, sizeof(_address));
        return;
    }
    struct sockaddr_in6 sin6;
    resolveNodeName(AF_INET6, IPPROTO_TCP, text, NX_BAD_IPV6_NODENAME, &sin6, sizeof(sin6));
    _address = sin6.sin6_addr;
}
