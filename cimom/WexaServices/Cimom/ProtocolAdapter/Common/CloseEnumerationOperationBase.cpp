#include "CloseEnumerationOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

CloseEnumerationOperationBase::CloseEnumerationOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, const WXNString& enumerationContext)
    : WexaOperationBase(opHandlerContext), EnumerationContextOperationBase()
{
    setOperationName(WXNCIMStrings::CLOSEENUMERATION);
    setEnumerationContext(enumerationContext);
}

CloseEnumerationOperationBase::~CloseEnumerationOperationBase() {}

void CloseEnumerationOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleCloseEnumeration);
}
