#include "NX_SockAddr.h"

#include <memory>

#include "CI_Exception.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "NX_IPv4Address.h"
#include "NX_IPv6Address.h"
#include "NX_Resolver.h"
#include "NX_SockAddr_In.h"
#include "NX_SockAddr_In6.h"

namespace {

NX_SockAddrBase* makeFamily(NX_Resolver::NX_IPFamily family, CI_String const& host,
                            unsigned short port, NX_IPAddressBase::resolutionType resType)
{
    if (family == NX_Resolver::v4)
        return new NX_SockAddr_In(host, port, resType);
    return new NX_SockAddr_In6(host, port, resType);
}

// Tries first, then second when first fails with NX_BADSOCKADDRSTRING.
NX_SockAddrBase* makeEither(NX_Resolver::NX_IPFamily first, NX_Resolver::NX_IPFamily second,
                            CI_String const& host, unsigned short port,
                            NX_IPAddressBase::resolutionType resType)
{
    try {
        return makeFamily(first, host, port, resType);
    } catch (CI_ExError const& e) {
        if (e.getCode() != NX_BADSOCKADDRSTRING)
            throw;
    }
    return makeFamily(second, host, port, resType);
}

NX_SockAddrBase* fromSystem(struct sockaddr const& sa)
{
    if (sa.sa_family == AF_INET)
        return new NX_SockAddr_In(reinterpret_cast<struct sockaddr_in const&>(sa));
    if (sa.sa_family == AF_INET6)
        return new NX_SockAddr_In6(reinterpret_cast<struct sockaddr_in6 const&>(sa));
    CI_ExError(NX_BAD_ADDRESS_FAMILY, CI_fmt(static_cast<int>(sa.sa_family))).throwThis();
}

}  // namespace

NX_SockAddrBase::~NX_SockAddrBase() {}

NX_SockAddrBase* NX_SockAddrBase::makeSockAddr(CI_String const& stringRep, int requirePort,
                                               unsigned short defaultPort)
{
    NX_Resolver::ParsedAddress parsed = NX_Resolver::parseHostFamilyPort(stringRep);
    if (requirePort && !parsed.portFound)
        CI_ExError(NX_BADSOCKADDRSTRING, stringRep).throwThis();
    NX_IPAddressBase::resolutionType resType =
        parsed.isHostName ? NX_IPAddressBase::resName : NX_IPAddressBase::resAddr;
    unsigned short port = parsed.portFound ? parsed.port : defaultPort;
    switch (parsed.family) {
    case NX_Resolver::v4:
    case NX_Resolver::v6:
        return makeFamily(parsed.family, parsed.host, port, resType);
    case NX_Resolver::v4v6:
        return makeEither(NX_Resolver::v4, NX_Resolver::v6, parsed.host, port, resType);
    case NX_Resolver::v6v4:
        return makeEither(NX_Resolver::v6, NX_Resolver::v4, parsed.host, port, resType);
    }
    CI_ExError(NX_BAD_ADDRESS_FAMILY, CI_fmt(static_cast<int>(parsed.family))).throwThis();
}

NX_SockAddrBase* NX_SockAddrBase::makeSockAddr(NX_IPAddressBase const& address,
                                               unsigned short port)
{
    int family = address.getAddressFamily();
    if (family == AF_INET)
        return new NX_SockAddr_In(static_cast<NX_IPv4Address const&>(address), port);
    if (family == AF_INET6)
        return new NX_SockAddr_In6(static_cast<NX_IPv6Address const&>(address), port, 0, 0);
    CI_ExFatal(CI_EASSERTFAIL, "0").throwThis();
}

NX_SockAddrBase* NX_SockAddrBase::makeSockAddr(NX_IPAddress const& address, unsigned short port)
{
    return makeSockAddr(*address._impl, port);
}

NX_SockAddr::NX_SockAddr()
    : _impl(new NX_SockAddr_In(CI_String("0.0.0.0"), 0, NX_IPAddressBase::resAny))
{
}

NX_SockAddr::NX_SockAddr(CI_String const& stringRep)
    : _impl(NX_SockAddrBase::makeSockAddr(stringRep, 1, 0))
{
}

NX_SockAddr::NX_SockAddr(CI_String const& stringRep, unsigned short defaultPort)
    : _impl(NX_SockAddrBase::makeSockAddr(stringRep, 0, defaultPort))
{
}

NX_SockAddr::NX_SockAddr(struct sockaddr const& sa) : _impl(fromSystem(sa)) {}

NX_SockAddr::NX_SockAddr(struct sockaddr_storage const& ss)
    : _impl(fromSystem(reinterpret_cast<struct sockaddr const&>(ss)))
{
}

NX_SockAddr::NX_SockAddr(struct sockaddr_in const& sin) : _impl(new NX_SockAddr_In(sin)) {}

NX_SockAddr::NX_SockAddr(struct sockaddr_in6 const& sin6) : _impl(new NX_SockAddr_In6(sin6)) {}

NX_SockAddr::NX_SockAddr(struct in_addr const& address, unsigned short port)
    : _impl(new NX_SockAddr_In(address, port))
{
}

NX_SockAddr::NX_SockAddr(struct in6_addr const& address, unsigned short port)
    : _impl(new NX_SockAddr_In6(address, port, 0, 0))
{
}

NX_SockAddr::NX_SockAddr(NX_IPAddress const& address, unsigned short port)
    : _impl(NX_SockAddrBase::makeSockAddr(address, port))
{
}

NX_SockAddr::NX_SockAddr(NX_IPAddressBase const& address, unsigned short port)
    : _impl(NX_SockAddrBase::makeSockAddr(address, port))
{
}

NX_SockAddr::NX_SockAddr(NX_SockAddr const& other) : _impl(other._impl->clone()) {}

NX_SockAddr::~NX_SockAddr() { delete _impl; }

NX_SockAddr& NX_SockAddr::operator=(NX_SockAddr const& other)
{
    if (this != &other)
        *this = *other._impl;
    return *this;
}

NX_SockAddr& NX_SockAddr::operator=(NX_SockAddrBase const& impl)
{
    if (&impl == _impl)
        return *this;
    NX_SockAddrBase* copy = impl.clone();
    delete _impl;
    _impl = copy;
    return *this;
}

NX_IPAddress NX_SockAddr::getAddress() const
{
    int family = _impl->getAddressFamily();
    struct sockaddr const* sa = _impl->get_sockaddr();
    if (family == AF_INET)
        return NX_IPAddress(reinterpret_cast<struct sockaddr_in const*>(sa)->sin_addr);
    if (family == AF_INET6)
        return NX_IPAddress(reinterpret_cast<struct sockaddr_in6 const*>(sa)->sin6_addr);
    CI_ExFatal(CI_EASSERTFAIL, "0").throwThis();
}

void NX_SockAddr::setAddress(NX_IPAddress const& address) { _impl->setAddress(*address._impl); }
