// IWexaGetInstanceOperation: the view the operation handler has of a
// GetInstance request: the requested path in, the instance found out. No
// data; shared through WXNSmrPtr.
#ifndef IWEXA_GET_INSTANCE_OPERATION_H
#define IWEXA_GET_INSTANCE_OPERATION_H

#include "IWexaClassOriginatedOperation.h"
#include "IWexaOperation.h"
#include "IWexaPropertyListOperation.h"
#include "WXNSmrPtr.h"

class IWexaInstanceName;
class IWexaObject;

class IWexaGetInstanceOperation : public virtual IWexaOperation,
                                  public virtual IWexaPropertyListOperation,
                                  public virtual IWexaClassOriginatedOperation {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getName() const = 0;
    virtual void setInstance(WXNSmrPtr<IWexaObject> instance) = 0;
    ~IWexaGetInstanceOperation() override {}
};

#endif
