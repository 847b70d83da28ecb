// The registry of SOAP adapters: empty, then registration order decides.
#include <gtest/gtest.h>

#include "OperationTestSupport.h"
#include "SOAPDefinitions.h"
#include "SOAPMessageFactory.h"
#include "SOAPParserMain.h"
#include "SOAPTestAdapter.h"
#include "WXNHTTPRequest.h"

namespace {

WXNSmrPtr<SOAPMessage> messageWith(const char* bodyChild)
{
    WXNSmrPtr<SOAPMessage> message =
        SOAPMessageFactory::newInstance(SOAPDefinitions::SOAP_1_2_PROTOCOL)
            ->createEmptySOAPMessage(1);
    message->getEnvelope()->getBody()->addChildElement(
        SOAPElement::makeElement(bodyChild, "p", "urn:p"));
    return message;
}

}  // namespace

TEST(SOAPAdapterManager, RegistrationOrderDecides)
{
    // An adapter's construction sets the parser library up; none exists yet.
    SOAPParserMain::initialize();
    qumo::ws::SOAPAdapterManager* registry = qumo::ws::SOAPAdapterManager::getInstance();
    EXPECT_EQ(registry, qumo::ws::SOAPAdapterManager::getInstance());
    WXNHTTPRequest request;
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    registry->addParsers(chain, contexts);
    EXPECT_TRUE(soaptest::parserCalls().empty());
    EXPECT_EQ(nullptr, registry->getSOAPProtocolAdapter(request, messageWith("Echo"), contexts));

    // Adapters live as long as the process, as plug-ins do.
    static optest::FakeContext context;
    static soaptest::TestAdapter first(context, "first", {"Echo"});
    static soaptest::TestAdapter second(context, "second", {"Echo", "Other"});
    registry->addParsers(chain, contexts);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), soaptest::parserCalls());
    EXPECT_EQ(2u, contexts->getContextsMap().size());
    EXPECT_EQ(&first, registry->getSOAPProtocolAdapter(request, messageWith("Echo"), contexts));
    EXPECT_EQ(&second, registry->getSOAPProtocolAdapter(request, messageWith("Other"), contexts));
    EXPECT_EQ(nullptr, registry->getSOAPProtocolAdapter(request, messageWith("None"), contexts));
    EXPECT_STREQ("WSManCtx", qumo::ws::Contexts::WSMAN_CONTEXT);
    EXPECT_STREQ("WSTrustCtx", qumo::ws::Contexts::WSTRUST_CONTEXT);
    EXPECT_STREQ("WSSecCtx", qumo::ws::Contexts::WSSECURITY_CONTEXT);
    EXPECT_STREQ("WSAddrCtx", qumo::ws::Contexts::WSADDRESSING_CONTEXT);
}
