#include "WexaGetInstanceOperationBase.h"

#include "OperationHandlerCall.h"

WexaGetInstanceOperationBase::WexaGetInstanceOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName("GetInstance");
    setClassOrigin(false);
}

WexaGetInstanceOperationBase::~WexaGetInstanceOperationBase() {}

WXNSmrPtr<IWexaInstanceName> WexaGetInstanceOperationBase::getName() const
{
    return instanceName;
}
void WexaGetInstanceOperationBase::setInstance(WXNSmrPtr<IWexaObject> value)
{
    instance = value;
}
void WexaGetInstanceOperationBase::setName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}
WXNSmrPtr<IWexaObject> WexaGetInstanceOperationBase::getInstance() const
{
    return instance;
}

void WexaGetInstanceOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleGetInstance);
}
