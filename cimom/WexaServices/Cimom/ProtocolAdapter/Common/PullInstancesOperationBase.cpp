#include "PullInstancesOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

PullInstancesOperationBase::PullInstancesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::PULL_INSTANCES);
}

PullInstancesOperationBase::~PullInstancesOperationBase() {}

void PullInstancesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handlePullInstances);
}
