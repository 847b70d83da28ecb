// IOpenEnumerateInstancesOperation: the view the operation handler has of
// an OpenEnumerateInstances request: the EnumerateInstances parameters and
// result stream of instances with their paths, the Open parameters and the
// Pull replies. Only a virtual destructor of its own; both bases are virtual.
#ifndef IOPEN_ENUMERATE_INSTANCES_OPERATION_H
#define IOPEN_ENUMERATE_INSTANCES_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IWexaEnumerateInstancesOperation.h"

class IOpenEnumerateInstancesOperation : public virtual IPulledEnumOpenOperation,
                                         public virtual IWexaEnumerateInstancesOperation {
public:
    ~IOpenEnumerateInstancesOperation() override {}
};

#endif
