// OpenQueryInstancesOperationBase: the base of every OpenQueryInstances
// operation object. It streams the first batch of query results through an
// unbounded collection, carries the Open parameters (the query is
// FilterQueryLanguage and FilterQuery) and the Pull replies, and hands the
// operation to the handler's handleOpenQueryInstances. The adapter's class
// supplies isValid and writeResponse and, as the most-derived class, builds
// the shared parameter bases with their defaults.
//
// Shared through WXNSmrPtr like every operation; never copied. No locking
// of its own: parameters are set and read on the request's thread, and the
// result collection locks itself.
#ifndef OPEN_QUERY_INSTANCES_OPERATION_BASE_H
#define OPEN_QUERY_INSTANCES_OPERATION_BASE_H

#include "IOpenQueryInstancesOperation.h"
#include "IWexaObject.h"
#include "PulledEnumOpenOperationBase.h"
#include "QueryResultClassOperationBase.h"
#include "ReturnQueryResultClassOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaMultiResponseOperationBase.h"

class IWexaOperationHandlerContext;

class OpenQueryInstancesOperationBase
    : public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >,
      public IOpenQueryInstancesOperation,
      public PulledEnumOpenOperationBase,
      public QueryResultClassOperationBase,
      public ReturnQueryResultClassOperationBase {
public:
    // A null context is accepted: process then never calls the handler.
    explicit OpenQueryInstancesOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~OpenQueryInstancesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    OpenQueryInstancesOperationBase(const OpenQueryInstancesOperationBase&) = delete;
    OpenQueryInstancesOperationBase& operator=(const OpenQueryInstancesOperationBase&) = delete;
};

#endif
