// IOpenEnumerateInstancePathsOperation: the view the operation handler has
// of an OpenEnumerateInstancePaths request: a result stream of instance
// paths, the Open parameters and the Pull replies. Only a virtual destructor
// of its own; both bases are virtual.
#ifndef IOPEN_ENUMERATE_INSTANCE_PATHS_OPERATION_H
#define IOPEN_ENUMERATE_INSTANCE_PATHS_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IWexaEnumerateInstanceNamesOperation.h"

class IOpenEnumerateInstancePathsOperation : public virtual IPulledEnumOpenOperation,
                                             public virtual IWexaEnumerateInstanceNamesOperation {
public:
    ~IOpenEnumerateInstancePathsOperation() override {}
};

#endif
