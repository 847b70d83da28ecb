// IOpenQueryInstancesOperation: the view the operation handler has of an
// OpenQueryInstances request: the Open parameters (the query is
// FilterQueryLanguage and FilterQuery) and Pull replies, the query result
// class and the request for it, and a result stream of instances. Only a
// virtual destructor of its own; every base is virtual.
#ifndef IOPEN_QUERY_INSTANCES_OPERATION_H
#define IOPEN_QUERY_INSTANCES_OPERATION_H

#include "IPulledEnumOpenOperation.h"
#include "IQueryResultClass.h"
#include "IReturnQueryResultClass.h"
#include "IWexaMultiResponseOperation.h"
#include "WXNSmrPtr.h"

class IWexaObject;

class IOpenQueryInstancesOperation
    : public virtual IPulledEnumOpenOperation,
      public virtual IQueryResultClass,
      public virtual IReturnQueryResultClass,
      public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> > {
public:
    ~IOpenQueryInstancesOperation() override {}
};

#endif
