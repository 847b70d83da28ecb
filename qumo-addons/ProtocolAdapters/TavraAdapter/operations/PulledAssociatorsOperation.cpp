#include "PulledAssociatorsOperation.h"

#include "CimOverTavraHttpRequest.h"
#include "IOpenAssociatorInstancesOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalOpenAssociatorsOperation.h"
#include "TavraHttpRequest.h"

namespace tavra {

PulledAssociatorsOperation::PulledAssociatorsOperation(
    IWexaOperationHandlerContext* context, const WXNSmrPtr<qumo::security::ISecurityToken>& token,
    const CimOverTavraHttpRequest& request)
    : PulledOperation(context, token, request)
{
}

PulledAssociatorsOperation::~PulledAssociatorsOperation() {}

WXNString PulledAssociatorsOperation::createEnumerationContext(
    IWexaOperationHandlerContext* context, const CimOverTavraHttpRequest& request,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    if (context == nullptr)
        return WXNString("");
    WXNString nameSpace = request.getNameSpace();
    WXNString className = request.getClassName();
    WXNSmrPtr<IWexaInstanceName> source = request.getInstanceName();
    // Time-out -1: none of its own, so the handler's default applies.
    WXNSmrPtr<qumo::LocalOpenAssociatorsOperation> local(new qumo::LocalOpenAssociatorsOperation(
        nameSpace, className, source, token, request.getTavraHttpRequest().getRelationshipName(),
        "", "", "", false, WXNSmrPtr<WXNValSlist<WXNString> >(), -1, false, 0));
    WXNSmrPtr<IOpenAssociatorInstancesOperation> open;
    ForceCopySmrPtr(open, local);
    context->getOperationHandler().handleOpenAssociatorInstances(open);
    return local->getEnumerationContext();
}

}  // namespace tavra
