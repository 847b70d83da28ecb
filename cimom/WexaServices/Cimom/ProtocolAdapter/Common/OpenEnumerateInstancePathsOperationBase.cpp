#include "OpenEnumerateInstancePathsOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenEnumerateInstancePathsOperationBase::OpenEnumerateInstancePathsOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaEnumerateInstanceNamesOperationBase(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::OPEN_ENUMERATE_INSTANCE_PATHS);
    setEnumerationContext(WXNString(""));
    setFilterQueryLanguage(WXNString(""));
    setFilterQuery(WXNString(""));
}

OpenEnumerateInstancePathsOperationBase::~OpenEnumerateInstancePathsOperationBase() {}

void OpenEnumerateInstancePathsOperationBase::callHandler(
    const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenEnumerateInstancePaths);
}
