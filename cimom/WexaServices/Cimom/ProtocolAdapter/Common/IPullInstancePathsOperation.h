// IPullInstancePathsOperation: the view the operation handler has of a
// PullInstancePaths request: a result stream of instance paths and the Pull
// parameters and replies. Only a virtual destructor of its own; every base
// is virtual.
#ifndef IPULL_INSTANCE_PATHS_OPERATION_H
#define IPULL_INSTANCE_PATHS_OPERATION_H

#include "IPullOperation.h"
#include "IWexaMultiResponseOperation.h"
#include "WXNSmrPtr.h"

class IWexaInstanceName;

class IPullInstancePathsOperation
    : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaInstanceName> >,
      public virtual IPullOperation {
public:
    ~IPullInstancePathsOperation() override {}
};

#endif
