// libFuzzer entry for the WS-Management parse path: any bytes as a request
// body through the SAX driver, the SOAP 1.2 grammar and the four header
// parsers (WS-Management, WS-Addressing, WS-Enumeration, CIM binding), with
// an in-memory class repository for the CIM-binding lookups and the
// registered test adapter for embedded endpoint references. An accepted
// request is answered with its reply envelope; every fault and every reply
// printed must parse again without an XML error. Refusals are answers; a
// crash, a leak or an unexpected exception is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "SOAPException.h"
#include "SOAPParserMain.h"
#include "WSManTestAdapter.h"
#include "WSManTestRepository.h"
#include "WSManUtil.h"

namespace {

std::string print(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    makeDynCast<SOAPElement>(message->getEnvelope())->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

// A text the library printed must be XML again.
void checkIsXml(const std::string& printed)
{
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    try {
        chain->parse(printed);
    } catch (const SOAPException& e) {
        const std::string reason = e.getMsg();
        if (reason.rfind("Fatal at input XML", 0) == 0 || reason.rfind("Error at input XML", 0) == 0)
            abort();
        return;
    }
    if (chain->getErrorCount() != 0)
        abort();
}

// Reads what the parsers recorded, as the adapter and the operations do.
void readInfos(const WXNSmrPtr<MessageContext>& context)
{
    if (!context->getWsManInfo().IsNull()) {
        WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
        (void)info->getTargetCIMClass();
        (void)info->getSelectors().size();
        (void)info->getFilterSelectors().size();
        (void)context->getCimNameSpace();
    }
    if (!context->getWsEnumerationInfo().IsNull()) {
        uint32_t seconds = 0;
        try {
            (void)context->getWsEnumerationInfo()->getExpiresInSeconds(seconds);
        } catch (const std::invalid_argument&) {
        } catch (const std::length_error&) {
        }
    }
    if (!context->getLookupFault().IsNull())
        checkIsXml(print(context->getLookupFault()->getFaultMessage()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SOAPParserMain::initialize();
    wsmantest::TestAdapter::install();
    static wsmantest::RepositoryScope repository;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    WXNSmrPtr<MessageContext> context = wsmantest::addWSManParsers(chain, contexts);
    try {
        chain->parse(body);
    } catch (const SOAPException& e) {
        if (!e.getFaultMessage().IsNull())
            checkIsXml(print(e.getFaultMessage()));
        return 0;
    } catch (const std::runtime_error&) {
        return 0;
    }
    WXNSmrPtr<SOAPMessage> request = chain->getSOAPMessage();
    if (request.IsNull() || chain->getErrorCount() != 0)
        return 0;
    readInfos(context);
    try {
        WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(request);
        std::ostringstream out;
        WSManUtil::streamXml(reply, out);
        checkIsXml(out.str());
    } catch (const SOAPException& e) {
        if (!e.getFaultMessage().IsNull())
            checkIsXml(print(e.getFaultMessage()));
    }
    return 0;
}
