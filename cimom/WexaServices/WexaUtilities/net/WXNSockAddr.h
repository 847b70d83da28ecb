// WXNSockAddr: the endpoint value of the server side, one IPv4 or IPv6
// address with a port resolved from host text (a name or a numeric
// literal), or else the marker "^^KVT^^" of the in-house tunnel transport.
//
// A failure shows as isValid() false unless the caller asked for
// exceptions. Texts follow the class library: IPv4 dotted decimal, IPv6 as
// eight upper-case groups without "::" compression or zone; with a port
// "a.b.c.d:port" or "[IPv6]:port".
//
// An address is fixed at construction; copies share one NX_SockAddr through
// the counted pointer, so several threads may read one address at once.
#ifndef WXN_SOCK_ADDR_H
#define WXN_SOCK_ADDR_H

#include <netinet/in.h>
#include <sys/socket.h>

#include "NX_SockAddr.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNSockAddr;

typedef WXNSmrPtr<WXNSockAddr> WXNSockAddrPtr;
typedef WXNValSlist<WXNSockAddrPtr> WXNSockAddrList;
typedef WXNSmrPtr<WXNSockAddrList> WXNSockAddrLst;
typedef WXNValSlistIterator<WXNSockAddrPtr> WXNSockAddrLstIterator;

class WXNSockAddrConst {
public:
    static constexpr int DEFAULT_PORT = 80;
    static constexpr int INVALID_PORT = -1;
    static constexpr int INVALID_FAMILY = -1;
    static constexpr int INVALID_SOCKTYPE = -1;
    static constexpr int INVALID_PROTOCOL = -1;
    static constexpr int MAX_HOSTNAME_LENGTH = 256;
    static constexpr int MAX_IPV6_WORDS = 8;
    static const char* const KVT;  // "^^KVT^^"
};

class WXNSockAddr {
public:
    // family 0 any, 2 IPv4, 10 IPv6; socktype 1 stream, 2 datagram; flags
    // are resolver hint flags. An empty host names this machine. The port
    // keeps its low 16 bits. A host equal to "^^KVT^^" (any case) makes a
    // tunnel address. Failures: WXNNetException code 20 (host does not
    // resolve) or CI_Exception (other resolver failures), thrown only when
    // throwExcept is true.
    WXNSockAddr(const WXNString& host, int port, int family, int socktype, int flags,
                bool throwExcept);
    // "host:port" or "[IPv6]:port"; a missing or non-numeric port leaves the
    // address invalid without logging or throwing.
    WXNSockAddr(const WXNString& address, bool throwExcept);
    // This machine's host name, port 80; failures propagate.
    WXNSockAddr();
    WXNSockAddr(const WXNSockAddr& source);
    WXNSockAddr& operator=(const WXNSockAddr& rhs);
    virtual ~WXNSockAddr();

    // Every address of host as a valid address with port, in resolver
    // order; an empty host gives the wildcard addresses. Never throws for
    // an unresolvable host (empty list).
    static WXNSockAddrLst getSockAddrList(const WXNString& host, int port, int family,
                                          int socktype, int flags);

    bool isValid() const { return _valid; }
    bool isKVT() const { return _kvt; }
    // -1 when not valid, else 2 or 10.
    int getFamily() const;
    int getSockAddrFamily() const { return getFamily(); }
    // Tunnel: its port; valid: the port in host order; otherwise -1.
    int getPort() const;
    bool isIPv4() const;
    bool isIPv6() const;

    // The system socket address for bind and connect (getSockAddrSize
    // bytes, not a whole sockaddr_storage); WXNNetException code 20 when
    // not valid. Valid while this object (or a copy) lives.
    const struct sockaddr* GetSockAddr() const;
    const struct sockaddr* getSockAddrStorage() const;
    // 16 or 28; 0 when not valid.
    int getSockAddrSize() const;
    // 4 or 16; 0 when not valid.
    int getAddrLength() const;

    // Address text without the port ("^^KVT^^" for a tunnel address, empty
    // when invalid).
    WXNString getAddressAsString() const;
    WXNString getAddress() const;
    // Address text with the port.
    WXNString toString() const;

    bool operator==(const WXNSockAddr& rhs) const;
    // Compares with an address built from the text with this port and family.
    bool operator==(const WXNString& address) const;

    bool isUnspecified() const;
    bool isLoopback() const;
    bool isMulticast() const;
    bool isLinkLocal() const;
    bool isGlobalUnicast() const;
    bool isISATAP() const;
    bool is6to4() const;
    bool isTeredo() const;
    bool isPermanentAddress() const;
    bool isInterfaceIdGlobal() const;
    // IPv4 only; a negative subnet takes the class default prefix.
    bool isBroadcast(int subnet) const;
    // IPv6 parts in the compressed lower-case form; empty when not IPv6.
    WXNString getGlobalPrefix() const;
    WXNString getInterfaceId() const;
    // b12..b15 of an ISATAP address as dotted text; empty otherwise.
    WXNString getIPv4FromISATAP() const;

private:
    WXNSmrPtr<NX_SockAddr> WXNSockAddr_init_(const WXNString& ipstr, int port, int family,
                                             int socktype, int flags);
    // WXNSockAddr_init_ into _sockaddr; a failure leaves it unset unless
    // throwExcept, which lets it leave.
    void _initialize(const WXNString& host, int port, int family, int socktype, int flags,
                     bool throwExcept);
    const WXNSmrPtr<NX_SockAddr>& getNX_SockAddr() const { return _sockaddr; }
    WXNString _getAddressAsString(bool includePort) const;
    static WXNString _formatAddressStr(const WXNString& ipAddr, int port);
    const struct sockaddr_in* _getSockAddrIn() const;
    const struct sockaddr_in6* _getSockAddrIn6() const;
    const struct in_addr* _getInAddr() const;
    const struct in6_addr* _getInAddr6() const;
    // The 16 IPv6 bytes, or null when this is not a valid IPv6 address.
    const unsigned char* _v6Bytes() const;
    static WXNString _renderV6(const unsigned char* bytes);

    bool _kvt;
    WXNString _kvtHost;
    int _kvtPort;
    bool _valid;
    WXNSmrPtr<NX_SockAddr> _sockaddr;
};

#endif
