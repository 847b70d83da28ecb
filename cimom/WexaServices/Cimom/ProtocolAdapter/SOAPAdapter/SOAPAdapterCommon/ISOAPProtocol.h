// qumo::ws::ISOAPProtocol: a SOAP header protocol that is not an adapter of
// its own (WS-Security): it adds its parsers to a request's parse and
// processes the operation for the adapter that took the request.
#ifndef QUMO_WS_ISOAPPROTOCOL_H
#define QUMO_WS_ISOAPPROTOCOL_H

#include "Contexts.h"
#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "SOAPParserChain.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {
namespace ws {

class ISOAPProtocol {
public:
    virtual ~ISOAPProtocol() {}
    virtual void addParsers(WXNSmrPtr<SOAPParserChain>& chain, WXNSmrPtr<Contexts>& contexts) = 0;
    virtual void processOperation(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                                  WXNGenericHTTPOStream& ostr,
                                  WXNSmrPtr<qumo::security::ISecurityToken> token,
                                  WXNSmrPtr<SOAPMessage>& message,
                                  IWexaOperationHandlerContext& context,
                                  bool& persistConnection) = 0;
};

}  // namespace ws
}  // namespace qumo

#endif
