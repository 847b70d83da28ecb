// CI_IPAddress, CI_Address, CI_INAddress and NX: the older IPv4 address
// classes and the network name helpers.
#include "CI_IPAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include "CI_Exception.h"
#include "CI_Hash.h"
#include "CI_INAddress.h"
#include "CI_fmt.h"
#include "NX.h"
#include "NX_Errors.h"
#include "dv_si_error.h"
#include "dv_si_net.h"
#include "dv_si_privopen.h"

namespace {

struct sockaddr_in zeroAddress()
{
    struct sockaddr_in sin;
    std::memset(&sin, 0, sizeof sin);
    return sin;
}

// One IPv4 socket address from "host[:port]"; raises the lookup's error (or
// EINVAL for a local path) with CI_EBADIP and the text.
struct sockaddr_in textToInet(CI_String const& text)
{
    // Room for a local-socket path too, so that one is recognised, not cut.
    struct sockaddr_storage ss;
    std::memset(&ss, 0, sizeof ss);
    unsigned int count = 1;
    CI_String z(text.data(), text.length());  // a terminated copy
    dv_err_t err = dv_si_name2addr(z.data(), reinterpret_cast<struct sockaddr*>(&ss), 16, &count);
    if (err == 0 && (count == 0 || ss.ss_family != AF_INET))
        err = EINVAL;
    if (err != 0) {
        CI_ExError e(err);
        e.chain(CI_EBADIP, text);
        e.throwThis();
    }
    struct sockaddr_in sin;
    std::memcpy(&sin, &ss, sizeof sin);
    return sin;
}

struct sockaddr_in checkedInet(struct sockaddr_in const& sin)
{
    if (sin.sin_family != AF_INET)
        CI_ExError(EINVAL).throwThis();
    return sin;
}

dv_bool_t sameBytes(struct sockaddr_in const& a, struct sockaddr_in const& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// ---- CI_IPAddress -----------------------------------------------------------

const CI_IPAddress CI_IPAddress::nullAddress;

CI_IPAddress::CI_IPAddress() : _address(zeroAddress()) {}

CI_IPAddress::CI_IPAddress(unsigned int addr, Order order) : _address(zeroAddress())
{
    _address.sin_family = AF_INET;
    _address.sin_addr.s_addr = order == host ? htonl(addr) : addr;
}

CI_IPAddress::CI_IPAddress(struct sockaddr_in const& sin) : _address(checkedInet(sin))
{
    _address.sin_port = 0;
}

CI_IPAddress::CI_IPAddress(CI_String const& text) : _address(textToInet(text))
{
    _address.sin_port = 0;
}

CI_IPAddress::CI_IPAddress(CI_IPAddress const& other) : _address(other._address) {}

CI_IPAddress& CI_IPAddress::operator=(CI_IPAddress const& other)
{
    _address = other._address;
    return *this;
}

CI_IPAddress& CI_IPAddress::operator=(struct sockaddr_in const& sin)
{
    _address = checkedInet(sin);
    _address.sin_port = 0;
    return *this;
}

CI_IPAddress& CI_IPAddress::operator=(CI_String const& text)
{
    _address = textToInet(text);
    _address.sin_port = 0;
    return *this;
}

dv_bool_t CI_IPAddress::operator==(CI_IPAddress const& other) const
{
    return sameBytes(_address, other._address);
}

dv_bool_t CI_IPAddress::operator<(CI_IPAddress const& other) const
{
    return _address.sin_addr.s_addr < other._address.sin_addr.s_addr;
}

dv_bool_t CI_IPAddress::isNull() const
{
    return sameBytes(_address, zeroAddress());
}

CI_String CI_IPAddress::asString() const
{
    if (isNull())
        return CI_String("");
    char buf[32];
    dv_err_t err = dv_si_addr2str(reinterpret_cast<struct sockaddr const*>(&_address), sizeof _address,
                                  buf, sizeof buf);
    if (err != 0)
        CI_ExError(err).throwThis();
    return CI_String(buf);
}

CI_String CI_IPAddress::getName() const
{
    if (isNull())
        return CI_String("");
    char buf[256];
    dv_err_t err = dv_si_addr2name(reinterpret_cast<struct sockaddr const*>(&_address), sizeof _address,
                                   buf, sizeof buf);
    if (err != 0)
        CI_ExError(err).throwThis();
    return CI_String(buf);
}

unsigned int CI_IPAddress::hash() const
{
    return hash(*this);
}

unsigned int CI_IPAddress::hash(CI_IPAddress const& a)
{
    return hash(static_cast<si_uint32_t>(hash(static_cast<si_uint32_t>(a._address.sin_addr.s_addr))));
}

unsigned int CI_IPAddress::hash(si_uint32_t a)
{
    unsigned int k = a;
    return CI_hash(k);
}

// ---- CI_INAddress -----------------------------------------------------------

CI_Address::~CI_Address() {}

const CI_INAddress CI_INAddress::nullIPAddress;

CI_INAddress::CI_INAddress() : _address(zeroAddress()) {}

CI_INAddress::CI_INAddress(unsigned int addr, unsigned int port, CI_Address::Order order)
    : _address(zeroAddress())
{
    if (port > 65535)
        CI_ExError(CI_EINVALID_PORT_NUMBER).throwThis();
    _address.sin_family = AF_INET;
    if (order == host) {
        _address.sin_addr.s_addr = htonl(addr);
        _address.sin_port = htons(static_cast<uint16_t>(port));
    } else {
        _address.sin_addr.s_addr = addr;
        _address.sin_port = static_cast<uint16_t>(port);
    }
}

CI_INAddress::CI_INAddress(struct sockaddr_in const& sin) : _address(checkedInet(sin)) {}

CI_INAddress::CI_INAddress(CI_String const& text) : _address(textToInet(text)) {}

CI_INAddress::CI_INAddress(CI_INAddress const& other) : CI_Address(), _address(other._address) {}

CI_INAddress& CI_INAddress::operator=(CI_INAddress const& other)
{
    _address = other._address;
    return *this;
}

CI_INAddress& CI_INAddress::operator=(struct sockaddr_in const& sin)
{
    _address = checkedInet(sin);
    return *this;
}

CI_INAddress& CI_INAddress::operator=(CI_String const& text)
{
    _address = textToInet(text);
    return *this;
}

CI_Address* CI_INAddress::clone() const
{
    return new CI_INAddress(*this);
}

dv_bool_t CI_INAddress::operator==(CI_Address const& other) const
{
    struct sockaddr_in o;
    std::memcpy(&o, static_cast<struct sockaddr const*>(other), sizeof o);
    return sameBytes(_address, o);
}

dv_bool_t CI_INAddress::operator!=(CI_Address const& other) const
{
    return !(*this == other);
}

CI_INAddress::operator struct sockaddr const*() const
{
    return reinterpret_cast<struct sockaddr const*>(&_address);
}

CI_String CI_INAddress::asString(dv_bool_t withPortNumber) const
{
    if (isNull())
        return CI_String::none;
    struct sockaddr_in sin = _address;
    if (!withPortNumber)
        sin.sin_port = 0;
    char buf[32];
    if (dv_si_addr2str(reinterpret_cast<struct sockaddr const*>(&sin), sizeof sin, buf, sizeof buf) != 0)
        return CI_String::none;
    return CI_String(buf);
}

CI_String CI_INAddress::getName() const
{
    if (isNull())
        return CI_String::none;
    char buf[256];
    if (dv_si_addr2name(reinterpret_cast<struct sockaddr const*>(&_address), sizeof _address, buf,
                        sizeof buf) != 0)
        return CI_String::none;
    return CI_String(buf);
}

si_uint32_t CI_INAddress::addrAsUint32(Order order) const
{
    return order == host ? ntohl(_address.sin_addr.s_addr) : _address.sin_addr.s_addr;
}

si_uint16_t CI_INAddress::portAsUint16(Order order) const
{
    return order == host ? ntohs(_address.sin_port) : _address.sin_port;
}

unsigned int CI_INAddress::hash() const
{
    return CI_hash(asString(0));
}

CI_INAddress::operator size_t() const
{
    return sizeof _address;
}

dv_bool_t CI_INAddress::isNull() const
{
    return sameBytes(_address, zeroAddress());
}

si_uint32_t CI_INAddress::getAddresses(CI_String const& addr, CI_INAddress** addrs)
{
    if (addrs == nullptr || *addrs != nullptr)
        return 0;
    CI_String z(addr.data(), addr.length());
    std::vector<struct sockaddr_in> buf;
    unsigned int count = 0;
    for (unsigned int k = 1;; ++k) {
        unsigned int room = 4 * k;
        try {
            buf.assign(room, zeroAddress());
        } catch (std::bad_alloc const&) {
            return 0;
        }
        count = room;
        if (dv_si_name2addr(z.data(), reinterpret_cast<struct sockaddr*>(buf.data()),
                            sizeof(struct sockaddr_in), &count) != 0)
            return 0;
        if (count < room)
            break;
    }
    CI_INAddress* out = new CI_INAddress[count];
    try {
        for (unsigned int i = 0; i < count; ++i)
            out[i] = buf[i];
    } catch (...) {
        delete[] out;
        throw;
    }
    *addrs = out;
    return count;
}

// ---- NX ---------------------------------------------------------------------

CI_String NX::getSockTypeName(int type)
{
    switch (type) {
    case SOCK_STREAM:
        return CI_String("SOCK_STREAM");
    case SOCK_DGRAM:
        return CI_String("SOCK_DGRAM");
    case SOCK_RAW:
        return CI_String("SOCK_RAW");
    default:
        break;
    }
    CI_String s("<unknown socket type: ");
    s += CI_fmt(type);
    s += ">";
    return s;
}

CI_String NX::getFamilyName(int family)
{
    if (family == AF_INET)
        return CI_String("AF_INET");
    if (family == AF_INET6)
        return CI_String("AF_INET6");
    CI_String s("<unknown address family: ");
    s += CI_fmt(family);
    s += ">";
    return s;
}

NX_SockAddr NX::getIfAddr(si_port_t port)
{
    struct sockaddr_in sin = zeroAddress();
    dv_err_t err = dv_si_get_ifaddr(&sin);
    if (err != 0) {
        CI_ExError e(err);
        e.chain(NX_BADIFADDR);
        e.throwThis();
    }
    return NX_SockAddr(sin.sin_addr, port);
}
