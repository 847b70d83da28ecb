#include "WexaAssociatorNamesOperationBase.h"

#include "OperationHandlerCall.h"

WexaAssociatorNamesOperationBase::WexaAssociatorNamesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, unsigned int bounds)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >(opHandlerContext, bounds)
{
    setOperationName("AssociatorNames");
}

WexaAssociatorNamesOperationBase::~WexaAssociatorNamesOperationBase() {}

void WexaAssociatorNamesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleAssociatorNames);
}
