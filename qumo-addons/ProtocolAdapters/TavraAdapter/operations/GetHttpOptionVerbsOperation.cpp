#include "GetHttpOptionVerbsOperation.h"

#include "CimOverTavraHttpRequest.h"
#include "HTTPAdapterInputData.h"
#include "IWexaGetClassOperation.h"
#include "IWexaGetInstanceOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalGetClassOperation.h"
#include "LocalGetInstanceOperation.h"
#include "ReadOperationSupport.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "VisitorUtils.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"

namespace tavra {

namespace {

// A recorded failure of a local read, as the adapter answers it.
[[noreturn]] void throwFailure(const WexaOperationBase& local, const char* where,
                               const char* message)
{
    WXNSmrPtr<WexaBaseException> error = local.getErrorContext();
    if (error.IsNull())
        TavraException::throwException(where, message, CIM_ERR_FAILED);
    TavraException::throwException(
        error->getWhere(), WexaBaseException::getErrorText(error->getCode()) + "." + error->getMessage(),
        error->getCode());
}

}  // namespace

GetHttpOptionVerbsOperation::GetHttpOptionVerbsOperation(
    IWexaOperationHandlerContext* handlerContext,
    const WXNSmrPtr<qumo::security::ISecurityToken>& tok, const CimOverTavraHttpRequest& mapped)
    : WexaEnumerateInstancesOperationBase(handlerContext, 0), request(mapped),
      context(handlerContext), token(tok)
{
    setAuthorization(tok);
}

GetHttpOptionVerbsOperation::~GetHttpOptionVerbsOperation() {}

void GetHttpOptionVerbsOperation::process(WXNGenericHTTPOStream& ostr,
                                          const WXNSmrPtr<WexaOperationBase>& self)
{
    setNameSpace("");
    setClassName("");
    setClassOrigin(false);
    setDeepInheritance(true);
    // The handler refuses the empty namespace; writeResponse decides the
    // answer from its own reads.
    WexaEnumerateInstancesOperationBase::process(ostr, self);
}

bool GetHttpOptionVerbsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetHttpOptionVerbsOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const TavraHttpRequest& parsed = request.getTavraHttpRequest();
    WXNString verbs;
    bool found = false;
    switch (parsed.getTavraOperation()) {
    case TavraHttpRequest::INSTANCES_ID:
        found = checkInstancesId();
        if (found)
            verbs = getSupportedInstIdVerbs();
        break;
    case TavraHttpRequest::TYPES_NAME_INSTANCES:
        found = checkTypesNameInstances();
        if (found)
            verbs = getSupportedTypesNameInstsVerbs();
        break;
    default:
        break;
    }
    if (found) {
        sendHttpOptionsResponse(ostr, parsed.getHttpInputData().getWXNHTTPResponse(), verbs);
        return;
    }
    setErrorCode(1);
    ReadOperationSupport::writeErrorDocument(
        request, ostr, 1,
        "Failed to process the HTTP OPTIONS Verb request, please check if the Resource-URI is "
        "correct.");
}

bool GetHttpOptionVerbsOperation::checkInstancesId() const
{
    WXNSmrPtr<IWexaInstanceName> name = request.getInstanceName();
    WXNString nameSpace;
    WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    if (!path.IsNull())
        nameSpace = path->getLocalNameSpacePath();
    WXNSmrPtr<qumo::LocalGetInstanceOperation> local(new qumo::LocalGetInstanceOperation(
        nameSpace, name, token, false, WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaGetInstanceOperation> get;
    ForceCopySmrPtr(get, local);
    context->getOperationHandler().handleGetInstance(get);
    if (local->getErrorCode() != 0)
        throwFailure(*local, "GetHttpOptionVerbsOperation::checkInstancesId", "GetInstance failed.");
    return !local->getInstance().IsNull();
}

bool GetHttpOptionVerbsOperation::checkTypesNameInstances() const
{
    WXNSmrPtr<qumo::LocalGetClassOperation> local(new qumo::LocalGetClassOperation(
        request.getNameSpace(), getAuthorization(), request.getClassName(), true, true, false));
    WXNSmrPtr<IWexaGetClassOperation> get;
    ForceCopySmrPtr(get, local);
    context->getOperationHandler().handleGetClass(get);
    if (local->getErrorCode() != 0)
        throwFailure(*local, "GetHttpOptionVerbsOperation::checkTypesNameInstances",
                     "GetClass failed.");
    return !local->getClass().IsNull();
}

WXNString GetHttpOptionVerbsOperation::getSupportedInstIdVerbs() const
{
    const visitors::VisitorUtils::ClassCapabilities capabilities(request.getNameSpace(),
                                                                 request.getClassName());
    WXNString verbs("GET");
    if (capabilities.canUpdate())
        verbs += ", PUT";
    if (capabilities.canDelete())
        verbs += ", DELETE";
    verbs += ", OPTIONS";
    return verbs;
}

WXNString GetHttpOptionVerbsOperation::getSupportedTypesNameInstsVerbs() const
{
    const visitors::VisitorUtils::ClassCapabilities capabilities(request.getNameSpace(),
                                                                 request.getClassName());
    WXNString verbs("GET");
    if (capabilities.canCreate())
        verbs += ", POST";
    verbs += ", OPTIONS";
    return verbs;
}

void GetHttpOptionVerbsOperation::sendHttpOptionsResponse(WXNGenericHTTPOStream& ostr,
                                                          WXNHTTPResponse& response,
                                                          const WXNString& verbs) const
{
    response.setHeaderField("Allow", verbs);
    visitors::VisitorUtils::sendBodiless(response, ostr);
}

}  // namespace tavra
