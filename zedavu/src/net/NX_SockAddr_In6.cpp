#include "NX_SockAddr_In6.h"

#include <arpa/inet.h>
#include <string.h>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "NX_IPv6Address.h"

void NX_SockAddr_In6::init(unsigned short port, unsigned int flowinfo, unsigned int scope_id)
{
    memset(&_sin6, 0, sizeof(_sin6));
    _sin6.sin6_family = AF_INET6;
    _sin6.sin6_port = htons(port);
    _sin6.sin6_flowinfo = htonl(flowinfo);
    _sin6.sin6_scope_id = scope_id;
}

void NX_SockAddr_In6::takeScope(CI_String& text)
{
    size_t mark = text.first('#');
    if (mark == CI_String::NPOS)
        mark = text.first('%');
    if (mark == CI_String::NPOS)
        return;
    _sin6.sin6_scope_id = CI_Lex::uint32(text(mark + 1), 0, 10);
    text = text(0, mark);
}

NX_SockAddr_In6::NX_SockAddr_In6() { init(0, 0, 0); }

NX_SockAddr_In6::NX_SockAddr_In6(CI_String const& text)
{
    init(0, 0, 0);
    size_t colon = text.last(':');
    if (colon == CI_String::NPOS)
        CI_ExError(NX_BADSOCKADDRSTRING, text).throwThis();
    try {
        _sin6.sin6_port = htons(CI_Lex::uint16(text(colon + 1), 0, 10));
        CI_String host = text(0, colon);
        if (host.length() <= 2 || host.unsafeAt(0) != '[' || host.unsafeAt(host.length() - 1) != ']')
            CI_ExError(NX_BADHOSTADDRSTRING, host).throwThis();
        host = host(1, host.length() - 2);
        takeScope(host);
        _sin6.sin6_addr = NX_IPv6Address(host, NX_IPAddressBase::resAddr).get_in6_addr();
    } catch (CI_Exception const& cause) {
        CI_ExError failure(NX_BADSOCKADDRSTRING, text);
        failure.chain(cause);
        failure.throwThis();
    }
}

NX_SockAddr_In6::NX_SockAddr_In6(CI_String const& addrStringOrig, unsigned short port,
                                 NX_IPAddressBase::resolutionType resType)
{
    init(port, 0, 0);
    CI_String work = addrStringOrig;
    try {
        takeScope(work);
        _sin6.sin6_addr = NX_IPv6Address(work, resType).get_in6_addr();
    } catch (CI_Exception const& cause) {
        CI_ExError failure(NX_BADSOCKADDRSTRING, work);
        failure.chain(cause);
        failure.throwThis();
    }
}

NX_SockAddr_In6::NX_SockAddr_In6(struct sockaddr_in6 const& sin6) : _sin6(sin6) {}

NX_SockAddr_In6::NX_SockAddr_In6(NX_SockAddr_In6 const& other)
    : NX_SockAddrBase(other), _sin6(other._sin6)
{
}

NX_SockAddr_In6::NX_SockAddr_In6(NX_IPv6Address const& addr, unsigned short port,
                                 unsigned int flowinfo, unsigned int scope_id)
{
    init(port, flowinfo, scope_id);
    _sin6.sin6_addr = addr.get_in6_addr();
}

NX_SockAddr_In6::NX_SockAddr_In6(struct in6_addr const& addr, unsigned short port,
                                 unsigned int flowinfo, unsigned int scope_id)
{
    init(port, flowinfo, scope_id);
    _sin6.sin6_addr = addr;
}

NX_SockAddr_In6& NX_SockAddr_In6::operator=(NX_SockAddr_In6 const& other)
{
    _sin6 = other._sin6;
    return *this;
}

NX_SockAddr_In6::~NX_SockAddr_In6() {}

NX_SockAddrBase* NX_SockAddr_In6::clone() const { return new NX_SockAddr_In6(*this); }

dv_bool_t NX_SockAddr_In6::operator==(NX_SockAddrBase const& other) const
{
    NX_SockAddr_In6 const* o = dynamic_cast<NX_SockAddr_In6 const*>(&other);
    if (o == nullptr)
        return 0;
    return (_sin6.sin6_port == o->_sin6.sin6_port &&
            _sin6.sin6_flowinfo == o->_sin6.sin6_flowinfo &&
            memcmp(&_sin6.sin6_addr, &o->_sin6.sin6_addr, sizeof(_sin6.sin6_addr)) == 0 &&
            _sin6.sin6_scope_id == o->_sin6.sin6_scope_id)
               ? 1
               : 0;
}

dv_bool_t NX_SockAddr_In6::operator!=(NX_SockAddrBase const& other) const
{
    return *this == other ? 0 : 1;
}

dv_bool_t NX_SockAddr_In6::operator<(NX_SockAddrBase const& other) const
{
    NX_SockAddr_In6 const* o = dynamic_cast<NX_SockAddr_In6 const*>(&other);
    if (o == nullptr)
        return 0;  // no IPv6 address sorts before an IPv4 address
    int c = memcmp(&_sin6.sin6_addr, &o->_sin6.sin6_addr, sizeof(_sin6.sin6_addr));
    if (c != 0)
        return c < 0 ? 1 : 0;
    // The stored (network-order) port fields, compared as they lie.
    return _sin6.sin6_port < o->_sin6.sin6_port ? 1 : 0;
}

CI_String NX_SockAddr_In6::asString() const
{
    NX_IPv6Address address(_sin6.sin6_addr);
    CI_String text("[");
    text += address.asString();
    if (address.isLinkLocal()) {
        text += '#';
        text += CI_fmt(static_cast<unsigned int>(_sin6.sin6_scope_id));
    }
    text += "]:";
    text += CI_fmt(static_cast<unsigned int>(getPort()));
    return text;
}

int NX_SockAddr_In6::getAddressFamily() const { return AF_INET6; }

unsigned short NX_SockAddr_In6::getPort() const { return ntohs(_sin6.sin6_port); }

void NX_SockAddr_In6::setPort(unsigned short port) { _sin6.sin6_port = htons(port); }

NX_IPAddressBase* NX_SockAddr_In6::getAddress() const
{
    return new NX_IPv6Address(_sin6.sin6_addr);
}

void NX_SockAddr_In6::setAddress(NX_IPAddressBase const& address)
{
    if (address.getAddressFamily() != AF_INET6)
        CI_ExError(NX_WRONG_ADDRESS_FAMILY, CI_fmt(address.getAddressFamily()), "10").throwThis();
    _sin6.sin6_addr = static_cast<NX_IPv6Address const&>(address).get_in6_addr();
}

struct sockaddr const* NX_SockAddr_In6::get_sockaddr() const
{
    return reinterpret_cast<struct sockaddr const*>(&_sin6);
}

size_t NX_SockAddr_In6::get_sockaddr_size() const { return sizeof(_sin6); }
