// IWexaDeleteInstanceOperation: the view the operation handler has of a
// DeleteInstance request. No data.
#ifndef IWEXA_DELETE_INSTANCE_OPERATION_H
#define IWEXA_DELETE_INSTANCE_OPERATION_H

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"

class IWexaInstanceName;

class IWexaDeleteInstanceOperation : public virtual IWexaOperation {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const = 0;
    ~IWexaDeleteInstanceOperation() override {}
};

#endif
