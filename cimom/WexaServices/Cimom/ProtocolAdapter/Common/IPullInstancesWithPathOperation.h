// IPullInstancesWithPathOperation: the view the operation handler has of a
// PullInstancesWithPath request: a result stream of instances with their
// paths, the Pull parameters and replies, and the PropertyList,
// DeepInheritance and IncludeClassOrigin of the Open it continues (the
// handler copies them in). Only a virtual destructor of its own; every base
// is virtual.
#ifndef IPULL_INSTANCES_WITH_PATH_OPERATION_H
#define IPULL_INSTANCES_WITH_PATH_OPERATION_H

#include "IPullOperation.h"
#include "IWexaClassOriginatedOperation.h"
#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaPropertyListOperation.h"
#include "WXNSmrPtr.h"

class IWexaObject;

class IPullInstancesWithPathOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> >,
      public virtual IWexaPropertyListOperation,
      public virtual IWexaDeeplyInheritedOperation,
      public virtual IWexaClassOriginatedOperation,
      public virtual IPullOperation {
public:
    ~IPullInstancesWithPathOperation() override {}
};

#endif
