#include "OpenQueryInstancesOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenQueryInstancesOperationBase::OpenQueryInstancesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> >(opHandlerContext, 0),
      IOpenQueryInstancesOperation(),
      PulledEnumOpenOperationBase(WXNString(""), WXNString(""), IOperationTimeout::TIMEOUT_ABSENT,
                                  false),
      QueryResultClassOperationBase(), ReturnQueryResultClassOperationBase()
{
    setOperationName(WXNCIMStrings::OPEN_QUERY_INSTANCES);
}

OpenQueryInstancesOperationBase::~OpenQueryInstancesOperationBase() {}

void OpenQueryInstancesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenQueryInstances);
}
