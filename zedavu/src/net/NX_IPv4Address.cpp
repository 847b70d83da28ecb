#include "NX_IPv4Address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <string.h>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "NX_IPAddress.h"
#include "dv_si_error.h"
#include "dv_si_net.h"

namespace {

const size_t V4_BITS = 32;

uint32_t hostOrder(struct in_addr const& a) { return ntohl(a.s_addr); }

void setHostOrder(struct in_addr& a, uint32_t v) { a.s_addr = htonl(v); }

// The top prefixLength bits of a 32-bit value (0 keeps none).
uint32_t prefixMask(size_t prefixLength)
{
    return prefixLength == 0 ? 0u : (0xFFFFFFFFu << (V4_BITS - prefixLength));
}

}  // namespace

NX_IPv4Address::NX_IPv4Address() { _address.s_addr = htonl(INADDR_ANY); }

NX_IPv4Address::NX_IPv4Address(CI_String const& addrString, resolutionType flag)
{
    _address.s_addr = htonl(INADDR_ANY);
    switch (flag) {
    case resAddr:
        initializeFromAddress(addrString);
        break;
    case resName:
        initializeFromNodeName(addrString);
        break;
    default:
        if (isLiteral(addrString))
            initializeFromAddress(addrString);
        else
            initializeFromNodeName(addrString);
        break;
    }
}

NX_IPv4Address::NX_IPv4Address(struct in_addr const& address) : _address(address) {}

NX_IPv4Address::NX_IPv4Address(NX_IPAddress const& address)
{
    if (address.getAddressFamily() != AF_INET)
        CI_ExError(NX_WRONG_ADDRESS_FAMILY, address.asString(), "IPv4 address").throwThis();
    CI_String bytes = address.getBytes();
    if (bytes.length() != 4)
        CI_ExError(NX_WRONG_ADDRESS_FAMILY, address.asString(), "IPv4 address").throwThis();
    memcpy(&_address.s_addr, bytes.data(), 4);
}

NX_IPv4Address::NX_IPv4Address(NX_IPv4Address const& other)
    : NX_IPAddressBase(other), _address(other._address)
{
}

NX_IPv4Address& NX_IPv4Address::operator=(NX_IPv4Address const& other)
{
    _address = other._address;
    return *this;
}

NX_IPv4Address::~NX_IPv4Address() {}

NX_IPAddressBase* NX_IPv4Address::clone() const { return new NX_IPv4Address(*this); }

dv_bool_t NX_IPv4Address::operator==(NX_IPAddressBase const& other) const
{
    if (other.getAddressFamily() != AF_INET)
        return 0;
    NX_IPv4Address const& o = static_cast<NX_IPv4Address const&>(other);
    return _address.s_addr == o._address.s_addr ? 1 : 0;
}

dv_bool_t NX_IPv4Address::operator!=(NX_IPAddressBase const& other) const
{
    return *this == other ? 0 : 1;
}

dv_bool_t NX_IPv4Address::operator<(NX_IPAddressBase const& other) const
{
    if (other.getAddressFamily() != AF_INET)
        return 1;
    NX_IPv4Address const& o = static_cast<NX_IPv4Address const&>(other);
    return hostOrder(_address) < hostOrder(o._address) ? 1 : 0;
}

CI_String NX_IPv4Address::asString() const
{
    return numericText(AF_INET, &_address, 16);
}

CI_String NX_IPv4Address::getName(dv_bool_t returnLiteral) const
{
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_addr = _address;
    char host[1025];
    int flags = returnLiteral ? 0 : NI_NAMEREQD;
    if (dv_si_getnameinfo(reinterpret_cast<struct sockaddr const*>(&sin), sizeof(sin), host,
                          sizeof(host), nullptr, 0, flags) == 0)
        return CI_String(host);
    return returnLiteral ? asString() : CI_String::none;
}

int NX_IPv4Address::getAddressFamily() const { return AF_INET; }

unsigned int NX_IPv4Address::hash() const
{
    // The stored bytes read as a native 32-bit value.
    return static_cast<unsigned int>(_address.s_addr);
}

void NX_IPv4Address::incr() { setHostOrder(_address, hostOrder(_address) + 1u); }

void NX_IPv4Address::decr() { setHostOrder(_address, hostOrder(_address) - 1u); }

size_t NX_IPv4Address::getAddressSize() const { return 4; }

void NX_IPv4Address::checkPrefixLength(size_t prefixLength) const
{
    if (prefixLength > V4_BITS)
        CI_ExError(NX_IPV4_BAD_PREFIX, CI_fmt(static_cast<unsigned long>(prefixLength)))
            .throwThis();
}

void NX_IPv4Address::setHostToOnes(size_t prefixLength)
{
    checkPrefixLength(prefixLength);
    setHostOrder(_address, hostOrder(_address) | ~prefixMask(prefixLength));
}

void NX_IPv4Address::setHostToZeros(size_t prefixLength)
{
    checkPrefixLength(prefixLength);
    setHostOrder(_address, hostOrder(_address) & prefixMask(prefixLength));
}

dv_bool_t NX_IPv4Address::isUnspecified() const
{
    return _address.s_addr == htonl(INADDR_ANY) ? 1 : 0;
}

CI_String NX_IPv4Address::getBytes() const
{
    return CI_String(reinterpret_cast<char const*>(&_address.s_addr), 4);
}

NX_IPv4Address NX_IPv4Address::getPrefix(size_t prefixLength) const
{
    NX_IPv4Address result(*this);
    result.setHostToZeros(prefixLength);
    return result;
}

CI_String NX_IPv4Address::asHexString() const
{
    static const char DIGITS[] = "0123456789ABCDEF";
    unsigned char const* b = reinterpret_cast<unsigned char const*>(&_address.s_addr);
    char text[8];
    for (int i = 0; i < 4; ++i) {
        text[2 * i] = DIGITS[b[i] >> 4];
        text[2 * i + 1] = DIGITS[b[i] & 0x0F];
    }
    return CI_String(text, 8);
}

NX_IPv4Address NX_IPv4Address::makeFromHex(CI_String const& text)
{
    if (text.length() != 8)
        CI_ExError(NX_HEXLEN, text).throwThis();
    struct in_addr address;
    unsigned char* b = reinterpret_cast<unsigned char*>(&address.s_addr);
    try {
        for (size_t i = 0; i < 4; ++i)
            b[i] = CI_Lex::uint8(text(2 * i, 2), 0, 16);
    } catch (CI_Exception const& e) {
        CI_ExError failure(NX_BADHEX, text);
        failure.chain(e);
        failure.throwThis();
    }
    return NX_IPv4Address(address);
}

dv_bool_t NX_IPv4Address::isDigitOrDot(char c)
{
    return ((c >= '0' && c <= '9') || c == '.') ? 1 : 0;
}

dv_bool_t NX_IPv4Address::isLiteral(CI_String const& text)
{
    if (text.isNull())
        return 0;
    for (size_t i = 0; i < text.length(); ++i) {
        if (!isDigitOrDot(text.unsafeAt(i)))
            return 0;
    }
    return 1;
}

dv_bool_t NX_IPv4Address::isIPv4Enabled()
{
    static const dv_bool_t enabled = [] {
        struct in_addr probe;
        return dv_si_inet_pton(AF_INET, "127.0.0.1", &probe) == 1 ? 1 : 0;
    }();
    return enabled;
}

void NX_IPv4Address::initializeFromAddress(CI_String const& text)
{
    parseNumeric(AF_INET, text, &_address, NX_BAD_IPV4_ADDRESS);
}

void NX_IPv4Address::initializeFromNodeName(CI_String const& text)
{
    if (text == "*") {
        _address.s_addr = htonl(INADDR_ANY);
        return;
    }
    struct sockaddr_in sin;
    resolveNodeName(AF_INET, 0, text, NX_BAD_IPV4_NODENAME, &sin, sizeof(sin));
    _address = sin.sin_addr;
}
