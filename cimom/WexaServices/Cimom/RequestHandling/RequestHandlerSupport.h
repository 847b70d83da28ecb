// Small helpers shared by the request handler's sources: log lines, the
// head-only reply and safe string tails. Stateless; any thread.
#ifndef REQUEST_HANDLER_SUPPORT_H
#define REQUEST_HANDLER_SUPPORT_H

#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"
#include "WXNString.h"

namespace requesthandling {

// The message that ends a request whose input may not have been read.
inline const char* dataRemaining()
{
    return "Input stream may have data remaining";
}

inline void logServer(const WXNString& source, const WXNString& text,
                      WexaTraceLog::Severity severity,
                      WexaTraceLog::Verbosity verbosity = WexaTraceLog::WEXA_DEBUG_HIGH)
{
    WXNLog::log(source, text, severity, verbosity, 0, WXNLog::CIMOMLOG);
}

inline WXNString hostOf(const WXNHTTPRequest& request)
{
    const WXNString* host = request.getHost();
    return host == nullptr ? WXNString() : *host;
}

// The text from pos on; empty past the end.
inline WXNString tail(const WXNString& text, size_t pos)
{
    return pos < text.length() ? text.substr(pos) : WXNString();
}

inline bool isHTTP11(const WXNHTTPRequest& request)
{
    return request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1;
}

// The local accounts file and the directory store hold credentials: they
// are never served nor replaced over the web.
inline bool isCredentialStore(const WXNString& fullPath)
{
    return fullPath.contains("wexadirectory.xml", 0) ||
           fullPath.contains("SecurityLocalAccounts.xml", 0);
}

// Status, reason and an empty body on the request's protocol; HTTP/1.1
// replies close the connection.
inline void prepareReply(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                         const char* status, const char* reason, bool closeOn11 = true)
{
    response.setProtocol(request.getProtocol());
    if (closeOn11 && isHTTP11(request))
        response.setConnection("close");
    response.setStatus(status);
    response.setReasonPhrase(reason);
    response.setContentLength(0);
}

// Writes the head (there is no body) and pushes it out.
inline void writeHead(WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr)
{
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(ostr);
    ostr.flush();
}

}  // namespace requesthandling

#endif
