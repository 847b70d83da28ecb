// Names and addresses: name to IPv4 socket addresses, address to name and to
// display text, validated address texts, and the accept list's order.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/un.h>

#include "dv_si_error.h"
#include "dv_si_net.h"

namespace {

const size_t ELEMENT = sizeof(struct sockaddr);  // 16 bytes per address

// The classic numeric forms a.b.c.d, a.b.c, a.b and a, each field decimal,
// octal (leading 0) or hexadecimal (0x). *addr in host order.
bool classic_ipv4(const char *text, uint32_t *addr)
{
    unsigned long field[4];
    int n = 0;
    const char *p = text;
    for (;;) {
        if (!isdigit(static_cast<unsigned char>(*p)))
            return false;
        char *end;
        errno = 0;
        field[n++] = strtoul(p, &end, 0);
        if (errno == ERANGE)
            return false;
        p = end;
        if (*p != '.')
            break;
        if (n == 4)
            return false;
        ++p;
    }
    for (; *p != '\0'; ++p)
        if (strchr(" \t\n\v\f\r", *p) == nullptr)
            return false;
    switch (n) {
    case 4:
        if (field[0] > 255 || field[1] > 255 || field[2] > 255 || field[3] > 255)
            return false;
        *addr = static_cast<uint32_t>(field[0] << 24 | field[1] << 16 | field[2] << 8 | field[3]);
        return true;
    case 3:
        if (field[0] > 255 || field[1] > 255 || field[2] > 65535)
            return false;
        *addr = static_cast<uint32_t>(field[0] << 24 | field[1] << 16 | field[2]);
        return true;
    case 2:
        if (field[0] > 255 || field[1] > 16777215)
            return false;
        *addr = static_cast<uint32_t>(field[0] << 24 | field[1]);
        return true;
    default:
        *addr = static_cast<uint32_t>(field[0]);
        return true;
    }
}

// Splits "host:port"; *host is a heap copy then. Without a port, *host is
// name itself and *copied false.
dv_err_t split_port(const char *name, const char **host, bool *copied, in_port_t *port)
{
    *host = name;
    *copied = false;
    *port = 0;
    const char *colon = strrchr(name, ':');
    if (colon == nullptr || !isdigit(static_cast<unsigned char>(colon[1])))
        return 0;
    char *end;
    errno = 0;
    unsigned long value = strtoul(colon + 1, &end, 10);
    if (*end != '\0' || end == colon + 1 || errno == ERANGE || value > 65535)
        return SI_EADDRFORMAT;
    char *copy = strndup(name, static_cast<size_t>(colon - name));
    if (copy == nullptr)
        return ENOMEM;
    *host = copy;
    *copied = true;
    *port = htons(static_cast<uint16_t>(value));
    return 0;
}

dv_err_t resolve(const char *host, in_port_t port, struct sockaddr *addrs, unsigned int *numaddrs)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    si_addrinfo *res = nullptr;
    dv_err_t err = dv_si_getaddrinfo(host, nullptr, &hints, &res);
    if (err != 0)
        return err;
    unsigned int capacity = *numaddrs;
    unsigned int count = 0;
    for (struct addrinfo *ai = res->info; ai != nullptr && count < capacity; ai = ai->ai_next) {
        if (ai->ai_addr == nullptr || ai->ai_addrlen < ELEMENT)
            continue;
        struct sockaddr_in sin;
        memcpy(&sin, ai->ai_addr, ELEMENT);
        sin.sin_port = port;
        memcpy(&addrs[count], &sin, ELEMENT);
        ++count;
    }
    *numaddrs = count;
    dv_si_freeaddrinfo(res);
    return 0;
}

}  // namespace

extern "C" {

dv_err_t dv_si_name2addr(const char *name, struct sockaddr *addrs, size_t addrlen,
                         unsigned int *numaddrs)
{
    if (name == nullptr || numaddrs == nullptr || (*numaddrs != 0 && addrs == nullptr))
        return EFAULT;

    if (name[0] == '/') {
        if (*numaddrs != 0) {
            // The element is treated as a local address of addrlen bytes.
            memset(addrs, 0, addrlen);
            if (addrlen >= sizeof(sa_family_t))
                addrs->sa_family = AF_UNIX;
            if (addrlen > 2) {
                size_t room = addrlen - 2;
                size_t len = strlen(name);
                memcpy(reinterpret_cast<char *>(addrs) + offsetof(struct sockaddr_un, sun_path),
                       name, len < room ? len : room);
            }
            *numaddrs = 1;
        }
        return 0;
    }

    const char *host;
    bool copied;
    in_port_t port;
    dv_err_t err = split_port(name, &host, &copied, &port);
    if (err != 0)
        return err;

    uint32_t numeric;
    if (classic_ipv4(host, &numeric)) {
        if (*numaddrs != 0) {
            struct sockaddr_in sin;
            memset(&sin, 0, sizeof sin);
            sin.sin_family = AF_INET;
            sin.sin_port = port;
            sin.sin_addr.s_addr = htonl(numeric);
            memcpy(addrs, &sin, addrlen < ELEMENT ? addrlen : ELEMENT);
            *numaddrs = 1;
        }
    } else {
        err = resolve(host, port, addrs, numaddrs);
    }
    if (copied)
        free(const_cast<char *>(host));
    return err;
}

dv_err_t dv_si_addr2name(const struct sockaddr *addr, size_t addrlen, char *buf, size_t buflen)
{
    if (addr == nullptr || buf == nullptr)
        return EFAULT;
    if (addr->sa_family != AF_INET)
        return SI_EAFNOSUPPORT;
    char host[1025];
    char serv[32];
    dv_err_t err = dv_si_getnameinfo(addr, static_cast<socklen_t>(addrlen), host, sizeof host,
                                     serv, sizeof serv, NI_NUMERICSERV);
    if (err != 0)
        return err;
    size_t hl = strlen(host);
    if (strcmp(serv, "0") == 0) {
        if (hl >= buflen)
            return ERANGE;
        memcpy(buf, host, hl + 1);
        return 0;
    }
    size_t sl = strlen(serv);
    if (hl + sl + 1 >= buflen)
        return ERANGE;
    snprintf(buf, buflen, "%s:%s", host, serv);
    return 0;
}

dv_err_t dv_si_addr2str(const struct sockaddr *addr, size_t addrlen, char *buf, size_t buflen)
{
    if (addr == nullptr || buf == nullptr || addrlen > 256)
        return EFAULT;
    if (addr->sa_family == AF_UNIX) {
        if (buflen == 0 || (addrlen > 0 && buflen < addrlen - 1))
            return ERANGE;
        const size_t path_at = offsetof(struct sockaddr_un, sun_path);
        size_t room = addrlen > path_at ? addrlen - path_at : 0;
        if (room > buflen - 1)
            room = buflen - 1;
        const char *path = reinterpret_cast<const char *>(addr) + path_at;
        size_t len = strnlen(path, room);
        memcpy(buf, path, len);
        buf[len] = '\0';
        return 0;
    }
    if (addr->sa_family == AF_INET) {
        const struct sockaddr_in *sin = reinterpret_cast<const struct sockaddr_in *>(addr);
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&sin->sin_addr);
        unsigned short port = ntohs(sin->sin_port);
        if (port != 0) {
            if (buflen < 22)
                return ERANGE;
            snprintf(buf, buflen, "%u.%u.%u.%u:%hu", b[0], b[1], b[2], b[3], port);
        } else {
            if (buflen < 16)
                return ERANGE;
            snprintf(buf, buflen, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        }
        return 0;
    }
    return EAFNOSUPPORT;
}

int dv_si_addrcmp(const struct sockaddr *addr1, const struct sockaddr *addr2)
{
    // The mask spreads neighbouring addresses over the accept list's
    // unbalanced tree.
    const uint32_t mask = 0xA65BA9C5u;
    uint32_t a = reinterpret_cast<const struct sockaddr_in *>(addr1)->sin_addr.s_addr ^ mask;
    uint32_t b = reinterpret_cast<const struct sockaddr_in *>(addr2)->sin_addr.s_addr ^ mask;
    return a < b ? -1 : (a > b ? 1 : 0);
}

dv_err_t dv_si_net_strip_leading_zeros(char *in)
{
    char *r = in;
    char *w = in;
    int dots = 0;
    for (;;) {
        if (*r == '\0') {
            // Only an empty last component may be completed.
            if (dots != 3)
                return -1;
            w[0] = '0';
            w[1] = '\0';
            return 0;
        }
        const char *start = r;
        while (*r == '0')
            ++r;
        if (isdigit(static_cast<unsigned char>(*r))) {
            while (isdigit(static_cast<unsigned char>(*r)))
                *w++ = *r++;
        } else {
            if (r == start)
                return -1;  // empty component or a foreign character
            *w++ = '0';
        }
        if (*r == '\0') {
            *w = '\0';
            return dots == 3 ? 0 : -1;
        }
        if (*r != '.' || ++dots > 3)
            return -1;
        *w++ = *r++;
    }
}

dv_err_t dv_si_inet_pton(int af, const char *src, void *dst)
{
    if (af == AF_INET) {
        // 15 characters, room to complete an empty last component, terminator.
        char work[17];
        strncpy(work, src, 15);
        work[15] = '\0';
        if (dv_si_net_strip_leading_zeros(work) != 0)
            return 0;
        return inet_pton(AF_INET, work, dst);
    }
    if (af == AF_INET6)
        return inet_pton(AF_INET6, src, dst);
    return SI_EAFNOSUPPORT;
}

const char *dv_si_inet_ntop(int af, const void *src, char *dst, size_t size)
{
    if (!((af == AF_INET && size >= 16) || (af == AF_INET6 && size >= 46)))
        return nullptr;
    return inet_ntop(af, src, dst, static_cast<socklen_t>(size));
}

}  // extern "C"
