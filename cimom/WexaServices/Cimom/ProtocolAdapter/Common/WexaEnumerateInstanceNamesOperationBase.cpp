#include "WexaEnumerateInstanceNamesOperationBase.h"

#include "OperationHandlerCall.h"

WexaEnumerateInstanceNamesOperationBase::WexaEnumerateInstanceNamesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, unsigned int bounds)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >(opHandlerContext, bounds)
{
    setOperationName("EnumerateInstanceNames");
}

WexaEnumerateInstanceNamesOperationBase::~WexaEnumerateInstanceNamesOperationBase() {}

void WexaEnumerateInstanceNamesOperationBase::callHandler(
    const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleEnumerateInstanceNames);
}
