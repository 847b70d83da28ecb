// qumo::pa::common::HTTPAdapterInput: the first step of an adapter that has
// a request body to read. getHttpPayload decides the response's framing
// (setting HTTPTransferEncoding) and sets the output stream and the
// socket's linger for it, counts the request in with the server and turns
// it away while the server is not started (loopback requests pass before
// the start) or is shutting down, then reads the body, plain or chunked, up
// to MAX_REQUEST_BYTES. A body that is too large or broken is answered with
// 413 or 400 on the connection, and WXNHTTPException code 4 tells the
// caller not to use the connection again.
//
// Ownership: borrows everything from its HTTPAdapterInputData; owns nothing.
// Thread-safety: one object serves one request on one HTTP worker thread.
#ifndef QUMO_PA_COMMON_HTTPADAPTERINPUT_H
#define QUMO_PA_COMMON_HTTPADAPTERINPUT_H

#include <stdint.h>

#include "HTTPAdapterInputData.h"
#include "ISecurityToken.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNSocket;

namespace qumo {
namespace pa {
namespace common {

class HTTPAdapterInput {
public:
    // The largest body accepted, with a Content-Length or chunked.
    static const uint32_t MAX_REQUEST_BYTES = 52428800;

    // Where an adapter's log lines and exceptions say they come from.
    struct Sources {
        const char* trace;        // "Request received", the thrown-out lines
        const char* body;         // the body's size and length lines
        const char* statePlace;   // the exception of a refused server state
        const char* rejectPlace;  // the exception after a 413 or 400
    };
    // The CIM-XML adapter's.
    static const Sources DEFAULT_SOURCES;

    explicit HTTPAdapterInput(HTTPAdapterInputData& data);
    HTTPAdapterInput(HTTPAdapterInputData& data, const Sources& sources);

    // Called once per request, before the body was touched. When the server
    // state refuses the request its registration is released again; after a
    // body was returned or answered 413/400 the caller releases it.
    WXNString getHttpPayload();

private:
    HTTPAdapterInput(const HTTPAdapterInput&) = delete;
    HTTPAdapterInput& operator=(const HTTPAdapterInput&) = delete;

    bool isChunkedResponse(const WXNHTTPRequest& request) const;
    bool isChunkedRequest(const WXNHTTPRequest& request) const;
    void setOutputStreamType(bool chunkedResponse, const WXNHTTPRequest& request,
                             WXNGenericHTTPOStream& out) const;
    void setCloseSocketOption(bool chunkedResponse, const WXNHTTPRequest& request,
                              WXNSocket* socket) const;
    void assertCimomIsInitialized(bool loopback, IWexaOperationHandlerContext& handlerContext);
    bool isCimomFullyInitialized(IWexaOperationHandlerContext::State state) const;
    WXNString readHttp(const WXNHTTPRequest& request, WXNGenericHTTPIStream& in);
    WXNString readChunkedHttp(WXNGenericHTTPIStream& in);
    [[noreturn]] void rejectConnection(const char* status, const char* reason);
    [[noreturn]] void rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& answer,
                                       WXNGenericHTTPOStream& out, const char* status,
                                       const char* reason);
    void logTrace(const WXNString& text) const;

    HTTPAdapterInputData& _data;
    const Sources _sources;
    WXNHTTPRequest& request;
    WXNHTTPResponse& response;
    WXNGenericHTTPIStream& istr;
    WXNGenericHTTPOStream& ostr;
    WXNSmrPtr<qumo::security::ISecurityToken> securityToken;
    bool& persistConnection;
    bool& clientStreamsImported;
    IWexaOperationHandlerContext& context;
};

}  // namespace common
}  // namespace pa
}  // namespace qumo

#endif
