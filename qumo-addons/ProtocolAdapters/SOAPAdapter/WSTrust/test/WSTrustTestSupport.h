// Shared by the WS-Trust tests: namespaces, request envelopes in the
// shapes WS-Trust clients send, a request body parsed through the WS-Trust
// adapter's parsers, and a handler context that is never used.
#ifndef WSTRUST_TEST_SUPPORT_H
#define WSTRUST_TEST_SUPPORT_H

#include <sstream>
#include <stdexcept>
#include <string>

#include "Contexts.h"
#include "IIndicationManager.h"
#include "IWexaClass.h"
#include "IWexaOperationHandlerContext.h"
#include "SOAPParserChain.h"
#include "SOAPParserMain.h"
#include "WSSecurityContext.h"
#include "WSSecurityParser.h"
#include "WSTrustContext.h"
#include "WSTrustParser.h"

namespace wsttest {

const std::string SOAP12 = "http://www.w3.org/2003/05/soap-envelope";
const std::string WST = "http://docs.oasis-open.org/ws-sx/ws-trust/200512";
const std::string WST14 = "http://docs.oasis-open.org/ws-sx/ws-trust/200802";
const std::string WSA = "http://www.w3.org/2005/08/addressing";
const std::string SAML2 = "http://docs.oasis-open.org/wss/oasis-wss-saml-token-profile-1.1#SAMLV2.0";

class UnusedContext : public IWexaOperationHandlerContext {
public:
    static UnusedContext& instance()
    {
        static UnusedContext context;
        return context;
    }
    State getCurrentState() override { return STARTED; }
    void registerRequest() override {}
    void deRegisterRequest() override {}
    bool logRequest() override { return false; }
    IWexaOperationHandler& getOperationHandler() override { throw std::logic_error("unused"); }
    qumo::IQumoServer& getQumoServer() override { throw std::logic_error("unused"); }
    WXNString getLogDirectory() override { return WXNString(); }
    bool isMatchForInternalOrSystemDigest(const WXNString*, const WXNString&) override { return false; }
    const qumo::PortInfo& getPortInfo() override { throw std::logic_error("unused"); }
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override { return WXNSmrPtr<IWexaClass>(); }
    WXNSmrPtr<IIndicationManager> getIndicationManager() override { return WXNSmrPtr<IIndicationManager>(); }
};

inline std::string envelope(const std::string& body, const std::string& header = "")
{
    return "<s:Envelope xmlns:s=\"" + SOAP12 + "\"><s:Header>" + header + "</s:Header><s:Body>" + body +
           "</s:Body></s:Envelope>";
}

inline std::string rst(const std::string& requestType, const std::string& tokenType = SAML2,
                       const std::string& extra = "", const std::string& prefix = "t", const std::string& ns = WST,
                       const std::string& context = "ctx-1")
{
    std::string s = "<" + prefix + ":RequestSecurityToken xmlns:" + prefix + "=\"" + ns + "\"";
    if (!context.empty())
        s += " Context=\"" + context + "\"";
    s += ">";
    if (!tokenType.empty())
        s += "<" + prefix + ":TokenType>" + tokenType + "</" + prefix + ":TokenType>";
    if (!requestType.empty())
        s += "<" + prefix + ":RequestType>" + WST + requestType + "</" + prefix + ":RequestType>";
    return s + extra + "</" + prefix + ":RequestSecurityToken>";
}

// An RSTR around an InteractiveChallengeResponse quoting the session.
inline std::string answer(const std::string& refId, const std::string& responses,
                          const std::string& context = "ctx-2")
{
    return "<t:RequestSecurityTokenResponse xmlns:t=\"" + WST + "\" xmlns:i=\"" + WST14 + "\" Context=\"" + context +
           "\"><i:InteractiveChallengeResponse>" + responses + "<i:ContextData RefId=\"" + refId +
           "\"/></i:InteractiveChallengeResponse></t:RequestSecurityTokenResponse>";
}

inline std::string textAnswer(const std::string& refId, const std::string& value)
{
    return "<i:TextChallengeResponse RefId=\"" + refId + "\">" + value + "</i:TextChallengeResponse>";
}

inline std::string choiceAnswer(const std::string& refId, const std::string& selected)
{
    return "<i:ChoiceChallengeResponse RefId=\"" + refId + "\"><i:ChoiceSelected RefId=\"" + selected +
           "\"/></i:ChoiceChallengeResponse>";
}

struct Parsed {
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain;
    WXNSmrPtr<qumo::ws::Contexts> contexts;
    WXNSmrPtr<SOAPMessage> message;
    WXNSmrPtr<qumo::ws::trust::WSTrustInfo> info;
};

// Parsed through the WS-Trust and WS-Security parsers, as the adapter adds
// them.
inline Parsed parseTrust(const std::string& body)
{
    SOAPParserMain::initialize();
    Parsed p;
    p.chain = new qumo::ws::SOAPParserChain();
    p.contexts = new qumo::ws::Contexts();
    WXNSmrPtr<qumo::ws::trust::WSTrustContext> context(new qumo::ws::trust::WSTrustContext(""));
    WXNSmrPtr<MessageContextBase> base = makeDynCast<MessageContextBase>(context);
    p.contexts->getContextsMap()["WSTrustCtx"] = base;
    p.chain->addParser(WXNSmrPtr<SOAPParserBase>(new qumo::ws::trust::WSTrustParser()), base, "wstrustparser");
    p.chain->parse(body);
    p.message = p.chain->getSOAPMessage();
    p.info = context->getWSTrustInfo();
    return p;
}

inline std::string print(const WXNSmrPtr<SOAPElement>& element)
{
    std::ostringstream out;
    element->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

}  // namespace wsttest

#endif
