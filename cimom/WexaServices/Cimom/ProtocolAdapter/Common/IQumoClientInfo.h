// IQumoClientInfo: the network client of a request, filled in by the
// protocol adapter when the request arrives and only read afterwards.
#ifndef IQUMO_CLIENT_INFO_H
#define IQUMO_CLIENT_INFO_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IQumoClientInfo {
public:
    virtual WXNString getPeerIPAddress() = 0;
    virtual WXNString getLocalIPAddress() = 0;
    virtual WXNString getLocalPort() = 0;
    virtual WXNString getPeerPort() = 0;
    // Whether the request came over a point-to-point link.
    virtual bool isPPP() = 0;
    virtual bool isLoopback() = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles() = 0;
    virtual WXNString getUserName() = 0;
    virtual ~IQumoClientInfo() {}
};

#endif
