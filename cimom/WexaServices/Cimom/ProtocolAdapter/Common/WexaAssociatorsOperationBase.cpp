#include "WexaAssociatorsOperationBase.h"

#include "OperationHandlerCall.h"

WexaAssociatorsOperationBase::WexaAssociatorsOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, unsigned int bounds)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaValue> >(opHandlerContext, bounds)
{
    setOperationName("Associators");
    setClassOrigin(false);
}

WexaAssociatorsOperationBase::~WexaAssociatorsOperationBase() {}

void WexaAssociatorsOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleAssociators);
}
