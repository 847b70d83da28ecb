#include "HTTPAdapterInputData.h"

namespace qumo {
namespace pa {
namespace common {

HTTPAdapterInputData::HTTPAdapterInputData(
    WXNHTTPRequest& request, WXNHTTPResponse& response, WXNGenericHTTPIStream& istr,
    WXNGenericHTTPOStream& ostr, WXNSmrPtr<qumo::security::ISecurityToken> securityToken,
    bool& persistConnection, bool& clientStreamsImported, IWexaOperationHandlerContext& context)
    : request(request),
      response(response),
      istr(istr),
      ostr(ostr),
      securityToken(securityToken),
      persistConnection(persistConnection),
      clientStreamsImported(clientStreamsImported),
      context(context)
{
}

}  // namespace common
}  // namespace pa
}  // namespace qumo
