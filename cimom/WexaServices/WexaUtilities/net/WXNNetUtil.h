// WXNNetUtil: static operations over address and host text: the local host
// name, this host's addresses per family (computed once and kept), loopback
// and local-address tests, host equality, IPv4 / IPv4-mapped IPv6 text and
// IPv6 address-kind tests.
//
// Family 0 means any, 2 IPv4, 10 IPv6. Operations that take address text
// resolve it through a temporary WXNSockAddr (port 80, stream, no
// exceptions); text that does not resolve gives false or an empty string.
// Lists handed out are shared with the kept ones. Every operation may be
// called from any thread; the kept lists are built once under a lock and
// read without it afterwards.
#ifndef WXN_NET_UTIL_H
#define WXN_NET_UTIL_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNNetUtil {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > StringListPtr;

    // WXNNetException "Error when getting local hostname" (code: the
    // platform error) when the platform has none.
    static WXNString getLocalHostName();
    // This host's kept address list for family 2, 10 or 0; WXNNetException
    // "Could not initialize the list of local IP addresses." on failure.
    static StringListPtr getLocalIPAddresses(int family);
    // Over a freshly computed list; an index past the end throws the
    // list's bounds exception.
    static int getNumberOfLocalHostIPs(int family);
    static WXNString getLocalHostIP(int index, int family);
    // Every address of the local host name for the family.
    static StringListPtr getLocalOffArrayHostIPs(int family, bool bReturnUpIPs);
    // Loopback, or an address of this host (letter case ignored).
    static bool isIpLocalAddress(const WXNString& ipAddress, int family = 0);
    // Exactly 127.0.0.1 or ::1 (or a name whose first address is one).
    static bool isLoopBackAddress(const WXNString& ipAddress, int family = 0);
    // Empties the kept lists in place and marks them not computed.
    static void clearLocalIPAddressList();
    // Address texts of WXNSockAddr::getSockAddrList, in resolver order.
    static StringListPtr getAddressList(const WXNString& host, int port, int family,
                                        int socktype, int flags);
    static bool areHostsEqual(const WXNString& host1, const WXNString& host2,
                              bool resolveHostName);

    static WXNString getLoopBackAddressString(int family);
    static WXNString getUnspecifiedAddressString(int family);
    // 127.0.0.1 in host byte order.
    static uint32_t getLoopBackAddressNumeric();
    static WXNString getPPPAddressString();

    static bool isIPv4(const WXNString& ipAddr);
    static bool isIPv6(const WXNString& ipAddr);
    static bool isLinkLocal(const WXNString& ipAddr);
    static bool isISATAP(const WXNString& ipAddr);
    static bool is6to4(const WXNString& ipAddr);
    static bool isTeredo(const WXNString& ipAddr);
    static bool isGlobalUnicast(const WXNString& ipAddr);
    static bool isPermanentAddress(const WXNString& ipAddr);
    static bool isInterfaceIdGlobal(const WXNString& ipAddr);
    static bool isMulticast(const WXNString& ipAddr, int family = 0);
    static bool isUnspecified(const WXNString& ipAddr, int family = 0);
    // ISATAP, 6to4 or Teredo.
    static bool isTunnelingAddress(const WXNString& ipAddr);
    static bool validateHost(const WXNString& host, int family = 0);
    // As validateHost, but a resolver failure other than an unknown name is
    // thrown on.
    static bool validateIP(const WXNString& ipAddr, int family = 0);
    static WXNString getIPAddressForHostname(const WXNString& hostname, int family = 0);
    // "a.b.c.d:port" or "[IPv6]:port".
    static WXNString formatAddressStr(const WXNString& ipAddr, int port);
    static WXNString getInterfaceId(const WXNString& ipAddr);
    static WXNString getGlobalPrefix(const WXNString& ipAddr, bool autoComplete);
    static WXNString getZoneId(const WXNString& address);
    static WXNString stripZoneId(const WXNString& address);
    // Bytes 0-7 of the prefix and 8-15 of the identifier, compressed text.
    static WXNString buildIPv6Addr(const WXNString& globalPrefix, const WXNString& interfaceId);
    // The first prefixBitLen bits, compressed text; empty above 128.
    static WXNString getGlobalPrefix(const struct in6_addr& addr, int prefixBitLen);
    static WXNString getAddressAsString(const struct in_addr& addr);
    static WXNString getAddressAsString(const struct in6_addr& addr);
    static WXNString getAddressAsString(const struct sockaddr* addr);
    // A 32-bit address in network byte order.
    static WXNString getAddressAsString(uint32_t nIPAddress);

    // "0:0:0:0:0:FFFF:" or "::FFFF:" prefix, letter case ignored.
    static bool isIPv4MappedToIPv6(const WXNString& addr);
    static WXNString mapIPv4ToIPv6(const WXNString& ipv4addr, bool leadingZeroes);
    static WXNString remapIPv6ToIPv4(const WXNString& ipv6addr);

private:
    WXNNetUtil() = delete;

    static StringListPtr _getLocalIPAddresses(int family);
    static StringListPtr _getIPv4OnlyInterfaceList();
    static bool _initializeIpAddressList(int family);
};

#endif
