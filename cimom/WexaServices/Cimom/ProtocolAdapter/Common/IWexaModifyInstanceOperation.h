// IWexaModifyInstanceOperation: the view the operation handler has of a
// ModifyInstance request: the modified instance, its path and the property
// list. No data.
#ifndef IWEXA_MODIFY_INSTANCE_OPERATION_H
#define IWEXA_MODIFY_INSTANCE_OPERATION_H

#include "IWexaOperation.h"
#include "IWexaPropertyListOperation.h"
#include "WXNSmrPtr.h"

class IWexaInstanceName;
class IWexaObject;

class IWexaModifyInstanceOperation : public virtual IWexaOperation,
                                     public virtual IWexaPropertyListOperation {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName() const = 0;
    virtual WXNSmrPtr<IWexaObject> getInstance() const = 0;
    ~IWexaModifyInstanceOperation() override {}
};

#endif
