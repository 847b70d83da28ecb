#include "WXNSockAddr.h"

#include <netdb.h>
#include <netinet/in.h>
#include <string.h>

#include "WXNLog.h"
#include "WXNNetException.h"
#include "dv_si_net.h"

WXNSockAddr::WXNSockAddr(const WXNString& host, int port, int family, int socktype, int flags,
                         bool throwExcept)
    : _valid(false), _port(port)
{
    memset(&_addr, 0, sizeof(_addr));

    WXNString name(host);
    if (name.isNull()) {
        char buf[256];
        if (dv_si_gethostname(buf, sizeof(buf)) == 0) {
            name = WXNString(buf);
        }
    }

    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = family == 0 ? AF_UNSPEC : family;
    hints.ai_socktype = socktype == 1 ? SOCK_STREAM : socktype;
    hints.ai_flags = flags;

    si_addrinfo* res = NULL;
    if (!name.isNull() && dv_si_getaddrinfo(name.data(), NULL, &hints, &res) == 0 && res != NULL) {
        for (struct addrinfo* ai = res->info; ai != NULL; ai = ai->ai_next) {
            if ((ai->ai_family == AF_INET || ai->ai_family == AF_INET6) &&
                ai->ai_addrlen <= sizeof(_addr)) {
                memcpy(&_addr, ai->ai_addr, ai->ai_addrlen);
                _valid = true;
                break;
            }
        }
    }
    if (res != NULL) {
        dv_si_freeaddrinfo(res);
    }

    if (!_valid) {
        WXNString text("Cannot create an IP address structure for ");
        text += host;
        WXNLog::log("WXNSockAddr", text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH,
                    0, WXNLog::CIMOMLOG);
        if (throwExcept) {
            throw WXNNetException(text, 0);
        }
        return;
    }
    if (_addr.ss_family == AF_INET) {
        reinterpret_cast<struct sockaddr_in*>(&_addr)->sin_port = htons((uint16_t)port);
    } else {
        reinterpret_cast<struct sockaddr_in6*>(&_addr)->sin6_port = htons((uint16_t)port);
    }
}

bool WXNSockAddr::isValid() const { return _valid; }

int WXNSockAddr::getFamily() const { return _valid ? _addr.ss_family : 0; }

int WXNSockAddr::getPort() const { return _port; }

WXNString WXNSockAddr::toString() const
{
    if (!_valid) {
        return WXNString();
    }
    char buf[64];
    WXNString text;
    if (_addr.ss_family == AF_INET) {
        const struct sockaddr_in* in = reinterpret_cast<const struct sockaddr_in*>(&_addr);
        if (dv_si_inet_ntop(AF_INET, &in->sin_addr, buf, sizeof(buf)) == NULL) {
            return WXNString();
        }
        text = WXNString(buf);
    } else {
        const struct sockaddr_in6* in6 = reinterpret_cast<const struct sockaddr_in6*>(&_addr);
        if (dv_si_inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof(buf)) == NULL) {
            return WXNString();
        }
        text = WXNString("[");
        text += buf;
        text += "]";
    }
    text += ":";
    text += WXNString::itoa(_port, 10);
    return text;
}
