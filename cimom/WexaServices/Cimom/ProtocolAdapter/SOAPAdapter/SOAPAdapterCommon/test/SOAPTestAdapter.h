// A SOAP adapter for the tests of the base: it accepts a message whose Body's
// first element has one of its local names and answers "handled:<name>".
// addParsers records the order in which the registry called the adapters.
#ifndef SOAP_TEST_ADAPTER_H
#define SOAP_TEST_ADAPTER_H

#include <set>
#include <string>
#include <vector>

#include "SOAPAdapterManager.h"
#include "SOAPProtocolAdapter.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPResponse.h"

namespace soaptest {

inline std::vector<std::string>& parserCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

class TestAdapter : public SOAPProtocolAdapter {
public:
    TestAdapter(IWexaOperationHandlerContext& context, const std::string& name,
                std::set<std::string> accepted)
        : SOAPProtocolAdapter(context), _name(name), _accepted(accepted)
    {
        qumo::ws::SOAPAdapterManager::getInstance()->addAdapter(this);
    }

    using SOAPProtocolAdapter::canProcess;
    using SOAPProtocolAdapter::processOperation;

    void addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>&,
                    WXNSmrPtr<qumo::ws::Contexts>& contexts) override
    {
        parserCalls().push_back(_name);
        contexts->getContextsMap()[_name] =
            WXNSmrPtr<MessageContextBase>(new MessageContextBase(_name.c_str()));
    }

    bool canProcess(const WXNHTTPRequest&, const WXNSmrPtr<SOAPMessage>& message,
                    const WXNSmrPtr<qumo::ws::Contexts>& contexts) const override
    {
        if (message.IsNull() || contexts->getContextsMap().count(_name) == 0)
            return false;
        WXNSmrPtr<SOAPBody> body = message->getEnvelope()->getBody();
        if (body.IsNull() || body->getNumOfChild() == 0)
            return false;
        WXNSmrPtr<SOAPElement> first = body->getChildElementVectorReference().front();
        return _accepted.count(*first->getQname()->getLocalName()) > 0;
    }

    void processOperation(WXNHTTPRequest&, WXNHTTPResponse& response, WXNGenericHTTPIStream&,
                          WXNGenericHTTPOStream& ostr, SecurityToken, WXNSmrPtr<SOAPMessage>&,
                          IWexaOperationHandlerContext&, bool&,
                          WXNSmrPtr<qumo::ws::Contexts>&) override
    {
        response.writeResponseTo(ostr);
        ostr.markStartOfContent();
        const std::string text = "handled:" + _name;
        ostr.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    void processOperation(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                          SecurityToken, WXNSmrPtr<SOAPMessage>&, IWexaOperationHandlerContext&,
                          bool&, WXNSmrPtr<qumo::ws::Contexts>&) override
    {
    }

private:
    std::string _name;
    std::set<std::string> _accepted;
};

}  // namespace soaptest

#endif
