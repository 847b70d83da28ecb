// qumo::ws::security::WSSecurity: the WS-Security header plug-in. It adds
// the Security header parser to a request's parse and, once the request is
// parsed, checks the header's timestamp, answering a stale or malformed
// one with the fault MessageExpired and a Timestamp outside any Security
// header with InvalidSecurity. One object per request (or per caller that
// calls addParsers first); not shared between threads.
#ifndef QUMO_WS_SECURITY_WSSECURITY_H
#define QUMO_WS_SECURITY_WSSECURITY_H

#include <string>

#include "ISOAPProtocol.h"
#include "WSSecurityInfo.h"

class IWexaOperationHandlerContext;

namespace qumo {
namespace ws {
namespace security {

class WSSecurity : public qumo::ws::ISOAPProtocol {
public:
    static const char* const PARSER_NAME;  // "wssecparser"

    explicit WSSecurity(IWexaOperationHandlerContext& context);
    WSSecurity(IWexaOperationHandlerContext& context, WXNSmrPtr<qumo::ws::Contexts>& contexts);
    ~WSSecurity() override;

    void addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                    WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
    // Returns, or throws the fault as SOAPException. Throws the null-pointer
    // error when no contexts were given.
    void processOperation(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                          WXNSmrPtr<qumo::security::ISecurityToken> token, WXNSmrPtr<SOAPMessage>& message,
                          IWexaOperationHandlerContext& context, bool& persistConnection) override;

    void validateWSSecurityRequest(const WXNSmrPtr<SOAPMessage>& message,
                                   const WXNSmrPtr<WSSecurityInfo>& info) const;
    bool validTimestamp(const WXNSmrPtr<WSSecurityInfo>& info, std::string& errorMsg) const;
    [[noreturn]] void sendSoapFault(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSSecurityInfo>& info,
                                    int index, const SOAPStringPtr& detail) const;

private:
    WXNSmrPtr<qumo::ws::Contexts> m_parserContexts;
    [[maybe_unused]] IWexaOperationHandlerContext& m_context;
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

extern "C" qumo::ws::ISOAPProtocol* getSOAPPlugin(IWexaOperationHandlerContext& context);

#endif
