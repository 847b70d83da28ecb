// tavra::WriteOperationSupport: the answer of a REST write (create, modify,
// delete): the response head alone, with Content-Length 0 so that a kept-
// alive client does not wait for a body, or the error document of the
// recorded status, after which the operation's status is 1 and one error
// line is logged.
//
// Static functions only; they run on the request's worker thread.
#ifndef TAVRA_WRITE_OPERATION_SUPPORT_H
#define TAVRA_WRITE_OPERATION_SUPPORT_H

class CimOverTavraHttpRequest;
class WexaOperationBase;
class WXNGenericHTTPOStream;

namespace tavra {

class WriteOperationSupport {
public:
    static void writeResponse(const CimOverTavraHttpRequest& request, WexaOperationBase& operation,
                              WXNGenericHTTPOStream& ostr, const char* logSource);
    // Status line and headers of the prepared response, no body.
    static void writeResponseHead(const CimOverTavraHttpRequest& request, WXNGenericHTTPOStream& ostr);

private:
    WriteOperationSupport() = delete;
};

}  // namespace tavra

#endif
