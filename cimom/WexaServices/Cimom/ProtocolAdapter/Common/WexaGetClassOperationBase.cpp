#include "WexaGetClassOperationBase.h"

#include "OperationHandlerCall.h"

WexaGetClassOperationBase::WexaGetClassOperationBase(IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName("GetClass");
    setLocalOnly(true);
    setIncludeQualifiers(true);
    setClassOrigin(false);
}

WexaGetClassOperationBase::~WexaGetClassOperationBase() {}

void WexaGetClassOperationBase::setClass(WXNSmrPtr<IWexaClass> value)
{
    cls = value;
}
WXNSmrPtr<IWexaClass> WexaGetClassOperationBase::getClass() const
{
    return cls;
}

void WexaGetClassOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleGetClass);
}
