#include "WexaReferencesOperationBase.h"

#include "OperationHandlerCall.h"

WexaReferencesOperationBase::WexaReferencesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, unsigned int bounds)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaValue> >(opHandlerContext, bounds)
{
    setOperationName("References");
    setClassOrigin(false);
}

WexaReferencesOperationBase::~WexaReferencesOperationBase() {}

void WexaReferencesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleReferences);
}
