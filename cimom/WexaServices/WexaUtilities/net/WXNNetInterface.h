// WXNNetInterface: a local network interface record with its unicast
// addresses. Copies share the address list. One thread at a time.
#ifndef WXN_NET_INTERFACE_H
#define WXN_NET_INTERFACE_H

#include <stdint.h>

#include "WXNIPData.h"
#include "WXNString.h"

class WXNNetInterface {
public:
    WXNNetInterface(const WXNString& name, uint32_t ipv4Index, uint32_t ipv6Index, bool up,
                    bool loopback, bool ppp);
    WXNNetInterface(const WXNNetInterface& other);
    virtual ~WXNNetInterface();

    WXNString getName() const { return _name; }
    uint32_t getIPv4Index() const { return _IPv4Index; }
    uint32_t getIPv6Index() const { return _IPv6Index; }
    bool isUp() const { return _up; }
    bool isLoopback() const { return _loopback; }
    bool isPPP() const { return _ppp; }
    WXNIPDataList getUnicastIPList() const { return _UnicastAddressList; }

    void addUnicastAddress(const WXNIPDataPtr& address);
    // The first entry's address text, or empty.
    WXNString getFirstAddressFromUnicastList() const;
    // Whether text (resolved with family 0) names one of the addresses.
    bool isAddressInTheUnicastList(const WXNString& text) const;

private:
    WXNNetInterface& operator=(const WXNNetInterface&) = delete;

    WXNString _name;
    uint32_t _IPv4Index;
    uint32_t _IPv6Index;
    bool _up;
    bool _loopback;
    bool _ppp;
    WXNIPDataList _UnicastAddressList;
};

#endif
