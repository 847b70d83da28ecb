// tavra::ReadOperationSupport: what the REST read operations share: the
// error document of a failed request, the message of a recorded error,
// and the rendering of a result through a visitor that never lets a
// half-built document out: when reading or rendering fails after the
// visitor began, its buffered document is dropped and the error document
// for the failure's CIM status (1 for an exception of another kind) goes
// out instead, logged.
//
// Static functions only; they run on the request's worker thread.
#ifndef TAVRA_READ_OPERATION_SUPPORT_H
#define TAVRA_READ_OPERATION_SUPPORT_H

#include <exception>
#include <functional>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CimOverTavraHttpRequest;
class WexaOperationBase;
class WXNGenericHTTPOStream;

namespace tavra {

namespace visitors {
class TavraVisitor;
class VisitorConfig;
}  // namespace visitors

class ReadOperationSupport {
public:
    // The error document of the request's representation; the writer maps
    // CIM status 3, 5 and 6 to HTTP 404 and every other status to 400.
    static void writeErrorDocument(const CimOverTavraHttpRequest& request,
                                   WXNGenericHTTPOStream& ostr, int status,
                                   const WXNString& message);

    // The properties "fields" names; null (every property) when it names
    // none, as an empty list would ask the providers for no property.
    static WXNSmrPtr<WXNValSlist<WXNString> > requestedProperties(
        const CimOverTavraHttpRequest& request);

    // The message of the operation's recorded error, "Unknown Error" when
    // none is recorded.
    static WXNString recordedMessage(const WexaOperationBase& operation);

    // Runs body on a new visitor of the request's representation over
    // config. On success the visitor is released and sends its document;
    // on a failure the document is dropped, the error document is sent,
    // the failure's status is recorded in the operation and one error line
    // naming source is logged. Returns whether the document went out.
    static bool render(const CimOverTavraHttpRequest& request, visitors::VisitorConfig& config,
                       WXNGenericHTTPOStream& ostr, WexaOperationBase& operation,
                       const char* source,
                       const std::function<void(visitors::TavraVisitor&)>& body);

private:
    ReadOperationSupport() = delete;

    // The CIM status and message of the exception being handled.
    static int failureOf(std::exception_ptr failure, WXNString& message);
};

}  // namespace tavra

#endif
