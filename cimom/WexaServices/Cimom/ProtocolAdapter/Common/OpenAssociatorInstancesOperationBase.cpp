#include "OpenAssociatorInstancesOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenAssociatorInstancesOperationBase::OpenAssociatorInstancesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : PulledEnumOpenOperationBase(WXNString(""), WXNString(""),
                                  IOperationTimeout::TIMEOUT_ABSENT, false),
      WexaAssociatorsOperationBase(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::OPEN_ASSOCIATOR_INSTANCES);
}

OpenAssociatorInstancesOperationBase::~OpenAssociatorInstancesOperationBase() {}

void OpenAssociatorInstancesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenAssociatorInstances);
}
