#include "WXNNetInterface.h"

#include <sys/socket.h>

WXNNetInterface::WXNNetInterface(const WXNString& name, uint32_t ipv4Index, uint32_t ipv6Index,
                                 bool up, bool loopback, bool ppp)
    : _name(name),
      _IPv4Index(ipv4Index),
      _IPv6Index(ipv6Index),
      _up(up),
      _loopback(loopback),
      _ppp(ppp),
      _UnicastAddressList(new WXNValSlist<WXNIPDataPtr>())
{
}

WXNNetInterface::WXNNetInterface(const WXNNetInterface& other)
    : _name(other._name),
      _IPv4Index(other._IPv4Index),
      _IPv6Index(other._IPv6Index),
      _up(other._up),
      _loopback(other._loopback),
      _ppp(other._ppp),
      _UnicastAddressList(other._UnicastAddressList)
{
}

WXNNetInterface::~WXNNetInterface() {}

void WXNNetInterface::addUnicastAddress(const WXNIPDataPtr& address)
{
    _UnicastAddressList->append(address);
}

WXNString WXNNetInterface::getFirstAddressFromUnicastList() const
{
    if (_UnicastAddressList->isEmpty()) {
        return WXNString();
    }
    return _UnicastAddressList->at(0)->getAddressAsString();
}

bool WXNNetInterface::isAddressInTheUnicastList(const WXNString& text) const
{
    WXNSockAddr address(text, WXNSockAddrConst::DEFAULT_PORT, 0, SOCK_STREAM, 0, false);
    if (!address.isValid()) {
        return false;
    }
    const WXNString wanted = address.getAddressAsString();
    WXNValSlistIterator<WXNIPDataPtr> it(*_UnicastAddressList);
    while (it()) {
        if (it.key()->getAddressAsString().equalsIgnoreCase(wanted)) {
            return true;
        }
    }
    return false;
}
