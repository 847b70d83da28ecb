#include "PullInstancePathsOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

PullInstancePathsOperationBase::PullInstancePathsOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : PullOperationBase(),
      WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::PULL_INSTANCE_PATHS);
}

PullInstancePathsOperationBase::~PullInstancePathsOperationBase() {}

void PullInstancePathsOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handlePullInstancePaths);
}
