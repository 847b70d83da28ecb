#include "OpenEnumerateInstancesOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenEnumerateInstancesOperationBase::OpenEnumerateInstancesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaEnumerateInstancesOperationBase(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::OPENENUMERATEINSTANCES);
    setDeepInheritance(true);
    setClassOrigin(false);
    setEnumerationContext(WXNString(""));
    setFilterQueryLanguage(WXNString(""));
    setFilterQuery(WXNString(""));
}

OpenEnumerateInstancesOperationBase::~OpenEnumerateInstancesOperationBase() {}

void OpenEnumerateInstancesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenEnumerateInstances);
}
