#include "WexaEnumerateClassesOperationBase.h"

#include "OperationHandlerCall.h"

WexaEnumerateClassesOperationBase::WexaEnumerateClassesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaClass> >(opHandlerContext, 0)
{
    setOperationName("EnumerateClasses");
    setDeepInheritance(false);
    setLocalOnly(true);
    setIncludeQualifiers(true);
    setClassOrigin(false);
}

WexaEnumerateClassesOperationBase::~WexaEnumerateClassesOperationBase() {}

void WexaEnumerateClassesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleEnumerateClasses);
}
