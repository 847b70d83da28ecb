#include "WexaEnumerateQualifiersOperationBase.h"

#include "OperationHandlerCall.h"

WexaEnumerateQualifiersOperationBase::WexaEnumerateQualifiersOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext)
{
    setOperationName("EnumerateQualifiers");
}

WexaEnumerateQualifiersOperationBase::~WexaEnumerateQualifiersOperationBase() {}

void WexaEnumerateQualifiersOperationBase::setQualifierList(QualifierList qualList)
{
    _qualifierList = qualList;
}

const IWexaEnumerateQualifiersOperation::QualifierList
WexaEnumerateQualifiersOperationBase::getQualifierList() const
{
    return _qualifierList;
}

void WexaEnumerateQualifiersOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleEnumerateQualifiers);
}
