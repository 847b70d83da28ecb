#include "WexaDeleteInstanceOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

WexaDeleteInstanceOperationBase::WexaDeleteInstanceOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName(WXNCIMStrings::DELETEINSTANCE);
}

WexaDeleteInstanceOperationBase::~WexaDeleteInstanceOperationBase() {}

WXNSmrPtr<IWexaInstanceName> WexaDeleteInstanceOperationBase::getInstanceName() const
{
    return instanceName;
}
void WexaDeleteInstanceOperationBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}

void WexaDeleteInstanceOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleDeleteInstance);
}
