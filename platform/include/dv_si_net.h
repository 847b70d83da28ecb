// Sockets, names and addresses of the portability layer.
//
// Thin wrappers over BSD sockets: every call returns 0 or the errno value of
// the failing system call (or a DNS-table number of dv_si_error.h), results
// come back through out-parameters, and calls that may block are repeated
// when a signal interrupts them. On top of that the layer marks every
// descriptor it creates or accepts close-on-exec, refuses accepted peers that
// the process's accept list does not allow (dv_si_privopen.h), replaces a
// bind to a port that was opened in advance with privileges by that socket,
// and builds connected loop-back pairs.
//
// The name functions convert between host names, address texts and socket
// addresses; dv_si_name2addr resolves IPv4 only. Nothing is cached except the
// process's own host name.
//
// Thread-safety: every function may be called from any thread. Descriptors
// and si_addrinfo records handed out belong to the caller.
#ifndef DV_SI_NET_H
#define DV_SI_NET_H

#include <stddef.h>
#include <stdint.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// A socket descriptor; -1 means none.
typedef int si_sock_t;
// A port number in network byte order.
typedef uint16_t si_port_t;
typedef socklen_t si_socklen_t;

// True once the network component has started: IPv6 addresses may be used.
extern dv_bool_t ipv6_supported;

// Start-up hooks (run once by the layer's start-up).
dv_err_t dv_si_net_component_init(void);
dv_err_t dv_si_net_sys_component_init(void);

// ---- Sockets ------------------------------------------------------------

// Creates a socket. A raw socket that was opened in advance with privileges
// is handed out instead of a new one.
dv_err_t dv_si_socket(si_sock_t *s, int family, int type, int protocol);
// Creates a socket and binds it to the wildcard address at port (host byte
// order) without consulting the privileged-open table; for filling it.
// EAFNOSUPPORT for a stream or datagram family other than IPv4/IPv6 (the
// socket is then left in *s for the caller to close).
dv_err_t dv_si_privsocket(si_sock_t *s, int family, int type, int protocol,
                          int port);
// Binds. A stream or datagram bind to a non-zero port that was opened in
// advance with privileges makes s refer to that socket instead (no bind);
// such a socket must not have been configured (options other than
// SO_REUSEADDR, ioctls) before, or the process ends.
dv_err_t dv_si_bind(si_sock_t s, const struct sockaddr *addr, int addrlen);
dv_err_t dv_si_listen(si_sock_t s, int backlog);
// *addrlen: capacity in, length out. A peer that the accept list refuses
// gives SI_ADDRUNACCEPTABLE; on any error *ns is -1 and nothing stays open.
dv_err_t dv_si_accept(si_sock_t *ns, si_sock_t s, struct sockaddr *addr,
                      int *addrlen);
dv_err_t dv_si_connect(si_sock_t s, const struct sockaddr *addr, size_t addrlen);
// Byte counts may be null; they are 0 on failure.
dv_err_t dv_si_send(size_t *sent, si_sock_t s, const char *buf, int buflen,
                    int flags);
dv_err_t dv_si_sendto(size_t *sent, si_sock_t s, const char *buf, int buflen,
                      int flags, const struct sockaddr *to, int addrlen);
// *rcvd is 0 when the peer has closed. buflen is used as a signed 32-bit length.
dv_err_t dv_si_recv(size_t *rcvd, si_sock_t s, char *buf, size_t buflen,
                    int flags);
dv_err_t dv_si_recvfrom(size_t *rcvd, si_sock_t s, char *buf, int buflen,
                        int flags, struct sockaddr *from, int *addrlen);
// 0 when a descriptor is ready, ETIME when the limit passed first (null: no
// limit; an interrupted wait starts the whole limit again). *nselect (may be
// null) receives the last select result.
dv_err_t dv_si_select(int *nselect, si_sock_t nfds, fd_set *readfds,
                      fd_set *writefds, fd_set *exceptfds,
                      const si_timespec_t *timeout);
dv_err_t dv_si_shutdown(si_sock_t s, int how);
// *optlen receives the system's length, also on failure.
dv_err_t dv_si_getsockopt(si_sock_t s, int level, int optname, char *optval,
                          int *optlen);
dv_err_t dv_si_setsockopt(si_sock_t s, int level, int optname,
                          const char *optval, int optlen);
dv_err_t dv_si_ioctlsocket(si_sock_t s, int cmd, unsigned long *argp);
// *addrlen receives the system's length, also on failure.
dv_err_t dv_si_getpeername(si_sock_t s, struct sockaddr *addr, int *addrlen);
dv_err_t dv_si_getsockname(si_sock_t s, struct sockaddr *addr, int *addrlen);
// Closes a socket; a socket opened in advance with privileges stays open
// for the next bind.
dv_err_t dv_si_closesocket(si_sock_t s);
// *dupsock is set only on success.
dv_err_t dv_si_dupsocket(si_sock_t s, si_sock_t *dupsock);
// A duplicate that child processes inherit; *s2 is -1 on failure.
dv_err_t dv_si_inheritdup(si_sock_t s1, si_sock_t *s2);
// A connected pair of TCP sockets over 127.0.0.1. *s2 is inherited by child
// processes unless noinherit is true.
dv_err_t dv_si_socket_to_me(si_sock_t *s1, si_sock_t *s2, dv_bool_t noinherit);

// ---- Names and addresses ------------------------------------------------

// A resolver result; release it with dv_si_freeaddrinfo.
typedef struct si_addrinfo {
    struct addrinfo *info;  // the results, linked by ai_next
    dv_bool_t _native;      // made by the system resolver (freeaddrinfo)
} si_addrinfo;

// Resolves "host", "host:port" or a local-socket path ("/...") into IPv4
// socket addresses. addrs is an array of *numaddrs (in: capacity, out: count)
// 16-byte elements; addrlen bounds the bytes written for a numeric or local
// result. A numeric IPv4 text is not looked up. SI_EADDRFORMAT for a bad port.
dv_err_t dv_si_name2addr(const char *name, struct sockaddr *addrs,
                         size_t addrlen, unsigned int *numaddrs);
// Host name of an IPv4 address (its numeric text when it has none), followed
// by ":" and the port when the port is not 0. ERANGE when buf is too small.
dv_err_t dv_si_addr2name(const struct sockaddr *addr, size_t addrlen,
                         char *buf, size_t buflen);
// Display text: "a.b.c.d[:port]" (buflen at least 22 with a port, 16
// without) or a local socket's path.
dv_err_t dv_si_addr2str(const struct sockaddr *addr, size_t addrlen,
                        char *buf, size_t buflen);
// Order of IPv4 addresses for the accept list (not numeric order).
int dv_si_addrcmp(const struct sockaddr *addr1, const struct sockaddr *addr2);
// 1 for a valid address (stored in dst), 0 for an invalid text,
// SI_EAFNOSUPPORT for a family other than AF_INET and AF_INET6. Leading zeros
// of IPv4 components are decimal, not octal.
dv_err_t dv_si_inet_pton(int af, const char *src, void *dst);
// dst, or null when size is too small for the family (16 / 46).
const char *dv_si_inet_ntop(int af, const void *src, char *dst, size_t size);
// Rewrites a dotted quad in place without leading zeros; an empty last
// component becomes "0" (one more character: leave room). -1 when the text
// is not four dot-separated decimal components.
dv_err_t dv_si_net_strip_leading_zeros(char *in);
// The system resolver with its errors turned into DNS-table numbers.
dv_err_t dv_si_getaddrinfo(const char *nodename, const char *servname,
                           const struct addrinfo *hints, si_addrinfo **res);
void dv_si_freeaddrinfo(si_addrinfo *ai);
dv_err_t dv_si_getnameinfo(const struct sockaddr *sa, socklen_t salen,
                           char *host, size_t hostlen, char *serv,
                           size_t servlen, int flags);
// The process's host name, fully qualified where the resolver knows it;
// determined on first use and fixed afterwards. ERANGE when it does not fit
// in len bytes with its terminator.
dv_err_t dv_si_gethostname(char *name, size_t len);

DV_EXTERN_C_END

#endif
