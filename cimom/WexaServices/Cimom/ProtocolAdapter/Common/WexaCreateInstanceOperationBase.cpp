#include "WexaCreateInstanceOperationBase.h"

#include "OperationHandlerCall.h"

WexaCreateInstanceOperationBase::WexaCreateInstanceOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName("CreateInstance");
}

WexaCreateInstanceOperationBase::~WexaCreateInstanceOperationBase() {}

WXNSmrPtr<IWexaObject> WexaCreateInstanceOperationBase::getInstance() const
{
    return instance;
}
void WexaCreateInstanceOperationBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}
void WexaCreateInstanceOperationBase::setInstance(WXNSmrPtr<IWexaObject> value)
{
    instance = value;
}
WXNSmrPtr<IWexaInstanceName> WexaCreateInstanceOperationBase::getInstanceName() const
{
    return instanceName;
}

void WexaCreateInstanceOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleCreateInstance);
}
