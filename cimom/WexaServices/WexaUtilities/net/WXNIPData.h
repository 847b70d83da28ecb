// WXNIPData: one unicast address of a local interface, a WXNSockAddr with
// its subnet mask text. Value type; read-only after construction.
#ifndef WXN_IP_DATA_H
#define WXN_IP_DATA_H

#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNIPData : public WXNSockAddr {
public:
    // Resolved with socket type 1, flags 0 and no exceptions.
    WXNIPData(const WXNString& ipAddress, int port, int family, const WXNString& subnetMask);
    virtual ~WXNIPData();

    WXNString getSubnetMask() const { return _subnetMask; }

private:
    WXNString _subnetMask;
};

typedef WXNSmrPtr<WXNIPData> WXNIPDataPtr;
typedef WXNSmrPtr<WXNValSlist<WXNIPDataPtr> > WXNIPDataList;

#endif
