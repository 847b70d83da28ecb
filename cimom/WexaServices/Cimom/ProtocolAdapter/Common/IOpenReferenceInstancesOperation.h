// IOpenReferenceInstancesOperation: the view the operation handler has of
// an OpenReferenceInstances request: the References parameters (source
// instance, ResultClass, Role, PropertyList, IncludeClassOrigin) and result
// stream, the Open parameters and the Pull replies. Only a virtual
// destructor of its own; both bases are virtual.
#ifndef IOPEN_REFERENCE_INSTANCES_OPERATION_H
#define IOPEN_REFERENCE_INSTANCES_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IWexaReferencesOperation.h"

class IOpenReferenceInstancesOperation : public virtual IPulledEnumOpenOperation,
                                         public virtual IWexaReferencesOperation {
public:
    ~IOpenReferenceInstancesOperation() override {}
};

#endif
