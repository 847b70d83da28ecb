#include "PulledEnumerateInstancesOperation.h"

#include "CimOverTavraHttpRequest.h"
#include "IOpenEnumerateInstancesOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalOpenEnumerateInstancesOperation.h"

namespace tavra {

PulledEnumerateInstancesOperation::PulledEnumerateInstancesOperation(
    IWexaOperationHandlerContext* context, const WXNSmrPtr<qumo::security::ISecurityToken>& token,
    const CimOverTavraHttpRequest& request)
    : PulledOperation(context, token, request)
{
}

PulledEnumerateInstancesOperation::~PulledEnumerateInstancesOperation() {}

WXNString PulledEnumerateInstancesOperation::createEnumerationContext(
    IWexaOperationHandlerContext* context, const CimOverTavraHttpRequest& request,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    if (context == nullptr)
        return WXNString("");
    // Time-out -1: none of its own, so the handler's default applies and an
    // enumeration its client abandons ends.
    WXNSmrPtr<qumo::LocalOpenEnumerateInstancesOperation> local(
        new qumo::LocalOpenEnumerateInstancesOperation(
            request.getNameSpace(), request.getClassName(), token, true, false,
            WXNSmrPtr<WXNValSlist<WXNString> >(), 0, -1, false, "", ""));
    WXNSmrPtr<IOpenEnumerateInstancesOperation> open;
    ForceCopySmrPtr(open, local);
    context->getOperationHandler().handleOpenEnumerateInstances(open);
    return local->getEnumerationContext();
}

}  // namespace tavra
