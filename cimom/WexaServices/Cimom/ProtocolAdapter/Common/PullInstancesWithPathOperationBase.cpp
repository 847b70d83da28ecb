#include "PullInstancesWithPathOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

// Unlike the Open bases nothing is reset here: a Pull carries only what the
// adapter and the handler set afterwards.
PullInstancesWithPathOperationBase::PullInstancesWithPathOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >(opHandlerContext, 0),
      WexaPropertyListOperationBase(), WexaDeeplyInheritedOperationBase(),
      WexaClassOriginatedOperationBase()
{
    setOperationName(WXNCIMStrings::PULL_INSTANCES_WITH_PATH);
}

PullInstancesWithPathOperationBase::~PullInstancesWithPathOperationBase() {}

void PullInstancesWithPathOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handlePullInstancesWithPath);
}
