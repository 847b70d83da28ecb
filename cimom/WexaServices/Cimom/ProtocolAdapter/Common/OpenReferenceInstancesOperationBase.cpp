#include "OpenReferenceInstancesOperationBase.h"

#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"

OpenReferenceInstancesOperationBase::OpenReferenceInstancesOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaReferencesOperationBase(opHandlerContext, 0)
{
    setOperationName(WXNCIMStrings::OPEN_REFERENCE_INSTANCES);
    setClassOrigin(false);
    setEndOfSequence(false);
    setEnumerationContext(WXNString(""));
    setFilterQueryLanguage(WXNString(""));
    setFilterQuery(WXNString(""));
}

OpenReferenceInstancesOperationBase::~OpenReferenceInstancesOperationBase() {}

void OpenReferenceInstancesOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleOpenReferenceInstances);
}
