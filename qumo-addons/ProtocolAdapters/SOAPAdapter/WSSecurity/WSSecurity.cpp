#include "WSSecurity.h"

#include "WSFaultSupport.h"
#include "WSSecurityConstants.h"
#include "WSSecurityErrorCodes.h"
#include "WSSecurityHelper.h"
#include "WSSecurityParser.h"

namespace qumo {
namespace ws {
namespace security {

const char* const WSSecurity::PARSER_NAME = "wssecparser";

WSSecurity::WSSecurity(IWexaOperationHandlerContext& context) : m_context(context) {}

WSSecurity::WSSecurity(IWexaOperationHandlerContext& context, WXNSmrPtr<qumo::ws::Contexts>& contexts)
    : m_parserContexts(contexts), m_context(context)
{
}

WSSecurity::~WSSecurity() {}

void WSSecurity::addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain, WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    m_parserContexts = contexts;
    WXNSmrPtr<MessageContextBase> context(new WSSecurityContext(""));
    contexts->getContextsMap()[qumo::ws::Contexts::WSSECURITY_CONTEXT] = context;
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSSecurityParser()), context, PARSER_NAME);
}

void WSSecurity::processOperation(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                                  WXNSmrPtr<qumo::security::ISecurityToken>, WXNSmrPtr<SOAPMessage>& message,
                                  IWexaOperationHandlerContext&, bool&)
{
    // Dereferencing the null contexts raises the pointer's own error.
    (void)m_parserContexts->getContextsMap();
    WSSecurityHelper helper(m_parserContexts);
    validateWSSecurityRequest(message, helper.getWSSecurityInfo());
}

void WSSecurity::validateWSSecurityRequest(const WXNSmrPtr<SOAPMessage>& message,
                                           const WXNSmrPtr<WSSecurityInfo>& info) const
{
    if (info.IsNull())
        return;
    if (info->hasStrayTimestamp())
        sendSoapFault(message, info, WSSecurityErrorCodes::INVALID_SECURITY,
                      makeNEW<SOAPString>("Timestamp outside of a Security header"));
    if (info->getTimeStamp().IsNull())
        return;
    std::string errorMsg;
    if (!validTimestamp(info, errorMsg))
        sendSoapFault(message, info, WSSecurityErrorCodes::MESSAGE_EXPIRED, makeNEW<SOAPString>(errorMsg));
}

bool WSSecurity::validTimestamp(const WXNSmrPtr<WSSecurityInfo>& info, std::string& errorMsg) const
{
    return info->getTimeStamp()->isValidTimestamp(errorMsg);
}

void WSSecurity::sendSoapFault(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSSecurityInfo>& info,
                               int index, const SOAPStringPtr& detail) const
{
    const char* const* entry = WSSecurityErrorCodes::getErrorCode(index);
    qumo::ws::sendSoapFault(message, info, entry[0], entry[1], WSSecurityConstants::DEFAULT_PREFIX,
                            WSSecurityConstants::DEFAULT_URI, detail);
}

}  // namespace security
}  // namespace ws
}  // namespace qumo

extern "C" __attribute__((visibility("default"))) qumo::ws::ISOAPProtocol* getSOAPPlugin(
    IWexaOperationHandlerContext& context)
{
    return new qumo::ws::security::WSSecurity(context);
}
