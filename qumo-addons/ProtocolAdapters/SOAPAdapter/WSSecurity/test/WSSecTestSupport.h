// Shared by the WS-Security tests: a handler context that is never used,
// and a request body parsed through the SOAP grammar and the WS-Security
// header parser, as the SOAP adapter base parses it.
#ifndef WSSEC_TEST_SUPPORT_H
#define WSSEC_TEST_SUPPORT_H

#include <sstream>
#include <stdexcept>
#include <string>

#include "Contexts.h"
#include "IIndicationManager.h"
#include "IWexaClass.h"
#include "IWexaOperationHandlerContext.h"
#include "SOAPParserChain.h"
#include "SOAPParserMain.h"
#include "WSSecurity.h"

namespace wssectest {

class UnusedContext : public IWexaOperationHandlerContext {
public:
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

inline UnusedContext& unusedContext()
{
    static UnusedContext context;
    return context;
}

struct Parsed {
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain;
    WXNSmrPtr<qumo::ws::Contexts> contexts;
    WXNSmrPtr<SOAPMessage> message;
};

inline Parsed parseWithSecurity(const std::string& body)
{
    SOAPParserMain::initialize();
    Parsed p;
    p.chain = new qumo::ws::SOAPParserChain();
    p.contexts = new qumo::ws::Contexts();
    qumo::ws::security::WSSecurity plugin(unusedContext());
    plugin.addParsers(p.chain, p.contexts);
    p.chain->parse(body);
    p.message = p.chain->getSOAPMessage();
    return p;
}

inline std::string print(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    makeDynCast<SOAPElement>(message->getEnvelope())->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

const char* const SOAP12 = "http://www.w3.org/2003/05/soap-envelope";
const char* const WSSE10 = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char* const WSSE11 = "http://docs.oasis-open.org/wss/oasis-wss-wssecurity-secext-1.1.xsd";
const char* const WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";

}  // namespace wssectest

#endif
