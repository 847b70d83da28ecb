// PullInstancesWithPathOperationBase: the base of every PullInstancesWithPath
// operation object. It carries the Pull parameters and replies, a result
// collection of instances with their paths, and the PropertyList,
// DeepInheritance and IncludeClassOrigin of the Open it continues, which
// the handler copies in through the setters before it pulls (so every
// PullInstancesWithPath operation derives from this class). It names the
// operation and hands it to the handler's handlePullInstancesWithPath.
//
// The adapter's class supplies isValid and writeResponse and, as the
// most-derived class, builds the shared Pull parameter bases with their
// defaults; it sets the enumeration context and MaxObjectCount after
// construction. The result collection has no bound. Shared through
// WXNSmrPtr like every operation; never copied. No locking of its own.
#ifndef PULL_INSTANCES_WITH_PATH_OPERATION_BASE_H
#define PULL_INSTANCES_WITH_PATH_OPERATION_BASE_H

#include "IPullInstancesWithPathOperation.h"
#include "IWexaObject.h"
#include "PullOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaDeeplyInheritedOperationBase.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaPropertyListOperationBase.h"

class IWexaOperationHandlerContext;

class PullInstancesWithPathOperationBase
    : public virtual IPullInstancesWithPathOperation,
      public virtual PullOperationBase,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >,
      public WexaPropertyListOperationBase,
      public WexaDeeplyInheritedOperationBase,
      public WexaClassOriginatedOperationBase {
public:
    // A null context is accepted: process then never calls the handler, and
    // the owner hands the operation to the handler itself.
    explicit PullInstancesWithPathOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~PullInstancesWithPathOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    PullInstancesWithPathOperationBase(const PullInstancesWithPathOperationBase&) = delete;
    PullInstancesWithPathOperationBase& operator=(
        const PullInstancesWithPathOperationBase&) = delete;
};

#endif
