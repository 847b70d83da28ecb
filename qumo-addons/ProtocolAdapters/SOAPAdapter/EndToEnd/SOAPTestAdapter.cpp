#include "SOAPTestAdapter.h"

#include <sstream>

#include <stdexcept>

#include "CWSManFaultCode.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPAdapterManager.h"
#include "WSAddressingParser10.h"
#include "WSEnumeration2004Parser.h"
#include "WSManCim10Parser.h"
#include "WSManUtil.h"
#include "WSManagementParser10.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace {

WXNSmrPtr<MessageContext> wsmanContext(const WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    const qumo::ws::Contexts::ContextsMap& map = contexts->getContextsMap();
    auto found = map.find(qumo::ws::Contexts::WSMAN_CONTEXT);
    WXNSmrPtr<MessageContext> context;
    if (found != map.end())
        context = makeDynCast<MessageContext>(found->second);
    return context;
}

}  // namespace

SOAPTestAdapter::SOAPTestAdapter(IWexaOperationHandlerContext& handlerContext)
    : SOAPProtocolAdapter(handlerContext)
{
    qumo::ws::SOAPAdapterManager::getInstance()->addAdapter(this);
}

void SOAPTestAdapter::addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                                 WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    WXNSmrPtr<MessageContextBase> context(new MessageContext(""));
    contexts->getContextsMap()[qumo::ws::Contexts::WSMAN_CONTEXT] = context;
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManagementParser10()), context, "wsmanparser");
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSAddressingParser10()), context,
                     "wsaddressingparser");
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSEnumeration2004Parser()), context, "");
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManCim10Parser()), context, "");
}

bool SOAPTestAdapter::canProcess(const WXNHTTPRequest&, const WXNSmrPtr<SOAPMessage>&,
                                 const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WXNSmrPtr<MessageContext> context = wsmanContext(contexts);
    return !context.IsNull() &&
           (!context->getWsManInfo().IsNull() || !context->getWsEnumerationInfo().IsNull() ||
            !context->getWSManCimInfo().IsNull());
}

void SOAPTestAdapter::processOperation(WXNHTTPRequest&, WXNHTTPResponse& response,
                                       WXNGenericHTTPIStream&, WXNGenericHTTPOStream& ostr,
                                       SecurityToken, WXNSmrPtr<SOAPMessage>& message,
                                       IWexaOperationHandlerContext&, bool&,
                                       WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    // A class or namespace the parse could not find is told to the caller
    // now, as the WS-Management adapter does once the caller is known.
    WXNSmrPtr<MessageContext> wsman = wsmanContext(contexts);
    WXNSmrPtr<SOAPException> lookupFault = wsman->getLookupFault();
    if (!lookupFault.IsNull())
        throw SOAPException(*lookupFault);
    // An Expires the enumeration could not use is the client's fault, as
    // the WS-Management adapter reports it.
    WXNSmrPtr<WSEnumerationInfo> enumeration = wsman->getWsEnumerationInfo();
    if (!enumeration.IsNull()) {
        try {
            uint32_t seconds = 0;
            enumeration->getExpiresInSeconds(seconds);
        } catch (const std::exception& e) {
            std::string prefix;
            std::string uri;
            const std::string subcode =
                CWSManFaultCode::getSubcodeValue(WSEN_INVALID_EXPIRATION_TIME, prefix, uri);
            throw WSManUtil::createException(message, subcode, 3, e.what(),
                                             SOAPDefinitions::SOAP_LOCALE_US, "", prefix, uri);
        }
    }
    std::ostringstream reply;
    WSManUtil::streamXml(WSManUtil::makeResponseFromRequest(message), reply);
    const std::string text = reply.str();
    response.setHeaderField("Content-Type", "application/soap+xml;charset=utf-8");
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();
    ostr.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void SOAPTestAdapter::processOperation(WXNHTTPRequest&, WXNGenericHTTPIStream&,
                                       WXNGenericHTTPOStream&, SecurityToken,
                                       WXNSmrPtr<SOAPMessage>&, IWexaOperationHandlerContext&,
                                       bool&, WXNSmrPtr<qumo::ws::Contexts>&)
{
}
