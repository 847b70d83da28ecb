#include "OperationHandlerSupport.h"

#include "CQumoOperationHandler.h"
#include "WXNCIMStatus.h"

void OperationHandlerSupport::trace(const WXNString& source, const WXNString& text)
{
    log(source, text, WexaTraceLog::WEXA_TRACE);
}

void OperationHandlerSupport::log(const WXNString& source, const WXNString& text,
                                  WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
        // A failing log must not turn a handled request into a failed one.
    }
}

void OperationHandlerSupport::log(const WXNString& source, const WexaBaseException& e,
                                  WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, e, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void OperationHandlerSupport::completed(const WXNString& name, const WXNString& source)
{
    trace(source, name + CQumoOperationHandler::LogOpCompletionMessage);
}

WexaBaseException OperationHandlerSupport::error(const WXNString& where, const WXNString& message,
                                                 int code)
{
    return WexaBaseException("", where, "", message, code);
}

WexaBaseException OperationHandlerSupport::unknownError()
{
    return error(CQumoOperationHandler::moduleName, "Unknown Error", 1);
}

void OperationHandlerSupport::record(IWexaOperation& op, const WexaBaseException& e)
{
    op.setErrorContext(e);
    // A namespace that does not exist is the client's mistake, not the
    // server's fault.
    static const char InvalidNamespace[] = "Invalid namespace ";
    const WXNString message = e.getMessage();
    if (e.getCode() == CIM_ERR_INVALID_NAMESPACE && message.beginsWith(InvalidNamespace, 0)) {
        log(CQumoOperationHandler::moduleName,
            "A request names the namespace \"" + message.substr(sizeof InvalidNamespace - 1) +
                "\", which does not exist.",
            WexaTraceLog::WEXA_INFORMATION);
        return;
    }
    log(CQumoOperationHandler::moduleName, e, WexaTraceLog::WEXA_ERROR);
}
