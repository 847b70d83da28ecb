#include "WexaModifyInstanceOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

WexaModifyInstanceOperationBase::WexaModifyInstanceOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName(WXNCIMStrings::MODIFYINSTANCE);
}

WexaModifyInstanceOperationBase::~WexaModifyInstanceOperationBase() {}

WXNSmrPtr<IWexaInstanceName> WexaModifyInstanceOperationBase::getInstanceName() const
{
    return instanceName;
}
WXNSmrPtr<IWexaObject> WexaModifyInstanceOperationBase::getInstance() const
{
    return instance;
}
void WexaModifyInstanceOperationBase::setInstance(WXNSmrPtr<IWexaObject> value)
{
    instance = value;
}
void WexaModifyInstanceOperationBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}

void WexaModifyInstanceOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleModifyInstance);
}
