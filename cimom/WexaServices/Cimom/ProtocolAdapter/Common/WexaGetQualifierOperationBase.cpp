#include "WexaGetQualifierOperationBase.h"

#include "OperationHandlerCall.h"

WexaGetQualifierOperationBase::WexaGetQualifierOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext), _qualifierDef(nullptr)
{
    setOperationName("GetQualifier");
}

WexaGetQualifierOperationBase::~WexaGetQualifierOperationBase() {}

WXNString WexaGetQualifierOperationBase::getQualifierName() const
{
    return _qualifierName;
}
void WexaGetQualifierOperationBase::setQualifierDef(const qumo::IQualifierDef* value)
{
    _qualifierDef = value;
}
void WexaGetQualifierOperationBase::setQualifierName(WXNString value)
{
    _qualifierName = value;
}
const qumo::IQualifierDef* WexaGetQualifierOperationBase::getQualifierDef() const
{
    return _qualifierDef;
}

void WexaGetQualifierOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleGetQualifier);
}
