#include "WexaInvokeMethodOperationBase.h"

#include "OperationHandlerCall.h"

WexaInvokeMethodOperationBase::WexaInvokeMethodOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
}

WexaInvokeMethodOperationBase::~WexaInvokeMethodOperationBase() {}

WXNString WexaInvokeMethodOperationBase::getMethodName() const
{
    return getOperationName();
}
WXNSmrPtr<IWexaInstanceName> WexaInvokeMethodOperationBase::getInstanceName() const
{
    return _instanceName;
}
WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >
WexaInvokeMethodOperationBase::getInputParameters() const
{
    return _inputParms;
}
void WexaInvokeMethodOperationBase::setOutputParameters(
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > value)
{
    _outputParms = value;
}
void WexaInvokeMethodOperationBase::setReturn(WXNSmrPtr<IWexaValue> value)
{
    _returnValue = value;
}
void WexaInvokeMethodOperationBase::setInstanceName(WXNSmrPtr<IWexaInstanceName> value)
{
    _instanceName = value;
}
void WexaInvokeMethodOperationBase::setInputParameters(
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > value)
{
    _inputParms = value;
}
WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >
WexaInvokeMethodOperationBase::getOutputParameters() const
{
    return _outputParms;
}
WXNSmrPtr<IWexaValue> WexaInvokeMethodOperationBase::getReturn() const
{
    return _returnValue;
}

void WexaInvokeMethodOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleInvokeMethod);
}
