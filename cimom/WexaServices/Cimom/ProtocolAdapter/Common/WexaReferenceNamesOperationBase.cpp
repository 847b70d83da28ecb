#include "WexaReferenceNamesOperationBase.h"

#include "OperationHandlerCall.h"

WexaReferenceNamesOperationBase::WexaReferenceNamesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, unsigned int bounds)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >(opHandlerContext, bounds)
{
    setOperationName("ReferenceNames");
}

WexaReferenceNamesOperationBase::~WexaReferenceNamesOperationBase() {}

void WexaReferenceNamesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleReferenceNames);
}
