// IPullInstancesOperation: the view the operation handler has of a
// PullInstances request, which continues an OpenQueryInstances: a result
// stream of instances and the Pull parameters and replies. Only a virtual
// destructor of its own; every base is virtual.
#ifndef IPULL_INSTANCES_OPERATION_H
#define IPULL_INSTANCES_OPERATION_H

#include "IPullOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "WXNSmrPtr.h"

class IWexaObject;

class IPullInstancesOperation : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> >,
                                public virtual IPullOperation {
public:
    ~IPullInstancesOperation() override {}
};

#endif
