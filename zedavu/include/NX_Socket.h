// NX_Socket: one system socket of a family, type and protocol, with checked
// operations: bind, options (and buffer sizes that back off until taken),
// datagrams, waits and the hop limit.
//
// Every failure is a CI_ExError with an NX code and the platform error
// chained. Waits use poll, so any descriptor number is fine. No locks: one
// thread at a time.
#ifndef NX_SOCKET_H
#define NX_SOCKET_H

#include <cstddef>
#include <sys/select.h>

#include "CI_String.h"
#include "NX_SockAddr.h"
#include "dv_si_net.h"

class NX_DualSocket;

class NX_Socket {
public:
    static constexpr int READ = 1;
    static constexpr int WRITE = 2;
    static constexpr int EXCEPT = 4;

    // Family 2 or 10 only.
    NX_Socket(int family, int type, int protocol);
    ~NX_Socket();

    // A duplicate descriptor, owned by the caller.
    NX_Socket* dup() const;
    NX_SockAddr getSockName();
    void bind(NX_SockAddr addr);
    void getSockOpt(int level, int optname, char* optval, int* optlen);
    void setSockOpt(int level, int optname, char const* optval, int optlen);
    // SO_SNDBUF or SO_RCVBUF; tries smaller sizes (x 0.99 - 1) down to
    // minSize; the size set, or 0.
    unsigned int setBufSize(int optname, unsigned int bufSize, unsigned int minSize);
    size_t sendTo(char const* data, unsigned long length, int flags, NX_SockAddr const& to);
    size_t recvFrom(char* buf, unsigned long bufsize, int flags, NX_SockAddr& from);
    // The ready flags among those asked, or 0 when the time-out passed.
    int select(int flags, si_timespec_t const& timeout);
    int select(int flags, unsigned int timeout);
    unsigned char getTTL();
    void setTTL(unsigned char ttl);
    static void print_fd_set(CI_String const& label, int nfds, fd_set* set);

private:
    friend class NX_DualSocket;
    NX_Socket();
    NX_Socket(NX_Socket const&);
    NX_Socket& operator=(NX_Socket const&);

    si_sock_t getDescriptor() const { return _socket; }
    int getTTL_OptionLevel() const;
    int getTTL_OptionName() const;

    si_sock_t _socket;
    int _family;
    int _type;
    int _protocol;
};

// An IPv4 and an IPv6 socket of one type (the IPv6 one restricted to IPv6
// unless it speaks ICMPv6), bound, waited on and used together. Either may
// be missing, never both.
class NX_DualSocket {
public:
    NX_DualSocket(int type, int v4proto, int v6proto);
    NX_DualSocket(NX_DualSocket const& other);
    ~NX_DualSocket();

    NX_Socket* getV4() const { return _v4; }
    NX_Socket* getV6() const { return _v6; }
    NX_Socket* getSocket(int family) const;
    void bindPort(unsigned short port);
    // 1 when a socket is readable, 0 when the time-out passed.
    int selectRead(si_timespec_t const& timeout);
    int selectRead(unsigned int timeout);
    // From the socket the last selectRead found ready, alternating between
    // the families when both were; NX_DUALSEL when none is left.
    size_t recvFrom(char* buf, unsigned long bufsize, int flags, NX_SockAddr& from);
    // ttl 255 leaves the hop limit alone; another value applies to this
    // send only.
    size_t sendTo(char const* data, unsigned long length, int flags, NX_SockAddr const& to,
                  unsigned char ttl);

private:
    NX_DualSocket();
    NX_DualSocket& operator=(NX_DualSocket const&);
    NX_Socket* getSelectedSocket();

    NX_Socket* _v4;
    NX_Socket* _v6;
    dv_bool_t _v4Ready;
    dv_bool_t _v6Ready;
    dv_bool_t _v4Next;
    int _type;
};

#endif
