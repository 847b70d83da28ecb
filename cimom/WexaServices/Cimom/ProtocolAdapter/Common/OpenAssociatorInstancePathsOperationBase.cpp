#include "OpenAssociatorInstancePathsOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenAssociatorInstancePathsOperationBase::OpenAssociatorInstancePathsOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : PulledEnumOpenOperationBase(WXNString(""), WXNString(""),
                                  IOperationTimeout::TIMEOUT_ABSENT, false),
      WexaAssociatorNamesOperationBase(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::OPEN_ASSOCIATOR_INSTANCE_PATHS);
}

OpenAssociatorInstancePathsOperationBase::~OpenAssociatorInstancePathsOperationBase() {}

void OpenAssociatorInstancePathsOperationBase::callHandler(
    const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenAssociatorInstancePaths);
}
