// PullInstancesOperationBase: the base of every PullInstances operation
// object, which continues an OpenQueryInstances: the Pull parameters and
// replies and a result collection of instances. It names the operation and
// hands it to the handler's handlePullInstances.
//
// The adapter's class supplies isValid and writeResponse and, as the
// most-derived class, builds the shared Pull parameter bases with their
// defaults; it sets the enumeration context and MaxObjectCount after
// construction. The result collection has no bound. Shared through
// WXNSmrPtr like every operation; never copied. No locking of its own.
#ifndef PULL_INSTANCES_OPERATION_BASE_H
#define PULL_INSTANCES_OPERATION_BASE_H

#include "IPullInstancesOperation.h"
#include "IWexaObject.h"
#include "PullOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaMultiResponseOperationBase.h"

class IWexaOperationHandlerContext;

class PullInstancesOperationBase : public virtual IPullInstancesOperation,
                                   public virtual PullOperationBase,
                                   public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> > {
public:
    // A null context is accepted: process then never calls the handler.
    explicit PullInstancesOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~PullInstancesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    PullInstancesOperationBase(const PullInstancesOperationBase&) = delete;
    PullInstancesOperationBase& operator=(const PullInstancesOperationBase&) = delete;
};

#endif
