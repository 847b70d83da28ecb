#include "WexaEnumerateInstancesOperationBase.h"

#include "OperationHandlerCall.h"

WexaEnumerateInstancesOperationBase::WexaEnumerateInstancesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, unsigned int bounds)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >(opHandlerContext, bounds)
{
    setOperationName("EnumerateInstances");
    setDeepInheritance(true);
    setClassOrigin(false);
}

WexaEnumerateInstancesOperationBase::~WexaEnumerateInstancesOperationBase() {}

void WexaEnumerateInstancesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleEnumerateInstances);
}
