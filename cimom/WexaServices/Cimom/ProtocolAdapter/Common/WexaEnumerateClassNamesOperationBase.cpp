#include "WexaEnumerateClassNamesOperationBase.h"

#include "OperationHandlerCall.h"

WexaEnumerateClassNamesOperationBase::WexaEnumerateClassNamesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaMultiResponseOperationBase<WXNString>(opHandlerContext, 0)
{
    setOperationName("EnumerateClassNames");
    setDeepInheritance(false);
}

WexaEnumerateClassNamesOperationBase::~WexaEnumerateClassNamesOperationBase() {}

void WexaEnumerateClassNamesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleEnumerateClassNames);
}
