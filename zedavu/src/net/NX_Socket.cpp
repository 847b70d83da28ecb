// NX_Socket and NX_DualSocket: checked sockets and the dual-family pair.
#include "NX_Socket.h"

#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "CI_Exception.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "dv_si_poll.h"

namespace {

int const ICMPV6 = 58;
size_t const ADDRESS_BUFFER = 128;

[[noreturn]] void fail(dv_err_t code, dv_err_t cause, CI_String const& p1 = CI_String::none,
                       CI_String const& p2 = CI_String::none, CI_String const& p3 = CI_String::none)
{
    CI_ExError e(code, p1, p2, p3);
    if (cause != 0)
        e.chain(cause);
    e.throwThis();
}

int clampLength(unsigned long n)
{
    return n > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(n);
}

}  // namespace

NX_Socket::NX_Socket() : _socket(-1), _family(0), _type(0), _protocol(0) {}

NX_Socket::NX_Socket(int family, int type, int protocol)
    : _socket(-1), _family(family), _type(type), _protocol(protocol)
{
    if (family != AF_INET && family != AF_INET6) {
        CI_ExError e(NX_SOCK, CI_fmt(family), CI_fmt(type), CI_fmt(protocol));
        e.chain(NX_BAD_ADDRESS_FAMILY, CI_fmt(family));
        e.throwThis();
    }
    dv_err_t err = dv_si_socket(&_socket, family, type, protocol);
    if (err != 0) {
        _socket = -1;
        fail(NX_SOCK, err, CI_fmt(family), CI_fmt(type), CI_fmt(protocol));
    }
}

NX_Socket::~NX_Socket()
{
    if (_socket != -1)
        (void)dv_si_closesocket(_socket);
}

NX_Socket* NX_Socket::dup() const
{
    NX_Socket* s = new NX_Socket();
    s->_family = _family;
    s->_type = _type;
    s->_protocol = _protocol;
    dv_err_t err = dv_si_dupsocket(_socket, &s->_socket);
    if (err != 0) {
        s->_socket = -1;
        delete s;
        fail(NX_DUP, err, CI_fmt(static_cast<int>(_socket)));
    }
    return s;
}

NX_SockAddr NX_Socket::getSockName()
{
    struct sockaddr_storage ss;
    int len = static_cast<int>(ADDRESS_BUFFER);
    dv_err_t err = dv_si_getsockname(_socket, reinterpret_cast<struct sockaddr*>(&ss), &len);
    if (err != 0)
        fail(NX_SOCKNAME, err);
    return NX_SockAddr(ss);
}

void NX_Socket::bind(NX_SockAddr addr)
{
    dv_err_t err = dv_si_bind(_socket, addr.get_sockaddr(), static_cast<int>(addr.get_sockaddr_size()));
    if (err != 0)
        fail(NX_BIND, err, addr.asString());
}

void NX_Socket::getSockOpt(int level, int optname, char* optval, int* optlen)
{
    dv_err_t err = dv_si_getsockopt(_socket, level, optname, optval, optlen);
    if (err != 0)
        fail(NX_GETSOCKOPT, err, CI_fmt(level), CI_fmt(optname));
}

void NX_Socket::setSockOpt(int level, int optname, char const* optval, int optlen)
{
    dv_err_t err = dv_si_setsockopt(_socket, level, optname, optval, optlen);
    if (err != 0)
        fail(NX_SETSOCKOPT, err, CI_fmt(level), CI_fmt(optname));
}

unsigned int NX_Socket::setBufSize(int optname, unsigned int bufSize, unsigned int minSize)
{
    if (optname != SO_SNDBUF && optname != SO_RCVBUF)
        fail(NX_BADOPT, 0, CI_fmt(optname));
    while (bufSize >= minSize) {
        int value = static_cast<int>(bufSize);
        if (dv_si_setsockopt(_socket, SOL_SOCKET, optname, reinterpret_cast<char const*>(&value),
                             sizeof value) == 0)
            break;
        double smaller = static_cast<double>(bufSize) * 0.99 - 1;
        if (smaller < 0)
            return 0;
        bufSize = static_cast<unsigned int>(smaller);
    }
    return bufSize >= minSize ? bufSize : 0;
}

size_t NX_Socket::sendTo(char const* data, unsigned long length, int flags, NX_SockAddr const& to)
{
    size_t sent = 0;
    dv_err_t err = dv_si_sendto(&sent, _socket, data, clampLength(length), flags, to.get_sockaddr(),
                                static_cast<int>(to.get_sockaddr_size()));
    if (err != 0)
        fail(NX_SENDTO, err, CI_fmt(length), to.asString());
    return sent;
}

size_t NX_Socket::recvFrom(char* buf, unsigned long bufsize, int flags, NX_SockAddr& from)
{
    struct sockaddr_storage ss;
    int len = static_cast<int>(ADDRESS_BUFFER);
    size_t got = 0;
    dv_err_t err = dv_si_recvfrom(&got, _socket, buf, clampLength(bufsize), flags,
                                  reinterpret_cast<struct sockaddr*>(&ss), &len);
    if (err != 0)
        fail(NX_RECVFROM, err, CI_fmt(bufsize));
    from = NX_SockAddr(ss);
    return got;
}

int NX_Socket::select(int flags, si_timespec_t const& timeout)
{
    struct pollfd p;
    short events = 0;
    if (flags & READ)
        events |= POLLIN;
    if (flags & WRITE)
        events |= POLLOUT;
    if (flags & EXCEPT)
        events |= POLLPRI;
    // Nothing asked: only the time-out is waited for.
    p.fd = events != 0 ? _socket : -1;
    p.events = events;
    p.revents = 0;
    dv_err_t err = dv_si_poll(nullptr, &p, 1, &timeout);
    if (err == ETIME)
        return 0;
    if (err != 0)
        fail(NX_SELECT, err, CI_fmt(flags));
    int ready = 0;
    if ((flags & READ) && (p.revents & (POLLIN | POLLHUP | POLLERR)))
        ready |= READ;
    if ((flags & WRITE) && (p.revents & (POLLOUT | POLLERR)))
        ready |= WRITE;
    if ((flags & EXCEPT) && (p.revents & POLLPRI))
        ready |= EXCEPT;
    return ready;
}

int NX_Socket::select(int flags, unsigned int timeout)
{
    si_timespec_t t;
    t.seconds = static_cast<int32_t>(timeout);
    t.nanoseconds = 0;
    return select(flags, t);
}

int NX_Socket::getTTL_OptionLevel() const
{
    if (_family == AF_INET)
        return IPPROTO_IP;
    if (_family == AF_INET6)
        return IPPROTO_IPV6;
    CI_ExFatal(__LINE__, CI_String(__FILE__), CI_EASSERTFAIL, CI_String("0")).throwThis();
}

int NX_Socket::getTTL_OptionName() const
{
    if (_family == AF_INET)
        return IP_TTL;
    if (_family == AF_INET6)
        return IPV6_UNICAST_HOPS;
    CI_ExFatal(__LINE__, CI_String(__FILE__), CI_EASSERTFAIL, CI_String("0")).throwThis();
}

unsigned char NX_Socket::getTTL()
{
    int i = 0;
    try {
        int length = sizeof i;
        getSockOpt(getTTL_OptionLevel(), getTTL_OptionName(), reinterpret_cast<char*>(&i), &length);
        CI_POSTCONDITION(length == sizeof (i));
    } catch (CI_Exception const& e) {
        CI_ExError t(NX_TTL);
        t.chain(e);
        t.throwThis();
    }
    return static_cast<unsigned char>(i & 0xFF);
}

void NX_Socket::setTTL(unsigned char ttl)
{
    int i = ttl;
    try {
        setSockOpt(getTTL_OptionLevel(), getTTL_OptionName(), reinterpret_cast<char const*>(&i), sizeof i);
    } catch (CI_Exception const& e) {
        CI_ExError t(NX_TTL);
        t.chain(e);
        t.throwThis();
    }
}

void NX_Socket::print_fd_set(CI_String const& label, int nfds, fd_set* set)
{
    // A set holds FD_SETSIZE descriptors; none beyond is looked at.
    int top = nfds < FD_SETSIZE ? nfds : FD_SETSIZE - 1;
    for (int i = 0; i <= top; ++i)
        std::printf("%s[%d]: %s\n", label.data(), i, FD_ISSET(i, set) ? "set" : "clear");
}

// ---- NX_DualSocket ----------------------------------------------------------

NX_DualSocket::NX_DualSocket(int type, int v4proto, int v6proto)
    : _v4(nullptr), _v6(nullptr), _v4Ready(0), _v6Ready(0), _v4Next(1), _type(type)
{
    try {
        _v4 = new NX_Socket(AF_INET, type, v4proto);
    } catch (CI_Exception const&) {
        _v4 = nullptr;
    }
    try {
        _v6 = new NX_Socket(AF_INET6, type, v6proto);
    } catch (CI_Exception const&) {
        _v6 = nullptr;
    }
    if (_v6 != nullptr && v6proto != ICMPV6) {
        int one = 1;
        try {
            _v6->setSockOpt(IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<char const*>(&one), sizeof one);
        } catch (...) {
            delete _v4;
            delete _v6;
            throw;
        }
    }
    if (_v4 == nullptr && _v6 == nullptr)
        fail(NX_DUALSOCK, 0);
}

NX_DualSocket::NX_DualSocket(NX_DualSocket const& other)
    : _v4(nullptr), _v6(nullptr), _v4Ready(0), _v6Ready(0), _v4Next(1), _type(other._type)
{
    if (other._v4 != nullptr)
        _v4 = other._v4->dup();
    try {
        if (other._v6 != nullptr)
            _v6 = other._v6->dup();
    } catch (...) {
        delete _v4;
        throw;
    }
}

NX_DualSocket::~NX_DualSocket()
{
    delete _v4;
    delete _v6;
}

NX_Socket* NX_DualSocket::getSocket(int family) const
{
    if (family == AF_INET)
        return _v4;
    if (family == AF_INET6)
        return _v6;
    fail(NX_BAD_ADDRESS_FAMILY, 0, CI_fmt(family));
}

void NX_DualSocket::bindPort(unsigned short port)
{
    if (_v4 != nullptr) {
        struct in_addr any;
        any.s_addr = htonl(INADDR_ANY);
        _v4->bind(NX_SockAddr(any, port));
    }
    if (_v6 != nullptr)
        _v6->bind(NX_SockAddr(in6addr_any, port));
}

int NX_DualSocket::selectRead(si_timespec_t const& timeout)
{
    _v4Ready = 0;
    _v6Ready = 0;
    struct pollfd p[2];
    NX_Socket* s[2] = {_v4, _v6};
    for (int i = 0; i < 2; ++i) {
        p[i].fd = s[i] != nullptr ? s[i]->getDescriptor() : -1;
        p[i].events = POLLIN;
        p[i].revents = 0;
    }
    dv_err_t err = dv_si_poll(nullptr, p, 2, &timeout);
    if (err == ETIME)
        return 0;
    if (err != 0)
        fail(NX_SELECT, err, CI_String("READ"));
    short const readable = POLLIN | POLLHUP | POLLERR;
    _v4Ready = (p[0].revents & readable) != 0;
    _v6Ready = (p[1].revents & readable) != 0;
    return 1;
}

int NX_DualSocket::selectRead(unsigned int timeout)
{
    si_timespec_t t;
    t.seconds = static_cast<int32_t>(timeout);
    t.nanoseconds = 0;
    return selectRead(t);
}

NX_Socket* NX_DualSocket::getSelectedSocket()
{
    if (_v4Ready && !_v6Ready) {
        _v4Ready = 0;
        _v4Next = 0;
        return _v4;
    }
    if (_v6Ready && !_v4Ready) {
        _v6Ready = 0;
        _v4Next = 1;
        return _v6;
    }
    if (_v4Ready && _v6Ready) {
        _v4Ready = 0;
        _v6Ready = 0;
        if (_v4Next) {
            _v4Next = 0;
            return _v4;
        }
        _v4Next = 1;
        return _v6;
    }
    fail(NX_DUALSEL, 0);
}

size_t NX_DualSocket::recvFrom(char* buf, unsigned long bufsize, int flags, NX_SockAddr& from)
{
    return getSelectedSocket()->recvFrom(buf, bufsize, flags, from);
}

size_t NX_DualSocket::sendTo(char const* data, unsigned long length, int flags, NX_SockAddr const& to,
                             unsigned char ttl)
{
    NX_Socket* s = nullptr;
    int family = to.getAddressFamily();
    if (family == AF_INET) {
        if (_v4 == nullptr)
            fail(NX_WRONG_ADDRESS_FAMILY, 0, CI_String("AF_INET"), CI_String("AF_INET6"));
        s = _v4;
    } else if (family == AF_INET6) {
        if (_v6 == nullptr)
            fail(NX_WRONG_ADDRESS_FAMILY, 0, CI_String("AF_INET6"), CI_String("AF_INET"));
        s = _v6;
    } else {
        fail(NX_BAD_ADDRESS_FAMILY, 0, CI_fmt(family));
    }
    dv_bool_t setTtl = ttl != 255;
    unsigned char saved = 0;
    if (setTtl) {
        saved = s->getTTL();
        s->setTTL(ttl);
    }
    size_t sent = 0;
    try {
        sent = s->sendTo(data, length, flags, to);
        if (setTtl)
            s->setTTL(saved);
    } catch (CI_Exception const&) {
        if (setTtl)
            s->setTTL(saved);
        throw;
    }
    return sent;
}
