#include "InvokeMethodOperation.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "CreateModifyUtils.h"
#include "ReadOperationSupport.h"
#include "TavraExtrinsicResponse.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"

namespace tavra {

namespace {

const char* const WriteSource = "cimxmlpa::InvokeMethodOperation::writeResponse";

}  // namespace

InvokeMethodOperation::InvokeMethodOperation(IWexaOperationHandlerContext* context,
                                             const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                             const CimOverTavraHttpRequest& request)
    : WexaInvokeMethodOperationBase(context), tavraCimRequest(request), tok(token),
      opContext(context)
{
    initialize(request);
    setAuthorization(token);
}

InvokeMethodOperation::~InvokeMethodOperation() {}

void InvokeMethodOperation::initialize(const CimOverTavraHttpRequest& request)
{
    setNameSpace(request.getNameSpace());
    const WXNString className = request.getClassName();
    if (className.isNull() || className.length() == 0)
        setErrorCode(4);
    setClassName(className);
    methodName = request.getTavraHttpRequest().getActionName();
    setOperationName(methodName);
    instanceName = request.getInstanceName();
    setInstanceName(instanceName);
    CreateModifyUtils utils;
    CreateModifyUtils::ParameterList parameters = utils.extractParameters(request);
    if (parameters->entries() > 0)
        setInputParameters(parameters);
}

bool InvokeMethodOperation::isValid() const
{
    return getErrorCode() == 0;
}

void InvokeMethodOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    if (status != 0) {
        const WXNString message = ReadOperationSupport::recordedMessage(*this);
        ReadOperationSupport::writeErrorDocument(tavraCimRequest, ostr, status, message);
        setErrorCode(1);
        AdapterUtils::log(WriteSource, message, WexaTraceLog::WEXA_ERROR);
        return;
    }
    visitors::VisitorConfig config(ostr, tavraCimRequest);
    config.setOpHandlerContext(opContext);
    config.setWXNSocket(ostr.getSocket());
    config.setTok(tok);
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > output = getOutputParameters();
    const WXNSmrPtr<IWexaValue> returned = getReturn();
    ReadOperationSupport::render(tavraCimRequest, config, ostr, *this, WriteSource,
                                 [&](visitors::TavraVisitor& visitor) {
                                     visitors::TavraExtrinsicResponse response(instanceName, methodName,
                                                                               returned, output);
                                     response.accept(visitor);
                                 });
}

}  // namespace tavra
