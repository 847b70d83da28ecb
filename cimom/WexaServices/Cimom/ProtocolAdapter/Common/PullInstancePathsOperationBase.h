// PullInstancePathsOperationBase: the base of every PullInstancePaths
// operation object: the Pull parameters and replies and a result collection
// of instance paths. It names the operation and hands it to the handler's
// handlePullInstancePaths.
//
// The adapter's class supplies isValid and writeResponse and, as the
// most-derived class, builds the shared Pull parameter mix-ins with their
// defaults; it sets the enumeration context and MaxObjectCount after
// construction. The result collection has no bound. Shared through
// WXNSmrPtr like every operation; never copied. No locking of its own.
#ifndef PULL_INSTANCE_PATHS_OPERATION_BASE_H
#define PULL_INSTANCE_PATHS_OPERATION_BASE_H

#include "IPullInstancePathsOperation.h"
#include "IWexaInstanceName.h"
#include "PullOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaMultiResponseOperationBase.h"

class IWexaOperationHandlerContext;

class PullInstancePathsOperationBase
    : public virtual IPullInstancePathsOperation,
      public PullOperationBase,
      public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> > {
public:
    // A null context is accepted: process then never calls the handler.
    explicit PullInstancePathsOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~PullInstancePathsOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    PullInstancePathsOperationBase(const PullInstancePathsOperationBase&) = delete;
    PullInstancePathsOperationBase& operator=(const PullInstancePathsOperationBase&) = delete;
};

#endif
