#include "WXNSockAddr.h"

#include <errno.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "CI_Exception.h"
#include "CI_Set_U.h"
#include "NX_IPAddress.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "dv_si_net.h"

const char* const WXNSockAddrConst::KVT = "^^KVT^^";

namespace {

const char* const SOURCE = "WXNSockAddr";
const int INVALID_ADDRESS_CODE = 20;

void logLine(const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(SOURCE, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
        // Without a server log the failure is still reported as specified.
    }
}

[[noreturn]] void invalidAddress(const char* text)
{
    logLine(text, WexaTraceLog::WEXA_ERROR);
    throw WXNNetException(text, INVALID_ADDRESS_CODE);
}

// Decimal digits only, at most what a 32-bit port argument can hold.
bool parsePort(const WXNString& text, int& port)
{
    if (text.isNull() || text.length() > 10) {
        return false;
    }
    unsigned long value = 0;
    for (size_t i = 0; i < text.length(); ++i) {
        char c = text.data()[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > 0x7FFFFFFFul) {
        return false;
    }
    port = static_cast<int>(value);
    return true;
}

// Numeric text of a system socket address; empty on failure.
WXNString numericHost(const struct sockaddr* sa, socklen_t length)
{
    char host[1025];
    if (dv_si_getnameinfo(sa, length, host, sizeof(host), NULL, 0, NI_NUMERICHOST) != 0) {
        return WXNString();
    }
    return WXNString(host);
}

}  // namespace

WXNSockAddr::WXNSockAddr(const WXNString& host, int port, int family, int socktype, int flags,
                         bool throwExcept)
    : _kvt(false), _kvtPort(-1), _valid(false)
{
    if (host.equalsIgnoreCase(WXNSockAddrConst::KVT)) {
        _kvt = true;
        _kvtHost = host;
        _kvtPort = port;
        return;
    }
    _initialize(host, port, family, socktype, flags, throwExcept);
}

WXNSockAddr::WXNSockAddr(const WXNString& address, bool throwExcept)
    : _kvt(false), _kvtPort(-1), _valid(false)
{
    if (address.isNull()) {
        return;
    }
    WXNString host;
    WXNString portText;
    const char* text = address.data();
    const size_t length = address.length();
    if (text[0] == '[') {
        const char* close = static_cast<const char*>(memchr(text + 1, ']', length - 1));
        if (close != NULL) {
            host = WXNString(text + 1, static_cast<size_t>(close - text - 1));
            const size_t after = static_cast<size_t>(close - text) + 1;
            if (after < length && text[after] == ':') {
                portText = WXNString(text + after + 1, length - after - 1);
            }
        }
    } else {
        const char* colon = static_cast<const char*>(memchr(text, ':', length));
        if (colon == NULL) {
            host = address;
        } else {
            host = WXNString(text, static_cast<size_t>(colon - text));
            const char* start = colon + 1;
            size_t n = strcspn(start, " \t\n");
            portText = WXNString(start, n);
        }
    }
    int port = 0;
    if (!parsePort(portText, port)) {
        return;
    }
    _initialize(host, port, 0, SOCK_STREAM, 0, throwExcept);
}

void WXNSockAddr::_initialize(const WXNString& host, int port, int family, int socktype,
                              int flags, bool throwExcept)
{
    try {
        _sockaddr = WXNSockAddr_init_(host, port, family, socktype, flags);
    } catch (const WXNNetException&) {
        if (throwExcept) {
            throw;
        }
    } catch (const CI_Exception&) {
        if (throwExcept) {
            throw;
        }
    }
}

WXNSockAddr::WXNSockAddr() : _kvt(false), _kvtPort(-1), _valid(false)
{
    _sockaddr = WXNSockAddr_init_(WXNString(), WXNSockAddrConst::DEFAULT_PORT, 0, SOCK_STREAM, 0);
}

WXNSockAddr::WXNSockAddr(const WXNSockAddr& source)
    : _kvt(source._kvt),
      _kvtHost(source._kvtHost),
      _kvtPort(source._kvtPort),
      _valid(source._valid),
      _sockaddr(source._sockaddr)
{
}

WXNSockAddr& WXNSockAddr::operator=(const WXNSockAddr& rhs)
{
    if (this != &rhs) {
        _kvt = rhs._kvt;
        _kvtHost = rhs._kvtHost;
        _kvtPort = rhs._kvtPort;
        _valid = rhs._valid;
        _sockaddr = rhs._sockaddr;
    }
    return *this;
}

WXNSockAddr::~WXNSockAddr() {}

WXNSmrPtr<NX_SockAddr> WXNSockAddr::WXNSockAddr_init_(const WXNString& ipstr, int port,
                                                     int family, int socktype, int flags)
{
    _valid = false;
    std::unique_ptr<CI_Set_U<NX_IPAddress> > addresses;
    try {
        CI_String name(ipstr.data(), ipstr.length());
        if (ipstr.isNull()) {
            char hostName[65];
            dv_err_t err = dv_si_gethostname(hostName, sizeof(hostName));
            if (err != 0) {
                CI_ExFatal(__LINE__, __FILE__, err).throwThis();
            }
            name = CI_String(hostName);
        }
        addresses.reset(NX_IPAddress::nameToAddr(name, family, socktype, flags));
    } catch (const CI_Exception& e) {
        logLine(WXNString(e.asString(78).data()), WexaTraceLog::WEXA_ERROR);
        throw CI_Exception(e);
    }

    NX_IPAddress first;
    bool found = false;
    if (addresses) {
        CI_SetIterator_U<NX_IPAddress> it(*addresses);
        found = it.next(first) != 0;
    }
    if (!found) {
        WXNString text("Cannot create an IP address structure for ");
        text += ipstr;
        logLine(text, WexaTraceLog::WEXA_WARNING);
        throw WXNNetException(text, INVALID_ADDRESS_CODE);
    }
    WXNSmrPtr<NX_SockAddr> result(new NX_SockAddr(first, static_cast<unsigned short>(port)));
    _valid = true;
    return result;
}

WXNSockAddrLst WXNSockAddr::getSockAddrList(const WXNString& host, int port, int family,
                                            int socktype, int flags)
{
    WXNSockAddrLst list(new WXNSockAddrList());
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = family;
    hints.ai_socktype = socktype;
    hints.ai_flags = flags | AI_PASSIVE;
    WXNString service = WXNString::itoa(port, 10);
    si_addrinfo* results = NULL;
    if (dv_si_getaddrinfo(host.isNull() ? NULL : host.data(), service.data(), &hints,
                          &results) != 0) {
        return list;
    }
    for (struct addrinfo* ai = results != NULL ? results->info : NULL; ai != NULL;
         ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) {
            continue;
        }
        WXNString text = numericHost(ai->ai_addr, ai->ai_addrlen);
        if (text.isNull()) {
            continue;
        }
        WXNSockAddrPtr entry(new WXNSockAddr(text, port, 0, SOCK_STREAM, 0, false));
        if (entry->isValid()) {
            list->append(entry);
        }
    }
    if (results != NULL) {
        dv_si_freeaddrinfo(results);
    }
    return list;
}

int WXNSockAddr::getFamily() const
{
    return _valid ? _sockaddr->getAddressFamily() : WXNSockAddrConst::INVALID_FAMILY;
}

int WXNSockAddr::getPort() const
{
    if (_kvt) {
        return _kvtPort;
    }
    return _valid ? static_cast<int>(_sockaddr->getPort()) : WXNSockAddrConst::INVALID_PORT;
}

bool WXNSockAddr::isIPv4() const { return !_kvt && _valid && getFamily() == AF_INET; }

bool WXNSockAddr::isIPv6() const { return !_kvt && _valid && getFamily() == AF_INET6; }

const struct sockaddr* WXNSockAddr::GetSockAddr() const
{
    if (!_valid) {
        invalidAddress("Cannot get sockaddr_storage for invalid socket");
    }
    return _sockaddr->get_sockaddr();
}

const struct sockaddr* WXNSockAddr::getSockAddrStorage() const { return GetSockAddr(); }

int WXNSockAddr::getSockAddrSize() const
{
    return _valid ? static_cast<int>(_sockaddr->get_sockaddr_size()) : 0;
}

int WXNSockAddr::getAddrLength() const
{
    if (!_valid) {
        return 0;
    }
    return getFamily() == AF_INET ? 4 : 16;
}

WXNString WXNSockAddr::getAddressAsString() const { return _getAddressAsString(false); }

WXNString WXNSockAddr::getAddress() const { return _getAddressAsString(false); }

WXNString WXNSockAddr::toString() const { return _getAddressAsString(true); }

WXNString WXNSockAddr::_getAddressAsString(bool includePort) const
{
    if (_kvt) {
        return WXNString(WXNSockAddrConst::KVT);
    }
    if (!_valid) {
        return WXNString();
    }
    CI_String text = _sockaddr->getAddress().asString();
    WXNString address(text.data(), text.length());
    if (!includePort) {
        return address;
    }
    return _formatAddressStr(address, getPort());
}

WXNString WXNSockAddr::_formatAddressStr(const WXNString& ipAddr, int port)
{
    WXNString text;
    if (ipAddr.find(':') >= 0) {
        text = "[";
        text += ipAddr;
        text += "]:";
    } else {
        text = ipAddr;
        text += ":";
    }
    text += WXNString::itoa(port, 10);
    return text;
}

bool WXNSockAddr::operator==(const WXNSockAddr& rhs) const
{
    if (_valid && rhs._valid) {
        return *_sockaddr == *rhs._sockaddr;
    }
    return _kvt && rhs._kvt && _kvtHost.equalsIgnoreCase(rhs._kvtHost) && _kvtPort == rhs._kvtPort;
}

bool WXNSockAddr::operator==(const WXNString& address) const
{
    WXNSockAddr other(address, getPort(), getFamily(), SOCK_STREAM, 0, false);
    return *this == other;
}

const struct sockaddr_in* WXNSockAddr::_getSockAddrIn() const
{
    if (!_valid || getFamily() != AF_INET) {
        invalidAddress("Cannot get sockaddr for invalid socket");
    }
    return reinterpret_cast<const struct sockaddr_in*>(_sockaddr->get_sockaddr());
}

const struct sockaddr_in6* WXNSockAddr::_getSockAddrIn6() const
{
    if (!_valid || getFamily() != AF_INET6) {
        invalidAddress("Cannot get sockaddr for invalid socket");
    }
    return reinterpret_cast<const struct sockaddr_in6*>(_sockaddr->get_sockaddr());
}

const struct in_addr* WXNSockAddr::_getInAddr() const { return &_getSockAddrIn()->sin_addr; }

const struct in6_addr* WXNSockAddr::_getInAddr6() const { return &_getSockAddrIn6()->sin6_addr; }

const unsigned char* WXNSockAddr::_v6Bytes() const
{
    if (!isIPv6()) {
        return NULL;
    }
    return reinterpret_cast<const unsigned char*>(_getInAddr6()->s6_addr);
}

WXNString WXNSockAddr::_renderV6(const unsigned char* bytes)
{
    struct sockaddr_in6 sin6;
    memset(&sin6, 0, sizeof(sin6));
    sin6.sin6_family = AF_INET6;
    memcpy(sin6.sin6_addr.s6_addr, bytes, 16);
    return numericHost(reinterpret_cast<const struct sockaddr*>(&sin6), sizeof(sin6));
}

bool WXNSockAddr::isUnspecified() const
{
    return _valid && _sockaddr->getAddress().isUnspecified() == 1;
}

bool WXNSockAddr::isLoopback() const
{
    if (_kvt || !_valid) {
        return false;
    }
    if (isIPv4()) {
        return ntohl(_getInAddr()->s_addr) == INADDR_LOOPBACK;
    }
    const unsigned char* b = _v6Bytes();
    static const unsigned char LOOPBACK6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return memcmp(b, LOOPBACK6, 16) == 0;
}

bool WXNSockAddr::isMulticast() const
{
    if (isIPv4()) {
        uint32_t a = ntohl(_getInAddr()->s_addr);
        uint32_t first = a >> 24;
        return first >= 224 && first <= 239;
    }
    const unsigned char* b = _v6Bytes();
    return b != NULL && b[0] == 0xFF;
}

bool WXNSockAddr::isLinkLocal() const
{
    const unsigned char* b = _v6Bytes();
    return b != NULL && b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
}

bool WXNSockAddr::isGlobalUnicast() const
{
    const unsigned char* b = _v6Bytes();
    if (b == NULL) {
        return false;
    }
    if ((b[0] & 0xE0) == 0x20) {
        return true;
    }
    return !isUnspecified() && !isLoopback() && !isMulticast() && !isLinkLocal();
}

bool WXNSockAddr::isISATAP() const
{
    const unsigned char* b = _v6Bytes();
    return b != NULL && (b[8] & 0xFC) == 0 && b[9] == 0 && b[10] == 0x5E && b[11] == 0xFE;
}

bool WXNSockAddr::is6to4() const
{
    const unsigned char* b = _v6Bytes();
    return b != NULL && b[0] == 0x20 && b[1] == 0x02;
}

bool WXNSockAddr::isTeredo() const
{
    const unsigned char* b = _v6Bytes();
    return b != NULL && b[0] == 0x20 && b[1] == 0x01 && b[2] == 0 && b[3] == 0;
}

bool WXNSockAddr::isPermanentAddress() const
{
    const unsigned char* b = _v6Bytes();
    return b != NULL && isGlobalUnicast() && isInterfaceIdGlobal() && b[11] == 0xFF &&
           b[12] == 0xFE;
}

bool WXNSockAddr::isInterfaceIdGlobal() const
{
    const unsigned char* b = _v6Bytes();
    return b != NULL && (b[8] & 0x02) != 0;
}

bool WXNSockAddr::isBroadcast(int subnet) const
{
    if (!isIPv4()) {
        return false;
    }
    uint32_t a = ntohl(_getInAddr()->s_addr);
    if (a == 0xFFFFFFFFu) {
        return true;
    }
    if ((a >> 28) >= 0xE) {
        return false;
    }
    int prefix = subnet;
    if (prefix < 0) {
        if ((a & 0x80000000u) == 0) {
            prefix = 8;
        } else if ((a & 0xC0000000u) == 0x80000000u) {
            prefix = 16;
        } else {
            prefix = 24;
        }
    }
    // A prefix of 32 or more leaves no host bits to test.
    if (prefix >= 32) {
        return false;
    }
    uint32_t hostMask = prefix == 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> prefix);
    return (a & hostMask) == hostMask;
}

WXNString WXNSockAddr::getGlobalPrefix() const
{
    const unsigned char* b = _v6Bytes();
    if (b == NULL) {
        return WXNString();
    }
    unsigned char prefix[16];
    memcpy(prefix, b, 8);
    memset(prefix + 8, 0, 8);
    return _renderV6(prefix);
}

WXNString WXNSockAddr::getInterfaceId() const
{
    const unsigned char* b = _v6Bytes();
    if (b == NULL) {
        return WXNString();
    }
    unsigned char id[16];
    memset(id, 0, 8);
    memcpy(id + 8, b + 8, 8);
    return _renderV6(id);
}

WXNString WXNSockAddr::getIPv4FromISATAP() const
{
    if (!isISATAP()) {
        return WXNString();
    }
    const unsigned char* b = _v6Bytes();
    WXNString text;
    for (int i = 12; i < 16; ++i) {
        if (i > 12) {
            text += ".";
        }
        text += WXNString::itoa(b[i], 10);
    }
    return text;
}
