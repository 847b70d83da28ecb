// qumo::pa::common::HTTPAdapterInputData: what a protocol adapter receives
// with one HTTP request (the request and response, the connection's two
// streams, the caller's token, the connection's two flags and the operation
// handler context), bundled so that it can be handed around as one value.
//
// Ownership: holds references only (and a counted copy of the token);
// everything belongs to the HTTP worker that serves the request and must
// outlive the bundle. Not copyable; used on that worker's thread.
#ifndef QUMO_PA_COMMON_HTTPADAPTERINPUTDATA_H
#define QUMO_PA_COMMON_HTTPADAPTERINPUTDATA_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;

namespace qumo {
namespace pa {
namespace common {

class HTTPAdapterInputData {
public:
    HTTPAdapterInputData(WXNHTTPRequest& request, WXNHTTPResponse& response,
                         WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                         WXNSmrPtr<qumo::security::ISecurityToken> securityToken,
                         bool& persistConnection, bool& clientStreamsImported,
                         IWexaOperationHandlerContext& context);

    WXNHTTPRequest& getWXNHTTPRequest() const { return request; }
    WXNHTTPResponse& getWXNHTTPResponse() const { return response; }
    WXNGenericHTTPIStream& getWXNGenericHTTPIStream() const { return istr; }
    WXNGenericHTTPOStream& getWXNGenericHTTPOStream() const { return ostr; }
    WXNSmrPtr<qumo::security::ISecurityToken> getISecurityToken() const { return securityToken; }
    bool& getPersistConnection() const { return persistConnection; }
    bool& getClientStreamsImported() const { return clientStreamsImported; }
    IWexaOperationHandlerContext& getContext() const { return context; }

private:
    HTTPAdapterInputData(const HTTPAdapterInputData&) = delete;
    HTTPAdapterInputData& operator=(const HTTPAdapterInputData&) = delete;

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
