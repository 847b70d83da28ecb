#include "OpenReferenceInstancePathsOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenReferenceInstancePathsOperationBase::OpenReferenceInstancePathsOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : PulledEnumOpenOperationBase(WXNString(""), WXNString(""),
                                  IOperationTimeout::TIMEOUT_ABSENT, false),
      WexaReferenceNamesOperationBase(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::OPEN_REFERENCE_INSTANCE_PATHS);
}

OpenReferenceInstancePathsOperationBase::~OpenReferenceInstancePathsOperationBase() {}

void OpenReferenceInstancePathsOperationBase::callHandler(
    const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenReferenceInstancePaths);
}
