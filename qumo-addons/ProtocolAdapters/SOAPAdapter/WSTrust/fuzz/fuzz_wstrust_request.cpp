// libFuzzer entry for the WS-Trust request path: any bytes as a request
// body through the SAX driver, the SOAP 1.2 grammar and the WS-Trust and
// WS-Security parsers the adapter adds; then what the adapter reads of an
// accepted request: its acceptance, the RequestSecurityToken tests, the
// timestamp check, the choice selections against an offered choice, the
// ValidateTarget text, and a challenge reply and a fault built for it.
// Every reply and fault printed must parse again without an XML error.
// Refusals are answers; a crash, a leak or an unexpected exception is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "QumoChoiceCredential.h"
#include "QumoStringCredential.h"
#include "SOAPException.h"
#include "SOAPParserMain.h"
#include "WSFaultSupport.h"
#include "WSSecurity.h"
#include "WSSecurityHelper.h"
#include "WSTrustAdapter.h"
#include "WSTrustConstants.h"
#include "WSTrustTestSupport.h"
#include "WXNHTTPRequest.h"

namespace {

std::string print(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    makeDynCast<SOAPElement>(message->getEnvelope())->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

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

qumo::ws::trust::WSTrustAdapter* g_adapter = nullptr;

void readRequest(const WXNSmrPtr<SOAPMessage>& message, WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    using namespace qumo::ws::trust;
    WXNHTTPRequest request;
    if (!g_adapter->canProcess(request, message, contexts))
        return;
    try {
        qumo::ws::security::WSSecurity security(wsttest::UnusedContext::instance(), contexts);
        security.validateWSSecurityRequest(message,
                                           qumo::ws::security::WSSecurityHelper(contexts).getWSSecurityInfo());
    } catch (const SOAPException& e) {
        if (!e.getFaultMessage().IsNull())
            checkIsXml(print(e.getFaultMessage()));
    }
    WXNSmrPtr<MessageContextBase> base = contexts->getContextsMap()["WSTrustCtx"];
    WXNSmrPtr<WSTrustInfo> info = qumo::ws::convertContext<WSTrustContext>(base)->getWSTrustInfo();
    WSTrustAdapter::RequestContextInfoType requestInfo;
    qumo::security::CredentialsVector credentials;
    WXNSmrPtr<RequestSecurityToken> rst = info->getRequestSecurityToken();
    if (!rst.IsNull()) {
        SOAPString error;
        (void)rst->isTokenTypeValid(error);
        (void)rst->isRequestTypeValid(error);
        (void)rst->isRequestTypeIssue();
        (void)rst->isRequestTypeValidate();
        (void)WSTrustAdapter::extractTokenString(rst->getValidateTarget());
        requestInfo.m_context = rst->getContext();
    }
    WXNSmrPtr<InteractiveChallengeResponse> icr = info->getInteractiveChallengeResponse();
    if (!icr.IsNull()) {
        requestInfo.m_context = icr->getContext();
        requestInfo.m_contextDataRefId = icr->getContextDataRefId();
        qumo::security::CredentialsVector offered;
        for (const auto& response : icr->getChallengeResponseVector()) {
            const SOAPStringPtr refId = response->getRefId();
            const SOAPString name = refId.IsNull() ? SOAPString() : *refId;
            offered[name] = new QumoChoiceCredential(WXNString(name.c_str(), name.size()), "Pick", {"a", "b", "c"});
            credentials[name + "t"] = new QumoStringCredential(WXNString(name.c_str(), name.size()), "Prompt");
            if (response->getType() == InteractiveChallengeResponse::ChallengeResponse::CHOICE_CHALLENGE) {
                const SOAPStringPtr selected =
                    makeDynCast<InteractiveChallengeResponse::ChoiceChallengeResponse>(response)->getSelectedChoice();
                const long index = WSTrustAdapter::parseSelectedChoice(selected.IsNull() ? SOAPString() : *selected,
                                                                       name, offered);
                if (index < -1 || index > 2)
                    abort();
            }
        }
        for (const auto& entry : offered)
            credentials.insert(entry);
    }
    WXNSmrPtr<SOAPMessage> reply =
        g_adapter->makeResponseFromRequest(message, WSTrustConstants::ACTION_RSTR_ISSUE, contexts);
    g_adapter->makeRequestSecurityResponseElement(credentials, reply, requestInfo);
    checkIsXml(print(reply));
    try {
        qumo::ws::sendSoapFault(message, info, "reason <&>", "InvalidRequest", "wst", WSTrustConstants::getDefaultUri(),
                                makeNEW<SOAPString>("detail <&>"));
    } catch (const SOAPException& e) {
        checkIsXml(print(e.getFaultMessage()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SOAPParserMain::initialize();
    static qumo::ws::trust::WSTrustAdapter adapter(wsttest::UnusedContext::instance());
    g_adapter = &adapter;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    g_adapter->addParsers(chain, contexts);
    try {
        chain->parse(body);
    } catch (const SOAPException& e) {
        if (!e.getFaultMessage().IsNull())
            checkIsXml(print(e.getFaultMessage()));
        return 0;
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (chain->getErrorCount() > 0)
        return 0;
    WXNSmrPtr<SOAPMessage> message = chain->getSOAPMessage();
    if (message.IsNull())
        return 0;
    readRequest(message, contexts);
    return 0;
}
