#include "WriteOperationSupport.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "HTTPAdapterInputData.h"
#include "ReadOperationSupport.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPResponse.h"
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
    WXNHTTPResponse& response = request.getTavraHttpRequest().getHttpInputData().getWXNHTTPResponse();
    response.setContentLength(0);
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();
}

}  // namespace tavra
