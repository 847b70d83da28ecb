// IInstanceName: an instance path parameter of an operation, read and set
// through the interface. No data; InstanceNameBase holds the path.
#ifndef IINSTANCE_NAME_H
#define IINSTANCE_NAME_H

#include "WXNSmrPtr.h"

class IWexaInstanceName;

class IInstanceName {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const = 0;
    virtual ~IInstanceName() {}
    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> instanceName) = 0;
};

#endif
