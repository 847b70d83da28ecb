// IWexaCreateInstanceOperation: the view the operation handler has of a
// CreateInstance request: the new instance in, its path out. No data.
#ifndef IWEXA_CREATE_INSTANCE_OPERATION_H
#define IWEXA_CREATE_INSTANCE_OPERATION_H

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"

class IWexaInstanceName;
class IWexaObject;

class IWexaCreateInstanceOperation : public virtual IWexaOperation {
public:
    virtual WXNSmrPtr<IWexaObject> getInstance() const = 0;
    virtual void setInstanceName(WXNSmrPtr<IWexaInstanceName> instanceName) = 0;
    ~IWexaCreateInstanceOperation() override {}
};

#endif
