#include "ReadOperationSupport.h"

#include <stdexcept>

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "ErrorStreamWriter.h"
#include "ErrorStreamWriterFactory.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaBaseException.h"
#include "WexaOperationBase.h"

namespace tavra {

void ReadOperationSupport::writeErrorDocument(const CimOverTavraHttpRequest& request,
                                              WXNGenericHTTPOStream& ostr, int status,
                                              const WXNString& message)
{
    const TavraHttpRequest& parsed = request.getTavraHttpRequest();
    const TavraHttpRequest::RESOURCE_REPRESENTATION representation =
        parsed.getResourceRepresentation();
    WXNSmrPtr<writer::ErrorStreamWriter> errorWriter =
        writer::ErrorStreamWriterFactory::newErrorStreamWriter(representation, ostr,
                                                               parsed.getHttpInputData());
    if (errorWriter.IsNull())
        TavraException::throwException("ReadOperationSupport::writeErrorDocument",
                                       "No error document for the requested representation",
                                       CIM_ERR_FAILED);
    errorWriter->writeError(status, message);
}

WXNSmrPtr<WXNValSlist<WXNString> > ReadOperationSupport::requestedProperties(
    const CimOverTavraHttpRequest& request)
{
    WXNSmrPtr<WXNValSlist<WXNString> > fields = request.getPropertyList();
    if (fields.IsNull() || fields->entries() == 0)
        return WXNSmrPtr<WXNValSlist<WXNString> >();
    return fields;
}

WXNString ReadOperationSupport::recordedMessage(const WexaOperationBase& operation)
{
    WXNSmrPtr<WexaBaseException> error = operation.getErrorContext();
    return error.IsNull() ? WXNString("Unknown Error") : error->getMessage();
}

int ReadOperationSupport::failureOf(std::exception_ptr failure, WXNString& message)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WexaBaseException& e) {
        message = e.getMessage();
        return e.getCode() != 0 ? e.getCode() : 1;
    } catch (const TavraException& e) {
        message = WXNString(e.what());
    } catch (const std::exception& e) {
        message = WXNString(e.what());
    } catch (...) {
        message = "Unknown Error";
    }
    return 1;
}

bool ReadOperationSupport::render(const CimOverTavraHttpRequest& request,
                                  visitors::VisitorConfig& config, WXNGenericHTTPOStream& ostr,
                                  WexaOperationBase& operation, const char* source,
                                  const std::function<void(visitors::TavraVisitor&)>& body)
{
    WXNSmrPtr<visitors::TavraVisitor> visitor = visitors::TavraVisitor::newVisitor(
        request.getTavraHttpRequest().getResourceRepresentation(), config);
    if (visitor.IsNull())
        TavraException::throwException(source, "No document for the requested representation",
                                       CIM_ERR_FAILED);
    std::exception_ptr failure;
    try {
        body(*visitor);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Released here, the visitor completes and sends the document.
        visitor = WXNSmrPtr<visitors::TavraVisitor>();
        return true;
    }
    // The visitor completes into its buffer and sends nothing; the partial
    // document goes with the configuration.
    config.setAppendOutput(true);
    const bool partSent = visitor->hasSentPart();
    visitor = WXNSmrPtr<visitors::TavraVisitor>();
    WXNString message;
    const int status = failureOf(failure, message);
    operation.setErrorCode(status);
    AdapterUtils::log(source,
                      "Exception while writing response. err=" + WXNString::itoa(status) + ": " +
                          message,
                      WexaTraceLog::WEXA_ERROR);
    // A 200 head and part of the document are out: the client must see a
    // broken answer, never a short complete one.
    if (partSent) {
        ostr.abandonMessage();
        return false;
    }
    writeErrorDocument(request, ostr, status, message);
    return false;
}

}  // namespace tavra
