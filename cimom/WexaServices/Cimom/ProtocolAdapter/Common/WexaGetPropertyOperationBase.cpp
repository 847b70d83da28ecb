#include "WexaGetPropertyOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

WexaGetPropertyOperationBase::WexaGetPropertyOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName(WXNCIMStrings::GETPROPERTY);
}

WexaGetPropertyOperationBase::~WexaGetPropertyOperationBase() {}

WXNSmrPtr<IWexaInstanceName> WexaGetPropertyOperationBase::getInstanceName() const
{
    return instanceName;
}
WXNString WexaGetPropertyOperationBase::getPropertyName() const
{
    return propertyName;
}
void WexaGetPropertyOperationBase::setPropertyValue(WXNSmrPtr<IWexaValue> value)
{
    propertyValue = value;
}
void WexaGetPropertyOperationBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    instanceName = value;
}
void WexaGetPropertyOperationBase::setPropertyName(const WXNString& value)
{
    propertyName = value;
}
WXNSmrPtr<IWexaValue> WexaGetPropertyOperationBase::getPropertyValue()
{
    return propertyValue;
}

void WexaGetPropertyOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleGetProperty);
}
