#include "WXNIPData.h"

#include <sys/socket.h>

WXNIPData::WXNIPData(const WXNString& ipAddress, int port, int family,
                     const WXNString& subnetMask)
    : WXNSockAddr(ipAddress, port, family, SOCK_STREAM, 0, false), _subnetMask(subnetMask)
{
}

WXNIPData::~WXNIPData() {}
