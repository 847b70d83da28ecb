// IOpenAssociatorInstancesOperation: the view the operation handler has of
// an OpenAssociatorInstances request: the Associators parameters (source
// instance, AssocClass, ResultClass, Role, ResultRole, PropertyList,
// IncludeClassOrigin) and result stream, the Open parameters and the Pull
// replies. Only a virtual destructor of its own; both bases are virtual.
#ifndef IOPEN_ASSOCIATOR_INSTANCES_OPERATION_H
#define IOPEN_ASSOCIATOR_INSTANCES_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IWexaAssociatorsOperation.h"

class IOpenAssociatorInstancesOperation : public virtual IPulledEnumOpenOperation,
                                          public virtual IWexaAssociatorsOperation {
public:
    ~IOpenAssociatorInstancesOperation() override {}
};

#endif
