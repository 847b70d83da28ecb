// IOpenReferenceInstancePathsOperation: the view the operation handler has
// of an OpenReferenceInstancePaths request: the ReferenceNames parameters
// and a result stream of instance paths, the Open parameters and the Pull
// replies. Only a virtual destructor of its own; both bases are virtual.
#ifndef IOPEN_REFERENCE_INSTANCE_PATHS_OPERATION_H
#define IOPEN_REFERENCE_INSTANCE_PATHS_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IWexaReferenceNamesOperation.h"

class IOpenReferenceInstancePathsOperation : public virtual IPulledEnumOpenOperation,
                                             public virtual IWexaReferenceNamesOperation {
public:
    ~IOpenReferenceInstancePathsOperation() override {}
};

#endif
