// IOpenAssociatorInstancePathsOperation: the view the operation handler has
// of an OpenAssociatorInstancePaths request: the AssociatorNames parameters
// and a result stream of instance paths, the Open parameters and the Pull
// replies. Only a virtual destructor of its own; both bases are virtual.
#ifndef IOPEN_ASSOCIATOR_INSTANCE_PATHS_OPERATION_H
#define IOPEN_ASSOCIATOR_INSTANCE_PATHS_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IWexaAssociatorNamesOperation.h"

class IOpenAssociatorInstancePathsOperation : public virtual IPulledEnumOpenOperation,
                                              public virtual IWexaAssociatorNamesOperation {
public:
    ~IOpenAssociatorInstancePathsOperation() override {}
};

#endif
