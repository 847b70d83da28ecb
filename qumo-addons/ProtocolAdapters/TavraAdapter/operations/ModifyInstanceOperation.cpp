#include "ModifyInstanceOperation.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "CreateModifyUtils.h"
#include "ETagMatcher.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalGetInstanceOperation.h"
#include "TavraException.h"
#include "TavraWexaObject.h"
#include "WXNHTTPCodes.h"
#include "WexaBaseException.h"
#include "WriteOperationSupport.h"

namespace tavra {

namespace {

const char* const WriteSource = "ModifyInstanceOperation::writeResponse";
const char* const CleanUpdateSource = "ModifyInstanceOperation::isCleanUpdate";

}  // namespace

ModifyInstanceOperation::ModifyInstanceOperation(IWexaOperationHandlerContext* context,
                                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                                 const CimOverTavraHttpRequest& request)
    : WexaModifyInstanceOperationBase(context), tavraCimRequest(request), tok(token),
      opContext(context), etagMatcher(new ETagMatcher(request, WXNHTTPCodes::IfMatch)),
      cleanUpdate(true)
{
    initialize(request);
    setAuthorization(token);
}

ModifyInstanceOperation::~ModifyInstanceOperation() {}

void ModifyInstanceOperation::initialize(const CimOverTavraHttpRequest& request)
{
    setNameSpace(request.getNameSpace());
    const WXNString className = request.getClassName();
    if (className.isNull() || className.length() == 0)
        setErrorCode(4);
    setClassName(className);
    setInstanceName(request.getInstanceName());
    // The precondition read runs under the caller's rights.
    setAuthorization(tok);
    CreateModifyUtils utils;
    WXNSmrPtr<visitors::TavraWexaObject> wrapped = utils.makeTavraWexaObject(request);
    if (wrapped.IsNull()) {
        setErrorCode(4);
        return;
    }
    if (isCleanUpdate(curObj, request)) {
        setInstance(wrapped->getIWexaObject());
    } else {
        cleanUpdate = false;
        setErrorCode(1);
    }
}

bool ModifyInstanceOperation::isCleanUpdate(WXNSmrPtr<IWexaObject>& current,
                                            const CimOverTavraHttpRequest& request)
{
    if (!etagMatcher->hasETag() || etagMatcher->isAcceptAny())
        return true;
    WXNSmrPtr<IWexaInstanceName> name = request.getInstanceName();
    const WXNString nameSpace = name->getNameSpacePath()->getLocalNameSpacePath();
    WXNSmrPtr<qumo::LocalGetInstanceOperation> local(new qumo::LocalGetInstanceOperation(
        nameSpace, name, tok, false, WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaGetInstanceOperation> getInstance;
    ForceCopySmrPtr(getInstance, local);
    opContext->getOperationHandler().handleGetInstance(getInstance);
    local->signalProcessCompletion();
    const int status = local->getErrorCode();
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = local->getErrorContext();
        if (error.IsNull())
            TavraException::throwException(CleanUpdateSource, "GetInstance failed.");
        TavraException::throwException(error->getWhere(), WexaBaseException::getErrorText(status) + "." +
                                                               error->getMessage());
    }
    current = local->getInstance();
    // An instance that cannot be read or tagged never meets the precondition.
    return !current.IsNull() && etagMatcher->match(*current);
}

bool ModifyInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ModifyInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    if (status != 1 || cleanUpdate) {
        WriteOperationSupport::writeResponse(tavraCimRequest, *this, ostr, WriteSource);
        return;
    }
    WXNString message = WXNString(WXNHTTPCodes::IfMatch) + " precondition failed. Instance has changed.";
    WXNString newEtag;
    if (!curObj.IsNull()) {
        newEtag = etagMatcher->calculateETag(*curObj);
        message = message + " New ETag: " + newEtag;
    }
    AdapterUtils::log(WriteSource, message, WexaTraceLog::WEXA_ERROR);
    etagMatcher->sendHttpPreconditionFailed(newEtag);
}

}  // namespace tavra
