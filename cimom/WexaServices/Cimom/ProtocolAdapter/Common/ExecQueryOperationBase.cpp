#include "ExecQueryOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

ExecQueryOperationBase::ExecQueryOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                               WXNuint32 bounds)
    : IExecQueryOperation(), FilterQueryLanguageOperationBase(WXNString("")),
      FilterQueryOperationBase(WXNString("")),
      WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >(opHandlerContext, bounds)
{
    setOperationName(WXNCIMStrings::EXECUTEQUERY);
}

ExecQueryOperationBase::~ExecQueryOperationBase() {}

void ExecQueryOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleExecQuery);
}
