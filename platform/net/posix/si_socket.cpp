// Socket wrappers: one calling convention (errno values as results, repeats
// on EINTR), close-on-exec descriptors, the accept list check, and the swap
// of a bind to a port that was opened in advance with privileges.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <errno.h>
#include <fcntl.h>
#include <search.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_net.h"
#include "dv_si_poll.h"
#include "dv_si_privopen.h"
#include "dv_si_syslog.h"
#include "net/si_net_internal.h"

namespace {

// A socket made by dv_si_socket that is neither bound nor closed yet. Such a
// socket may still be replaced by a prepared privileged socket at bind time,
// which is only sound when nothing was configured on it.
struct soNode {
    si_sock_t sock;
    dv_bool_t hasOpts;
    dv_bool_t hasIoctl;
};

si_mutex_t tree_mutex = SI_MUTEX_INITIALIZER;
void *tree_root = nullptr;

int node_order(const void *a, const void *b)
{
    si_sock_t x = static_cast<const soNode *>(a)->sock;
    si_sock_t y = static_cast<const soNode *>(b)->sock;
    return x < y ? -1 : (x > y ? 1 : 0);
}

class TreeLock {
public:
    TreeLock() { DV_SI_PANIC_IF(dv_si_mutex_lock(&tree_mutex) != 0); }
    ~TreeLock() { DV_SI_PANIC_IF(dv_si_mutex_unlock(&tree_mutex) != 0); }
    TreeLock(const TreeLock &) = delete;
    TreeLock &operator=(const TreeLock &) = delete;
};

// Call with the tree mutex held.
soNode *tree_find(si_sock_t s)
{
    soNode key = {s, 0, 0};
    void *found = tfind(&key, &tree_root, node_order);
    return found ? *static_cast<soNode **>(found) : nullptr;
}

// Call with the tree mutex held.
void tree_erase(si_sock_t s)
{
    soNode *node = tree_find(s);
    if (node == nullptr)
        return;
    tdelete(node, &tree_root, node_order);
    free(node);
}

dv_err_t tree_insert(si_sock_t s)
{
    soNode *node = static_cast<soNode *>(malloc(sizeof(soNode)));
    if (node == nullptr)
        return ENOMEM;
    *node = soNode{s, 0, 0};
    TreeLock lock;
    void *slot = tsearch(node, &tree_root, node_order);
    if (slot == nullptr) {
        free(node);
        return ENOMEM;
    }
    soNode *present = *static_cast<soNode **>(slot);
    if (present != node) {
        // The number was closed behind the layer's back and reused.
        present->hasOpts = 0;
        present->hasIoctl = 0;
        free(node);
    }
    return 0;
}

void tree_remove(si_sock_t s)
{
    TreeLock lock;
    tree_erase(s);
}

void tree_mark(si_sock_t s, bool opts)
{
    TreeLock lock;
    if (tree_root == nullptr)
        return;
    soNode *node = tree_find(s);
    if (node == nullptr)
        return;
    if (opts)
        node->hasOpts = 1;
    else
        node->hasIoctl = 1;
}

dv_err_t si_socket_ex(si_sock_t *s, int family, int type, int protocol, bool priv)
{
    if (!priv && type == SOCK_RAW) {
        dv_err_t err = 0;
        int fd = dv_si_isprivilege_open(family, SOCK_RAW, protocol, nullptr, &err);
        if (fd != -1) {
            *s = fd;
            return 0;
        }
        if (err != 0)
            return err;
    }
    int fd = socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return errno;
    *s = fd;
    if (!priv)
        return tree_insert(fd);
    return 0;
}

// Port of an IPv4 or IPv6 address in host order; 0 when addrlen is too short
// to hold one (the plain bind then reports the fault).
int port_of(const struct sockaddr *addr, int addrlen)
{
    static_assert(offsetof(sockaddr_in, sin_port) == offsetof(sockaddr_in6, sin6_port),
                  "port at the same place");
    const int end = static_cast<int>(offsetof(sockaddr_in, sin_port) + sizeof(in_port_t));
    if (addrlen < end)
        return 0;
    in_port_t port;
    memcpy(&port, reinterpret_cast<const char *>(addr) + offsetof(sockaddr_in, sin_port),
           sizeof port);
    return ntohs(port);
}

// s takes over the prepared socket fd; no bind happens, fd is bound already.
dv_err_t adopt_prepared(si_sock_t s, int fd)
{
    {
        TreeLock lock;
        soNode *node = tree_find(s);
        if (node != nullptr && (node->hasOpts || node->hasIoctl)) {
            dv_si_syslog(SI_LOG_ERR, "Privilege socket %d before bind opts=%s Ioctl=%s", s,
                         node->hasOpts ? "YES" : "no", node->hasIoctl ? "YES" : "no");
            DV_SI_PANIC();
        }
        tree_erase(s);
    }
    if (dup2(fd, s) < 0)
        return errno;
    (void)si_privilege_close(fd, s);
    return 0;
}

dv_err_t si_bind_ex(si_sock_t s, const struct sockaddr *addr, int addrlen, bool priv)
{
    int family = (addr != nullptr && addrlen >= static_cast<int>(sizeof(sa_family_t)))
                     ? addr->sa_family
                     : AF_UNSPEC;
    if (!priv && (family == AF_INET || family == AF_INET6)) {
        int32_t type = 0;
        dv_err_t err;
        for (;;) {
            int len = static_cast<int>(sizeof type);
            err = dv_si_getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char *>(&type), &len);
            if (err != EINTR)
                break;
            dv_si_syslog(SI_LOG_ERR, "si_bind_ex: si_getsockopt EINTR");
        }
        if (err != 0)
            return err;
        int port = port_of(addr, addrlen);
        if ((type == SOCK_STREAM || type == SOCK_DGRAM) && port != 0) {
            dv_err_t perr = 0;
            int fd = dv_si_isprivilege_open(family, type, port, nullptr, &perr);
            if (fd != -1)
                return adopt_prepared(s, fd);
            if (perr != 0)
                return perr;
        }
    }
    if (bind(s, addr, static_cast<socklen_t>(addrlen)) != 0)
        return errno;
    if (!priv)
        tree_remove(s);
    return 0;
}

}  // namespace

extern "C" {

dv_err_t si_socket_tree_init(void)
{
    return dv_si_mutex_init(&tree_mutex, nullptr);
}

dv_err_t dv_si_socket(si_sock_t *s, int family, int type, int protocol)
{
    return si_socket_ex(s, family, type, protocol, false);
}

dv_err_t dv_si_privsocket(si_sock_t *s, int family, int type, int protocol, int port)
{
    dv_err_t err = si_socket_ex(s, family, type, protocol, true);
    if (err != 0)
        return err;
    if ((type != SOCK_STREAM && type != SOCK_DGRAM) || port == 0)
        return 0;
    if (family == AF_INET) {
        struct sockaddr_in sin;
        memset(&sin, 0, sizeof sin);
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_ANY);
        sin.sin_port = htons(static_cast<uint16_t>(port));
        return si_bind_ex(*s, reinterpret_cast<struct sockaddr *>(&sin),
                          static_cast<int>(sizeof sin), true);
    }
    if (family == AF_INET6) {
        struct sockaddr_in6 sin6;
        memset(&sin6, 0, sizeof sin6);
        sin6.sin6_family = AF_INET6;
        sin6.sin6_addr = in6addr_any;
        sin6.sin6_port = htons(static_cast<uint16_t>(port));
        return si_bind_ex(*s, reinterpret_cast<struct sockaddr *>(&sin6),
                          static_cast<int>(sizeof sin6), true);
    }
    return EAFNOSUPPORT;
}

dv_err_t dv_si_bind(si_sock_t s, const struct sockaddr *addr, int addrlen)
{
    return si_bind_ex(s, addr, addrlen, false);
}

dv_err_t dv_si_listen(si_sock_t s, int backlog)
{
    return listen(s, backlog) == 0 ? 0 : errno;
}

dv_err_t dv_si_accept(si_sock_t *ns, si_sock_t s, struct sockaddr *addr, int *addrlen)
{
    // The peer is read into a buffer of our own so that the accept list sees
    // it whatever room the caller gave.
    struct sockaddr_storage peer;
    memset(&peer, 0, sizeof peer);
    socklen_t peerlen = sizeof peer;
    int fd;
    do {
        fd = accept4(s, reinterpret_cast<struct sockaddr *>(&peer), &peerlen, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    dv_err_t err = fd < 0 ? errno : 0;
    if (err == EPIPE)
        err = EINVAL;
    if (err == 0) {
        if (addr != nullptr && addrlen != nullptr) {
            size_t room = *addrlen > 0 ? static_cast<size_t>(*addrlen) : 0;
            memcpy(addr, &peer, room < peerlen ? room : peerlen);
        }
        if (addrlen != nullptr)
            *addrlen = static_cast<int>(peerlen);
        if (!dv_si_address_is_acceptable(reinterpret_cast<struct sockaddr *>(&peer)))
            err = SI_ADDRUNACCEPTABLE;
    }
    if (err != 0) {
        if (fd >= 0)
            close(fd);
        *ns = -1;
        return err;
    }
    *ns = fd;
    return 0;
}

dv_err_t dv_si_connect(si_sock_t s, const struct sockaddr *addr, size_t addrlen)
{
    int rc;
    do {
        rc = connect(s, addr, static_cast<socklen_t>(addrlen));
    } while (rc < 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

static dv_err_t transfer_result(ssize_t n, size_t *count)
{
    if (n < 0) {
        dv_err_t err = errno;
        if (count != nullptr)
            *count = 0;
        return err;
    }
    if (count != nullptr)
        *count = static_cast<size_t>(n);
    return 0;
}

// Lengths are signed 32-bit; a negative one cannot be passed on.
static dv_err_t length_fault(size_t *count)
{
    if (count != nullptr)
        *count = 0;
    return EINVAL;
}

dv_err_t dv_si_send(size_t *sent, si_sock_t s, const char *buf, int buflen, int flags)
{
    if (buflen < 0)
        return length_fault(sent);
    ssize_t n;
    do {
        n = send(s, buf, static_cast<size_t>(buflen), flags);
    } while (n < 0 && errno == EINTR);
    return transfer_result(n, sent);
}

dv_err_t dv_si_sendto(size_t *sent, si_sock_t s, const char *buf, int buflen, int flags,
                      const struct sockaddr *to, int addrlen)
{
    if (buflen < 0)
        return length_fault(sent);
    ssize_t n;
    do {
        n = sendto(s, buf, static_cast<size_t>(buflen), flags, to,
                   static_cast<socklen_t>(addrlen));
    } while (n < 0 && errno == EINTR);
    return transfer_result(n, sent);
}

dv_err_t dv_si_recv(size_t *rcvd, si_sock_t s, char *buf, size_t buflen, int flags)
{
    int len = static_cast<int>(buflen);
    if (len < 0)
        return length_fault(rcvd);
    ssize_t n;
    do {
        n = recv(s, buf, static_cast<size_t>(len), flags);
    } while (n < 0 && errno == EINTR);
    return transfer_result(n, rcvd);
}

dv_err_t dv_si_recvfrom(size_t *rcvd, si_sock_t s, char *buf, int buflen, int flags,
                        struct sockaddr *from, int *addrlen)
{
    if (buflen < 0)
        return length_fault(rcvd);
    ssize_t n;
    for (;;) {
        socklen_t len = (addrlen != nullptr && *addrlen > 0) ? static_cast<socklen_t>(*addrlen) : 0;
        n = recvfrom(s, buf, static_cast<size_t>(buflen), flags, from,
                     addrlen != nullptr ? &len : nullptr);
        int saved = errno;
        if (addrlen != nullptr)
            *addrlen = static_cast<int>(len);
        errno = saved;
        if (!(n < 0 && errno == EINTR))
            break;
    }
    return transfer_result(n, rcvd);
}

dv_err_t dv_si_select(int *nselect, si_sock_t nfds, fd_set *readfds, fd_set *writefds,
                      fd_set *exceptfds, const si_timespec_t *timeout)
{
    int rc;
    for (;;) {
        // Converted anew each time: an interrupted wait starts its limit again.
        struct timeval tv;
        if (timeout != nullptr) {
            tv.tv_sec = timeout->seconds;
            tv.tv_usec = timeout->nanoseconds / 1000;
        }
        rc = select(nfds, readfds, writefds, exceptfds, timeout != nullptr ? &tv : nullptr);
        if (!(rc < 0 && errno == EINTR))
            break;
    }
    dv_err_t err = rc < 0 ? errno : 0;
    if (nselect != nullptr)
        *nselect = rc;
    if (rc < 0)
        return err;
    return rc == 0 ? ETIME : 0;
}

dv_err_t dv_si_poll(int *nready, struct pollfd *fds, unsigned long nfds,
                    const si_timespec_t *timeout)
{
    struct timespec end = {0, 0};
    if (timeout != nullptr) {
        clock_gettime(CLOCK_MONOTONIC, &end);
        end.tv_sec += timeout->seconds;
        end.tv_nsec += timeout->nanoseconds;
        if (end.tv_nsec >= 1000000000L) {
            end.tv_sec += end.tv_nsec / 1000000000L;
            end.tv_nsec %= 1000000000L;
        }
    }
    int rc;
    for (;;) {
        int ms = -1;
        if (timeout != nullptr) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            long long left = (static_cast<long long>(end.tv_sec) - now.tv_sec) * 1000LL +
                             (end.tv_nsec - now.tv_nsec + 999999L) / 1000000L;
            ms = left <= 0 ? 0 : (left > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(left));
        }
        rc = poll(fds, static_cast<nfds_t>(nfds), ms);
        if (!(rc < 0 && errno == EINTR))
            break;
    }
    dv_err_t err = rc < 0 ? errno : 0;
    if (nready != nullptr)
        *nready = rc < 0 ? 0 : rc;
    if (rc < 0)
        return err;
    return rc == 0 ? ETIME : 0;
}

dv_err_t dv_si_shutdown(si_sock_t s, int how)
{
    return shutdown(s, how) == 0 ? 0 : errno;
}

dv_err_t dv_si_getsockopt(si_sock_t s, int level, int optname, char *optval, int *optlen)
{
    socklen_t len = (optlen != nullptr && *optlen > 0) ? static_cast<socklen_t>(*optlen) : 0;
    int rc = getsockopt(s, level, optname, optval, optlen != nullptr ? &len : nullptr);
    dv_err_t err = rc == 0 ? 0 : errno;
    if (optlen != nullptr)
        *optlen = static_cast<int>(len);
    return err;
}

dv_err_t dv_si_setsockopt(si_sock_t s, int level, int optname, const char *optval, int optlen)
{
    if (setsockopt(s, level, optname, optval, static_cast<socklen_t>(optlen)) != 0)
        return errno;
    if (!(level == SOL_SOCKET && optname == SO_REUSEADDR))
        tree_mark(s, true);
    return 0;
}

dv_err_t dv_si_ioctlsocket(si_sock_t s, int cmd, unsigned long *argp)
{
    if (ioctl(s, static_cast<unsigned long>(cmd), argp) != 0)
        return errno;
    tree_mark(s, false);
    return 0;
}

static dv_err_t name_result(int rc, socklen_t len, int *addrlen)
{
    dv_err_t err = rc == 0 ? 0 : errno;
    if (addrlen != nullptr)
        *addrlen = static_cast<int>(len);
    return err;
}

dv_err_t dv_si_getpeername(si_sock_t s, struct sockaddr *addr, int *addrlen)
{
    socklen_t len = (addrlen != nullptr && *addrlen > 0) ? static_cast<socklen_t>(*addrlen) : 0;
    int rc = getpeername(s, addr, addrlen != nullptr ? &len : nullptr);
    return name_result(rc, len, addrlen);
}

dv_err_t dv_si_getsockname(si_sock_t s, struct sockaddr *addr, int *addrlen)
{
    socklen_t len = (addrlen != nullptr && *addrlen > 0) ? static_cast<socklen_t>(*addrlen) : 0;
    int rc = getsockname(s, addr, addrlen != nullptr ? &len : nullptr);
    return name_result(rc, len, addrlen);
}

dv_err_t dv_si_closesocket(si_sock_t s)
{
    tree_remove(s);
    // A prepared privileged socket in use under its own number is closed
    // through a duplicate, so that it stays available.
    int fd = si_privilege_close(s, s);
    return close(fd) == 0 ? 0 : errno;
}

dv_err_t dv_si_dupsocket(si_sock_t s, si_sock_t *dupsock)
{
    int fd = dup(s);
    if (fd < 0)
        return errno;
    *dupsock = fd;
    return 0;
}

dv_err_t dv_si_inheritdup(si_sock_t s1, si_sock_t *s2)
{
    int fd = dup(s1);
    *s2 = fd;
    return fd < 0 ? errno : 0;
}

}  // extern "C"
