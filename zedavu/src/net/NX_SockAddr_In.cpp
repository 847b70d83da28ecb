#include "NX_SockAddr_In.h"

#include <arpa/inet.h>
#include <string.h>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "NX_IPv4Address.h"

void NX_SockAddr_In::init(unsigned short port)
{
    memset(&_sin, 0, sizeof(_sin));
    _sin.sin_family = AF_INET;
    _sin.sin_port = htons(port);
}

NX_SockAddr_In::NX_SockAddr_In() { init(0); }

NX_SockAddr_In::NX_SockAddr_In(CI_String const& text)
{
    init(0);
    size_t colon = text.first(':');
    if (colon == CI_String::NPOS)
        CI_ExError(NX_BADSOCKADDRSTRING, text).throwThis();
    try {
        _sin.sin_port = htons(CI_Lex::uint16(text(colon + 1), 0, 10));
        _sin.sin_addr = NX_IPv4Address(text(0, colon), NX_IPAddressBase::resAddr).get_in_addr();
    } catch (CI_Exception const& cause) {
        CI_ExError failure(NX_BADSOCKADDRSTRING, text);
        failure.chain(cause);
        failure.throwThis();
    }
}

NX_SockAddr_In::NX_SockAddr_In(CI_String const& addrString, unsigned short port,
                               NX_IPAddressBase::resolutionType resType)
{
    init(port);
    try {
        _sin.sin_addr = NX_IPv4Address(addrString, resType).get_in_addr();
    } catch (CI_Exception const& cause) {
        CI_ExError failure(NX_BADSOCKADDRSTRING, addrString);
        failure.chain(cause);
        failure.throwThis();
    }
}

NX_SockAddr_In::NX_SockAddr_In(struct sockaddr_in const& sin) : _sin(sin) {}

NX_SockAddr_In::NX_SockAddr_In(NX_SockAddr_In const& other)
    : NX_SockAddrBase(other), _sin(other._sin)
{
}

NX_SockAddr_In::NX_SockAddr_In(NX_IPv4Address const& address, unsigned short port)
{
    init(port);
    _sin.sin_addr = address.get_in_addr();
}

NX_SockAddr_In::NX_SockAddr_In(struct in_addr const& address, unsigned short port)
{
    init(port);
    _sin.sin_addr = address;
}

NX_SockAddr_In& NX_SockAddr_In::operator=(NX_SockAddr_In const& other)
{
    _sin = other._sin;
    return *this;
}

NX_SockAddr_In::~NX_SockAddr_In() {}

NX_SockAddrBase* NX_SockAddr_In::clone() const { return new NX_SockAddr_In(*this); }

dv_bool_t NX_SockAddr_In::operator==(NX_SockAddrBase const& other) const
{
    NX_SockAddr_In const* o = dynamic_cast<NX_SockAddr_In const*>(&other);
    if (o == nullptr)
        return 0;
    return (_sin.sin_port == o->_sin.sin_port && _sin.sin_addr.s_addr == o->_sin.sin_addr.s_addr)
               ? 1
               : 0;
}

dv_bool_t NX_SockAddr_In::operator!=(NX_SockAddrBase const& other) const
{
    return *this == other ? 0 : 1;
}

dv_bool_t NX_SockAddr_In::operator<(NX_SockAddrBase const& other) const
{
    NX_SockAddr_In const* o = dynamic_cast<NX_SockAddr_In const*>(&other);
    if (o == nullptr)
        return 1;  // every IPv4 address sorts before every IPv6 address
    int c = memcmp(&_sin.sin_addr, &o->_sin.sin_addr, sizeof(_sin.sin_addr));
    if (c != 0)
        return c < 0 ? 1 : 0;
    // The stored (network-order) port fields, compared as they lie.
    return _sin.sin_port < o->_sin.sin_port ? 1 : 0;
}

CI_String NX_SockAddr_In::asString() const
{
    CI_String text = NX_IPv4Address(_sin.sin_addr).asString();
    text += ':';
    text += CI_fmt(static_cast<unsigned int>(getPort()));
    return text;
}

int NX_SockAddr_In::getAddressFamily() const { return AF_INET; }

unsigned short NX_SockAddr_In::getPort() const { return ntohs(_sin.sin_port); }

void NX_SockAddr_In::setPort(unsigned short port) { _sin.sin_port = htons(port); }

NX_IPAddressBase* NX_SockAddr_In::getAddress() const { return new NX_IPv4Address(_sin.sin_addr); }

void NX_SockAddr_In::setAddress(NX_IPAddressBase const& address)
{
    if (address.getAddressFamily() != AF_INET)
        CI_ExError(NX_WRONG_ADDRESS_FAMILY, CI_fmt(address.getAddressFamily()), "2").throwThis();
    _sin.sin_addr = static_cast<NX_IPv4Address const&>(address).get_in_addr();
}

struct sockaddr const* NX_SockAddr_In::get_sockaddr() const
{
    return reinterpret_cast<struct sockaddr const*>(&_sin);
}

size_t NX_SockAddr_In::get_sockaddr_size() const { return sizeof(_sin); }
