#include "WexaSetPropertyOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

WexaSetPropertyOperationBase::WexaSetPropertyOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName(WXNCIMStrings::SETPROPERTY);
}

WexaSetPropertyOperationBase::~WexaSetPropertyOperationBase() {}

WXNSmrPtr<IWexaInstanceName> WexaSetPropertyOperationBase::getInstanceName() const
{
    return instanceName;
}
WXNString WexaSetPropertyOperationBase::getPropertyName() const
{
    return propertyName;
}
WXNSmrPtr<IWexaValue> WexaSetPropertyOperationBase::getPropertyValue()
{
    return propertyValue;
}
void WexaSetPropertyOperationBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}
void WexaSetPropertyOperationBase::setPropertyName(const WXNString& value)
{
    propertyName = value;
}
void WexaSetPropertyOperationBase::setPropertyValue(WXNSmrPtr<IWexaValue> value)
{
    propertyValue = value;
}

void WexaSetPropertyOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleSetProperty);
}
