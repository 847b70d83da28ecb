// qumo::PortInfo: how the rest of the server reads the configured ports and
// the host name under which the server presents itself. The data is loaded
// during start-up and only read afterwards.
#ifndef QUMO_PORT_INFO_H
#define QUMO_PORT_INFO_H

#include <vector>

#include "PortData.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class PortInfo {
public:
    typedef WXNSmrPtr<std::vector<PortData> > PortDataVectorPtr;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > StringListPtr;

    virtual PortDataVectorPtr getPortData() = 0;
    virtual void setPortData(PortDataVectorPtr portData) = 0;
    virtual WXNString getInteropNamespace() = 0;
    virtual WXNString getHostName() = 0;
    virtual void loadPortInfo() = 0;
    // The local IPv4 addresses when the host name was taken from them.
    virtual StringListPtr getIpV4InterfaceList() = 0;
    virtual ~PortInfo() {}
};

}  // namespace qumo

#endif
