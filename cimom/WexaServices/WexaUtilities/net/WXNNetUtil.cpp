#include "WXNNetUtil.h"

#include <netdb.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "CI_Exception.h"
#include "CI_NetifInterface_U.h"
#include "CI_NetifStat.h"
#include "QumoConfigManager.h"
#include "WXNCriticalSection.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNNetException.h"
#include "WXNSockAddr.h"
#include "dv_si_net.h"

namespace {

const int DEFAULT_PORT = WXNSockAddrConst::DEFAULT_PORT;
const char* const MAPPED_LONG = "0:0:0:0:0:FFFF:";
const char* const MAPPED_SHORT = "::FFFF:";

// This host's kept address lists, per family.
struct KeptList {
    WXNNetUtil::StringListPtr list;
    std::atomic<bool> initialized{false};
};

KeptList g_ipv4;
KeptList g_ipv6;
KeptList g_any;
WXNCriticalSection g_ipAddressListCritSec;

KeptList* keptFor(int family)
{
    switch (family) {
    case AF_INET:
        return &g_ipv4;
    case AF_INET6:
        return &g_ipv6;
    case 0:
        return &g_any;
    default:
        return NULL;
    }
}

WXNSockAddr temporary(const WXNString& text, int family = 0)
{
    return WXNSockAddr(text, DEFAULT_PORT, family, SOCK_STREAM, 0, false);
}

WXNString settingText(const char* name)
{
    WXNString value;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != NULL) {
        config->getString("QUMO", name, value);
    }
    return value;
}

WXNString numericText(const struct sockaddr* sa, socklen_t length)
{
    char host[1025];
    if (dv_si_getnameinfo(sa, length, host, sizeof(host), NULL, 0, NI_NUMERICHOST) != 0) {
        return WXNString();
    }
    return WXNString(host);
}

WXNString renderV6(const unsigned char* bytes)
{
    struct sockaddr_in6 sin6;
    memset(&sin6, 0, sizeof(sin6));
    sin6.sin6_family = AF_INET6;
    memcpy(sin6.sin6_addr.s6_addr, bytes, 16);
    return numericText(reinterpret_cast<const struct sockaddr*>(&sin6), sizeof(sin6));
}

// The 16 bytes of a valid IPv6 address.
const unsigned char* v6Bytes(const WXNSockAddr& address)
{
    return reinterpret_cast<const struct sockaddr_in6*>(address.GetSockAddr())->sin6_addr.s6_addr;
}

// Text up to the first "%".
WXNString beforePercent(const WXNString& text)
{
    int mark = text.find('%');
    return mark < 0 ? text : text.left(mark);
}

}  // namespace

WXNString WXNNetUtil::getLocalHostName()
{
    char name[65];
    dv_err_t err = dv_si_gethostname(name, sizeof(name));
    if (err != 0) {
        throw WXNNetException("Error when getting local hostname", err);
    }
    return WXNString(name);
}

WXNNetUtil::StringListPtr WXNNetUtil::_getIPv4OnlyInterfaceList()
{
    StringListPtr result(new WXNValSlist<WXNString>());
    CI_NetifInterface_U interfaces;
    CI_InterfaceTable table;
    interfaces.getInterfaces(table, 3);
    CI_TableIterator_U<CI_String, CI_InterfaceStat const*> it(table);
    while (it.next()) {
        CI_InterfaceStat const* entry = it.value();
        if (entry->family.compareNoCase("AF_INET") != 0 ||
            entry->type.compareNoCase("LOOPBACK") == 0 ||
            entry->type.compareNoCase("POINTTOPOINT") == 0) {
            continue;
        }
        result->append(WXNString(entry->addr.data(), entry->addr.length()));
    }
    return result;
}

WXNNetUtil::StringListPtr WXNNetUtil::_getLocalIPAddresses(int family)
{
    StringListPtr result;
    WXNString revision = settingText("ManagementServerRevision");
    if (revision.isNull()) {
        if (family == AF_INET) {
            result = _getIPv4OnlyInterfaceList();
        } else {
            result = getAddressList(getLocalHostName(), DEFAULT_PORT, family, SOCK_STREAM, 0);
        }
    } else {
        result = new WXNValSlist<WXNString>();
        WXNString address;
        if (family == AF_INET6 || family == 0) {
            address = settingText("WEXALINE_IPV6ADDRESS");
        }
        if (family == AF_INET || (family == 0 && address.isNull())) {
            address = settingText("WEXALINE_IPADDRESS");
        }
        if (!address.isNull()) {
            result->append(address);
        }
    }
    if (result->isEmpty()) {
        result->append(getLoopBackAddressString(family));
    }
    return result;
}

bool WXNNetUtil::_initializeIpAddressList(int family)
{
    KeptList* kept = keptFor(family);
    if (kept == NULL) {
        return false;
    }
    if (kept->initialized.load(std::memory_order_acquire)) {
        return true;
    }
    WXNCriticalSectionGuard guard(g_ipAddressListCritSec);
    if (kept->initialized.load(std::memory_order_relaxed)) {
        return true;
    }
    try {
        kept->list = _getLocalIPAddresses(family);
    } catch (const WexaBaseException&) {
        return false;
    } catch (const CI_Exception&) {
        return false;
    }
    kept->initialized.store(true, std::memory_order_release);
    return true;
}

WXNNetUtil::StringListPtr WXNNetUtil::getLocalIPAddresses(int family)
{
    if (!_initializeIpAddressList(family)) {
        throw WXNNetException("Could not initialize the list of local IP addresses.", 0);
    }
    return keptFor(family)->list;
}

int WXNNetUtil::getNumberOfLocalHostIPs(int family)
{
    return static_cast<int>(_getLocalIPAddresses(family)->entries());
}

WXNString WXNNetUtil::getLocalHostIP(int index, int family)
{
    return _getLocalIPAddresses(family)->at(static_cast<uint64_t>(index));
}

WXNNetUtil::StringListPtr WXNNetUtil::getLocalOffArrayHostIPs(int family, bool)
{
    return getAddressList(getLocalHostName(), DEFAULT_PORT, family, SOCK_STREAM, 0);
}

bool WXNNetUtil::isLoopBackAddress(const WXNString& ipAddress, int family)
{
    if (ipAddress.isNull()) {
        return false;
    }
    return temporary(ipAddress, family).isLoopback();
}

bool WXNNetUtil::isIpLocalAddress(const WXNString& ipAddress, int family)
{
    if (!_initializeIpAddressList(family)) {
        throw WXNNetException("Could not initialize the list of local IP addresses.", 0);
    }
    try {
        if (isLoopBackAddress(ipAddress, family)) {
            return true;
        }
        WXNSockAddr address = temporary(ipAddress, family);
        if (!address.isValid()) {
            return false;
        }
        const WXNString text = address.getAddressAsString();
        WXNValSlistIterator<WXNString> it(*keptFor(family)->list);
        while (it()) {
            if (it.key().equalsIgnoreCase(text)) {
                return true;
            }
        }
        return false;
    } catch (const WexaBaseException&) {
    } catch (const CI_Exception&) {
    }
    throw WXNNetException("Could not access the list of local ip addresses.", 0);
}

void WXNNetUtil::clearLocalIPAddressList()
{
    WXNCriticalSectionGuard guard(g_ipAddressListCritSec);
    KeptList* all[] = {&g_ipv4, &g_ipv6, &g_any};
    for (KeptList* kept : all) {
        if (!kept->list.IsNull()) {
            kept->list->clear();
        }
        kept->initialized.store(false, std::memory_order_release);
    }
}

WXNNetUtil::StringListPtr WXNNetUtil::getAddressList(const WXNString& host, int port, int family,
                                                     int socktype, int flags)
{
    StringListPtr result(new WXNValSlist<WXNString>());
    WXNSockAddrLst addresses = WXNSockAddr::getSockAddrList(host, port, family, socktype, flags);
    WXNSockAddrLstIterator it(*addresses);
    while (it()) {
        result->append(it.key()->getAddressAsString());
    }
    return result;
}

bool WXNNetUtil::areHostsEqual(const WXNString& host1, const WXNString& host2,
                               bool resolveHostName)
{
    WXNSockAddr a = temporary(host1);
    WXNSockAddr b = temporary(host2);
    if (a.isValid() && b.isValid()) {
        if (a.isLinkLocal() && b.isLinkLocal()) {
            return beforePercent(a.getAddressAsString())
                .equalsIgnoreCase(beforePercent(b.getAddressAsString()));
        }
        return a == b;
    }
    if (!resolveHostName) {
        return host1.equalsIgnoreCase(host2);
    }
    StringListPtr first = getAddressList(host1, DEFAULT_PORT, 0, SOCK_STREAM, 0);
    StringListPtr second = getAddressList(host2, DEFAULT_PORT, 0, SOCK_STREAM, 0);
    if (first->isEmpty() || second->isEmpty()) {
        return false;
    }
    WXNValSlistIterator<WXNString> it(*second);
    while (it()) {
        if (first->contains(it.key())) {
            return true;
        }
    }
    return false;
}

WXNString WXNNetUtil::getLoopBackAddressString(int family)
{
    if (family == AF_INET) {
        return WXNString("127.0.0.1");
    }
    if (family == AF_INET6) {
        return WXNString("::1");
    }
    return WXNString();
}

WXNString WXNNetUtil::getUnspecifiedAddressString(int family)
{
    if (family == AF_INET) {
        return WXNString("0.0.0.0");
    }
    if (family == AF_INET6) {
        return WXNString("::");
    }
    return WXNString();
}

uint32_t WXNNetUtil::getLoopBackAddressNumeric() { return INADDR_LOOPBACK; }

WXNString WXNNetUtil::getPPPAddressString() { return WXNString("192.168.128.1"); }

bool WXNNetUtil::isIPv4(const WXNString& ipAddr) { return temporary(ipAddr).isIPv4(); }

bool WXNNetUtil::isIPv6(const WXNString& ipAddr) { return temporary(ipAddr).isIPv6(); }

bool WXNNetUtil::isLinkLocal(const WXNString& ipAddr) { return temporary(ipAddr).isLinkLocal(); }

bool WXNNetUtil::isISATAP(const WXNString& ipAddr) { return temporary(ipAddr).isISATAP(); }

bool WXNNetUtil::is6to4(const WXNString& ipAddr) { return temporary(ipAddr).is6to4(); }

bool WXNNetUtil::isTeredo(const WXNString& ipAddr) { return temporary(ipAddr).isTeredo(); }

bool WXNNetUtil::isGlobalUnicast(const WXNString& ipAddr)
{
    return temporary(ipAddr).isGlobalUnicast();
}

bool WXNNetUtil::isPermanentAddress(const WXNString& ipAddr)
{
    return temporary(ipAddr).isPermanentAddress();
}

bool WXNNetUtil::isInterfaceIdGlobal(const WXNString& ipAddr)
{
    return temporary(ipAddr).isInterfaceIdGlobal();
}

bool WXNNetUtil::isMulticast(const WXNString& ipAddr, int family)
{
    return temporary(ipAddr, family).isMulticast();
}

bool WXNNetUtil::isUnspecified(const WXNString& ipAddr, int family)
{
    return temporary(ipAddr, family).isUnspecified();
}

bool WXNNetUtil::isTunnelingAddress(const WXNString& ipAddr)
{
    WXNSockAddr address = temporary(ipAddr);
    return address.isISATAP() || address.is6to4() || address.isTeredo();
}

bool WXNNetUtil::validateHost(const WXNString& host, int family)
{
    return temporary(host, family).isValid();
}

bool WXNNetUtil::validateIP(const WXNString& ipAddr, int family)
{
    try {
        return WXNSockAddr(ipAddr, DEFAULT_PORT, family, SOCK_STREAM, 0, true).isValid();
    } catch (const WXNNetException&) {
        return false;
    }
}

WXNString WXNNetUtil::getIPAddressForHostname(const WXNString& hostname, int family)
{
    WXNSockAddr address = temporary(hostname, family);
    return address.isValid() ? address.getAddressAsString() : WXNString();
}

WXNString WXNNetUtil::formatAddressStr(const WXNString& ipAddr, int port)
{
    return WXNSockAddr(ipAddr, port, 0, SOCK_STREAM, 0, false).toString();
}

WXNString WXNNetUtil::getInterfaceId(const WXNString& ipAddr)
{
    return temporary(ipAddr).getInterfaceId();
}

WXNString WXNNetUtil::getGlobalPrefix(const WXNString& ipAddr, bool autoComplete)
{
    WXNSockAddr address = temporary(ipAddr);
    if (address.isValid()) {
        return address.getGlobalPrefix();
    }
    if (!autoComplete || ipAddr.find("::") >= 0) {
        return WXNString();
    }
    WXNString completed(ipAddr);
    completed += ipAddr.endsWith(":") ? ":" : "::";
    WXNSockAddr retry = temporary(completed);
    return retry.isValid() ? retry.getGlobalPrefix() : WXNString();
}

WXNString WXNNetUtil::getZoneId(const WXNString& address)
{
    WXNSockAddr a = temporary(address);
    if (!a.isLinkLocal()) {
        return WXNString();
    }
    WXNString text = a.getAddressAsString();
    int mark = text.find('%');
    return mark < 0 ? WXNString() : text.right(static_cast<size_t>(mark));
}

WXNString WXNNetUtil::stripZoneId(const WXNString& address)
{
    WXNSockAddr a = temporary(address);
    if (!a.isIPv6()) {
        return WXNString();
    }
    return beforePercent(a.getAddressAsString());
}

WXNString WXNNetUtil::buildIPv6Addr(const WXNString& globalPrefix, const WXNString& interfaceId)
{
    WXNSockAddr prefix = temporary(globalPrefix, AF_INET6);
    WXNSockAddr id = temporary(interfaceId, AF_INET6);
    if (!prefix.isIPv6() || !id.isIPv6()) {
        return WXNString();
    }
    unsigned char bytes[16];
    memcpy(bytes, v6Bytes(prefix), 8);
    memcpy(bytes + 8, v6Bytes(id) + 8, 8);
    return renderV6(bytes);
}

WXNString WXNNetUtil::getGlobalPrefix(const struct in6_addr& addr, int prefixBitLen)
{
    if (prefixBitLen < 0 || prefixBitLen > 128) {
        return WXNString();
    }
    unsigned char bytes[16];
    memset(bytes, 0, sizeof(bytes));
    const int whole = (prefixBitLen + 7) / 8;
    memcpy(bytes, addr.s6_addr, static_cast<size_t>(whole));
    const int rest = prefixBitLen % 8;
    if (rest != 0) {
        bytes[whole - 1] &= static_cast<unsigned char>(0xFFu << (8 - rest));
    }
    return renderV6(bytes);
}

WXNString WXNNetUtil::getAddressAsString(const struct in_addr& addr)
{
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_addr = addr;
    return numericText(reinterpret_cast<const struct sockaddr*>(&sin), sizeof(sin));
}

WXNString WXNNetUtil::getAddressAsString(const struct in6_addr& addr)
{
    return renderV6(addr.s6_addr);
}

WXNString WXNNetUtil::getAddressAsString(const struct sockaddr* addr)
{
    if (addr == NULL) {
        return WXNString();
    }
    if (addr->sa_family == AF_INET) {
        return numericText(addr, sizeof(struct sockaddr_in));
    }
    if (addr->sa_family == AF_INET6) {
        return numericText(addr, sizeof(struct sockaddr_in6));
    }
    return WXNString();
}

WXNString WXNNetUtil::getAddressAsString(uint32_t nIPAddress)
{
    // inet_ntop writes into our buffer, so no lock is needed around it.
    char text[16];
    struct in_addr addr;
    addr.s_addr = nIPAddress;
    if (dv_si_inet_ntop(AF_INET, &addr, text, sizeof(text)) == NULL) {
        return WXNString();
    }
    return WXNString(text);
}

bool WXNNetUtil::isIPv4MappedToIPv6(const WXNString& addr)
{
    return addr.beginsWith(MAPPED_LONG, 0) || addr.beginsWith(MAPPED_SHORT, 0);
}

WXNString WXNNetUtil::mapIPv4ToIPv6(const WXNString& ipv4addr, bool leadingZeroes)
{
    if (!isIPv4(ipv4addr)) {
        return WXNString();
    }
    unsigned int b[4];
    int consumed = 0;
    if (sscanf(ipv4addr.data(), "%u.%u.%u.%u%n", &b[0], &b[1], &b[2], &b[3], &consumed) != 4 ||
        static_cast<size_t>(consumed) != ipv4addr.length() || b[0] > 255 || b[1] > 255 ||
        b[2] > 255 || b[3] > 255) {
        return WXNString();
    }
    char text[64];
    snprintf(text, sizeof(text),
             leadingZeroes ? "0:0:0:0:0:FFFF:%02X%02X:%02X%02X" : "::FFFF:%02X%02X:%02X%02X",
             b[0], b[1], b[2], b[3]);
    return WXNString(text);
}

WXNString WXNNetUtil::remapIPv6ToIPv4(const WXNString& ipv6addr)
{
    if (!isIPv4MappedToIPv6(ipv6addr)) {
        return WXNString();
    }
    const size_t prefix =
        ipv6addr.beginsWith(MAPPED_LONG, 0) ? strlen(MAPPED_LONG) : strlen(MAPPED_SHORT);
    unsigned int high = 0;
    unsigned int low = 0;
    if (sscanf(ipv6addr.data() + prefix, "%X:%X", &high, &low) != 2 || high > 0xFFFF ||
        low > 0xFFFF) {
        return WXNString();
    }
    char text[32];
    snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>(high >> 8),
             static_cast<int>(high & 0xFF), static_cast<int>(low >> 8),
             static_cast<int>(low & 0xFF));
    return WXNString(text);
}
