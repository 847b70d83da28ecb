#include "NX_IPAddress.h"

#include <errno.h>
#include <netdb.h>
#include <string.h>

#include <memory>

#include "CI_Exception.h"
#include "CI_IPAddress.h"
#include "CI_HashSet_U.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "NX_IPv4Address.h"
#include "NX_IPv6Address.h"
#include "NX_Resolver.h"
#include "dv_si_error.h"
#include "dv_si_net.h"

namespace {

bool isOwnFamilyFailure(dv_err_t code, NX_Resolver::NX_IPFamily family)
{
    if (family == NX_Resolver::v4)
        return code == NX_BAD_IPV4_ADDRESS || code == NX_BAD_IPV4_NODENAME;
    return code == NX_BAD_IPV6_ADDRESS || code == NX_BAD_IPV6_NODENAME;
}

NX_IPAddressBase* makeFamily(NX_Resolver::NX_IPFamily family, CI_String const& host,
                             NX_IPAddressBase::resolutionType resType)
{
    if (family == NX_Resolver::v4)
        return new NX_IPv4Address(host, resType);
    return new NX_IPv6Address(host, resType);
}

// One attempt per family in order; a failure of the attempted family's own
// kind moves on, anything else stops the walk.
NX_IPAddressBase* tryFamilies(NX_Resolver::NX_IPFamily first, NX_Resolver::NX_IPFamily second,
                              bool fallBack, CI_String const& host,
                              NX_IPAddressBase::resolutionType resType, CI_String const& whole)
{
    try {
        return makeFamily(first, host, resType);
    } catch (CI_ExError const& e) {
        if (!isOwnFamilyFailure(e.getCode(), first))
            throw;
        if (!fallBack)
            CI_ExError(NX_BADHOSTADDRSTRING, whole).throwThis();
    }
    try {
        return makeFamily(second, host, resType);
    } catch (CI_ExError const& e) {
        if (!isOwnFamilyFailure(e.getCode(), second))
            throw;
        CI_ExError(NX_BADHOSTADDRSTRING, whole).throwThis();
    }
}

}  // namespace

NX_IPAddressBase::~NX_IPAddressBase() {}

CI_String NX_IPAddressBase::numericText(int family, void const* address, size_t textSize)
{
    char buf[46];
    errno = 0;
    if (dv_si_inet_ntop(family, address, buf, textSize) != nullptr)
        return CI_String(buf);
    int err = errno;
    if (err == ENOSPC)
        CI_ExError(NX_ADDRESS_BUFFER_TOO_SMALL, CI_fmt(static_cast<unsigned long>(textSize)))
            .throwThis();
    if (err == EAFNOSUPPORT)
        CI_ExError(NX_BAD_ADDRESS_FAMILY, CI_fmt(static_cast<long>(family))).throwThis();
    CI_ExError(NX_UNKNOWN_NTOP_ERROR).throwThis();
}

void NX_IPAddressBase::parseNumeric(int family, CI_String const& text, void* address,
                                    dv_err_t badAddress)
{
    dv_err_t result = dv_si_inet_pton(family, text.data(), address);
    if (result == 1)
        return;
    if (result == 0)
        CI_ExError(badAddress, text).throwThis();
    if (result == SI_EAFNOSUPPORT)
        CI_ExError(NX_BAD_ADDRESS_FAMILY, CI_fmt(static_cast<long>(family))).throwThis();
    CI_ExError(NX_UNKNOWN_PTON_ERROR, CI_fmt(static_cast<long>(result))).throwThis();
}

void NX_IPAddressBase::resolveNodeName(int family, int protocol, CI_String const& text,
                                       dv_err_t badName, void* sock, size_t sockSize)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = protocol;
    si_addrinfo* list = nullptr;
    dv_err_t err = dv_si_getaddrinfo(text.data(), nullptr, &hints, &list);
    if (err != 0) {
        CI_ExError failure(badName, text);
        failure.chain(err);
        failure.throwThis();
    }
    struct addrinfo const* first = list != nullptr ? list->info : nullptr;
    char const* broken = nullptr;
    if (first == nullptr)
        broken = "result != NULL";
    else if (first->ai_family != family)
        broken = family == AF_INET ? "result->ai_family == AF_INET"
                                   : "result->ai_family == AF_INET6";
    else if (first->ai_socktype != SOCK_STREAM)
        broken = "result->ai_socktype == SOCK_STREAM";
    else if (first->ai_addr == nullptr)
        broken = "result->ai_addr != NULL";
    if (broken == nullptr)
        memcpy(sock, first->ai_addr, sockSize);
    if (list != nullptr)
        dv_si_freeaddrinfo(list);
    if (broken != nullptr)
        CI_ExFatal(CI_EASSERTFAIL, broken).throwThis();
}

NX_IPAddressBase* NX_IPAddressBase::makeAddress(struct sockaddr const* sock)
{
    if (sock == nullptr)
        CI_ExFatal(CI_EASSERTFAIL, "sock != NULL").throwThis();
    if (sock->sa_family == AF_INET)
        return new NX_IPv4Address(reinterpret_cast<struct sockaddr_in const*>(sock)->sin_addr);
    if (sock->sa_family == AF_INET6)
        return new NX_IPv6Address(reinterpret_cast<struct sockaddr_in6 const*>(sock)->sin6_addr);
    CI_ExError(NX_BAD_ADDRESS_FAMILY, CI_fmt(static_cast<int>(sock->sa_family))).throwThis();
}

NX_IPAddressBase* NX_IPAddressBase::makeAddress(CI_String const& text)
{
    NX_Resolver::ParsedAddress parsed = NX_Resolver::parseHostFamily(text);
    resolutionType resType = parsed.isHostName ? resName : resAddr;
    switch (parsed.family) {
    case NX_Resolver::v4:
        return tryFamilies(NX_Resolver::v4, NX_Resolver::v4, false, parsed.host, resType, text);
    case NX_Resolver::v6:
        return tryFamilies(NX_Resolver::v6, NX_Resolver::v6, false, parsed.host, resType, text);
    case NX_Resolver::v4v6:
        return tryFamilies(NX_Resolver::v4, NX_Resolver::v6, true, parsed.host, resType, text);
    case NX_Resolver::v6v4:
        return tryFamilies(NX_Resolver::v6, NX_Resolver::v4, true, parsed.host, resType, text);
    }
    CI_ExError(NX_BAD_ADDRESS_FAMILY, CI_fmt(static_cast<int>(parsed.family))).throwThis();
}

NX_IPAddress::NX_IPAddress() : _impl(new NX_IPv4Address()) {}

NX_IPAddress::NX_IPAddress(CI_String const& text) : _impl(NX_IPAddressBase::makeAddress(text)) {}

NX_IPAddress::NX_IPAddress(struct sockaddr const* sock)
    : _impl(NX_IPAddressBase::makeAddress(sock))
{
}

NX_IPAddress::NX_IPAddress(struct in_addr const& address) : _impl(new NX_IPv4Address(address)) {}

NX_IPAddress::NX_IPAddress(CI_IPAddress const& address)
    : _impl(new NX_IPv4Address(address.getAddress().sin_addr))
{
}

NX_IPAddress::NX_IPAddress(struct in6_addr const& address) : _impl(new NX_IPv6Address(address))
{
}

NX_IPAddress::NX_IPAddress(NX_IPAddressBase const& impl) : _impl(impl.clone()) {}

NX_IPAddress::NX_IPAddress(NX_IPAddressBase const* impl) : _impl(impl->clone()) {}

NX_IPAddress::NX_IPAddress(NX_IPAddress const& other) : _impl(other._impl->clone()) {}

NX_IPAddress::~NX_IPAddress() { delete _impl; }

NX_IPAddress& NX_IPAddress::operator=(NX_IPAddress const& other)
{
    if (this != &other)
        *this = *other._impl;
    return *this;
}

NX_IPAddress& NX_IPAddress::operator=(NX_IPAddressBase const& impl)
{
    if (&impl == _impl)
        return *this;
    // Clone first: a failing clone leaves the old value in place.
    NX_IPAddressBase* copy = impl.clone();
    delete _impl;
    _impl = copy;
    return *this;
}

NX_IPAddress NX_IPAddress::getPrefix(size_t length) const
{
    int family = _impl->getAddressFamily();
    if (family == AF_INET)
        return NX_IPAddress(static_cast<NX_IPv4Address const*>(_impl)->getPrefix(length));
    if (family == AF_INET6)
        return NX_IPAddress(static_cast<NX_IPv6Address const*>(_impl)->getPrefix(length));
    CI_ExFatal(CI_EASSERTFAIL, "0").throwThis();
}

CI_Set_U<NX_IPAddress>* NX_IPAddress::nameToAddr(CI_String const& name, int family, int socktype,
                                                 int flags)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_flags = flags;
    hints.ai_family = family;
    hints.ai_socktype = socktype;
    si_addrinfo* list = nullptr;
    dv_err_t err = dv_si_getaddrinfo(name.data(), nullptr, &hints, &list);
    if (err == SI_EAI_NONAME)
        return new CI_HashSet_U<NX_IPAddress>(0);
    if (err != 0)
        CI_ExError(err).throwThis();
    std::unique_ptr<CI_HashSet_U<NX_IPAddress> > set(new CI_HashSet_U<NX_IPAddress>(0));
    try {
        for (struct addrinfo const* ai = list->info; ai != nullptr; ai = ai->ai_next)
            set->add(NX_IPAddress(ai->ai_addr));
    } catch (...) {
        dv_si_freeaddrinfo(list);
        throw;
    }
    dv_si_freeaddrinfo(list);
    return set.release();
}

unsigned int CI_hash(NX_IPAddress const& address) { return address.hash(); }

dv_bool_t CI_keyEq(NX_IPAddress const& a, NX_IPAddress const& b) { return a == b; }
