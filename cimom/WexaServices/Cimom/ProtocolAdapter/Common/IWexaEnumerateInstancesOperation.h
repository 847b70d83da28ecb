// IWexaEnumerateInstancesOperation: the view the operation handler has of an
// EnumerateInstances request.
// No data and no operation of its own; every base is virtual, so an object
// holds each interface once.
#ifndef IWEXA_ENUMERATE_INSTANCES_OPERATION_H
#define IWEXA_ENUMERATE_INSTANCES_OPERATION_H

#include "IWexaClassOriginatedOperation.h"
#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaPropertyListOperation.h"

class IWexaObject;

class IWexaEnumerateInstancesOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> >,
      public virtual IWexaPropertyListOperation,
      public virtual IWexaDeeplyInheritedOperation,
      public virtual IWexaClassOriginatedOperation {
public:
    ~IWexaEnumerateInstancesOperation() override {}
};

#endif
