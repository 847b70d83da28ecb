// The WS-Management header parsers added to a parse as the adapter adds
// them, and a test adapter registered with the SOAP adapter registry (the
// embedded endpoint references of reference selectors are parsed through
// it). Shared by the tests and the fuzz target.
#ifndef WSMAN_TEST_ADAPTER_H
#define WSMAN_TEST_ADAPTER_H

#include <stdexcept>

#include "Contexts.h"
#include "IIndicationManager.h"
#include "IWexaClass.h"
#include "IWexaOperationHandlerContext.h"
#include "MessageContext.h"
#include "SOAPAdapterManager.h"
#include "SOAPParserChain.h"
#include "SOAPProtocolAdapter.h"
#include "WSAddressingParser10.h"
#include "WSEnumeration2004Parser.h"
#include "WSManCim10Parser.h"
#include "WSManagementParser10.h"

namespace wsmantest {

// The four header parsers sharing one WS-Management context.
inline WXNSmrPtr<MessageContext> addWSManParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                                                 WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    WXNSmrPtr<MessageContext> context(new MessageContext(""));
    WXNSmrPtr<MessageContextBase> base = makeDynCast<MessageContextBase>(context);
    contexts->getContextsMap()[qumo::ws::Contexts::WSMAN_CONTEXT] = base;
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManagementParser10()), base, WSManagementParser10::PARSER_NAME);
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSAddressingParser10()), base, WSAddressingParser10::PARSER_NAME);
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSEnumeration2004Parser()), base, "");
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManCim10Parser()), base, "");
    return context;
}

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

// Registers itself once per process, as the adapter plug-in would.
class TestAdapter : public SOAPProtocolAdapter {
public:
    static void install()
    {
        static UnusedContext context;
        static TestAdapter adapter(context);
        (void)adapter;
    }

    void processOperation(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&, SecurityToken,
                          WXNSmrPtr<SOAPMessage>&, IWexaOperationHandlerContext&, bool&,
                          WXNSmrPtr<qumo::ws::Contexts>&) override
    {
    }
    void addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain, WXNSmrPtr<qumo::ws::Contexts>& contexts) override
    {
        addWSManParsers(chain, contexts);
    }
    bool canProcess(const WXNHTTPRequest&, const WXNSmrPtr<SOAPMessage>&,
                    const WXNSmrPtr<qumo::ws::Contexts>&) const override
    {
        return true;
    }

private:
    explicit TestAdapter(IWexaOperationHandlerContext& context) : SOAPProtocolAdapter(context)
    {
        qumo::ws::SOAPAdapterManager::getInstance()->addAdapter(this);
    }
};

}  // namespace wsmantest

#endif
