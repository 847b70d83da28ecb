#include "WriteOperationSupport.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "ETagMatcher.h"
#include "HTTPAdapterInputData.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalGetInstanceOperation.h"
#include "ReadOperationSupport.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "VisitorUtils.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"
#include "WexaOperationBase.h"

namespace tavra {

void WriteOperationSupport::writeResponse(const CimOverTavraHttpRequest& request,
                                          WexaOperationBase& operation, WXNGenericHTTPOStream& ostr,
                                          const char* logSource)
{
    const int status = operation.getErrorCode();
    if (status == 0) {
        writeResponseHead(request, ostr);
        return;
    }
    const WXNString message = ReadOperationSupport::recordedMessage(operation);
    ReadOperationSupport::writeErrorDocument(request, ostr, status, message);
    operation.setErrorCode(1);
    AdapterUtils::log(logSource, message, WexaTraceLog::WEXA_ERROR);
}

void WriteOperationSupport::writeResponseHead(const CimOverTavraHttpRequest& request,
                                              WXNGenericHTTPOStream& ostr)
{
    visitors::VisitorUtils::sendBodiless(
        request.getTavraHttpRequest().getHttpInputData().getWXNHTTPResponse(), ostr);
}

bool WriteOperationSupport::ifMatchHolds(const ETagMatcher& matcher, IWexaOperationHandlerContext* context,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                         const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& name,
                                         WXNSmrPtr<IWexaObject>& current, const char* where)
{
    if (!matcher.hasETag() || matcher.isAcceptAny())
        return true;
    WXNSmrPtr<qumo::LocalGetInstanceOperation> local(new qumo::LocalGetInstanceOperation(
        nameSpace, name, token, false, WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaGetInstanceOperation> getInstance;
    ForceCopySmrPtr(getInstance, local);
    context->getOperationHandler().handleGetInstance(getInstance);
    local->signalProcessCompletion();
    const int status = local->getErrorCode();
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = local->getErrorContext();
        if (error.IsNull())
            TavraException::throwException(where, "GetInstance failed.", status);
        TavraException::throwException(error->getWhere(), WexaBaseException::getErrorText(status) + "." +
                                                               error->getMessage(),
                                       status);
    }
    current = local->getInstance();
    // An instance that cannot be read or tagged never meets the precondition.
    return !current.IsNull() && matcher.match(*current);
}

void WriteOperationSupport::writePreconditionFailed(const ETagMatcher& matcher,
                                                    const WXNSmrPtr<IWexaObject>& current,
                                                    const char* logSource)
{
    WXNString message = WXNString(WXNHTTPCodes::IfMatch) + " precondition failed. Instance has changed.";
    WXNString newEtag;
    if (!current.IsNull()) {
        newEtag = matcher.calculateETag(*current);
        message = message + " New ETag: " + newEtag;
    }
    AdapterUtils::log(logSource, message, WexaTraceLog::WEXA_ERROR);
    matcher.sendHttpPreconditionFailed(newEtag);
}

}  // namespace tavra
