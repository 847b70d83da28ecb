// The table-driven engine, its handlers and the message context.
#include <gtest/gtest.h>

#include "MessageContextBase.h"
#include "SOAPDefinitions.h"
#include "SOAPException.h"
#include "SOAPParser.h"
#include "SOAPParser12.h"
#include "SOAPStateHandlingEnvelope12.h"
#include "SOAPStateHandlingFail.h"

namespace {

class CountingHandler : public SOAPStateHandlingBase {
public:
    explicit CountingHandler(int* calls, bool fail = false) : _calls(calls), _fail(fail) {}
    unsigned handleState(unsigned, WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>& message) override
    {
        ++*_calls;
        if (_fail)
            throw SOAPException("handler", 1, message->getSOAPMessageFactory());
        return 0;
    }

private:
    int* _calls;
    bool _fail;
};

// States 24.., events 30..; the rows are the test's.
class TableParser : public SOAPParser {
public:
    TableParser() { setCurrentState(24); }
    void parseElement(WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>&) override {}
    void parseEndElement(WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>&) override {}
    void row(int state, int event, int target, SOAPStateHandlingBase* handler)
    {
        insertTransitionTableEntry(state, event, target, WXNSmrPtr<SOAPStateHandlingBase>(handler), m_stateTable);
    }
};

WXNSmrPtr<SOAPMessage> request()
{
    WXNSmrPtr<SOAPMessageFactory> factory = SOAPMessageFactory::newInstance(1);
    WXNSmrPtr<SOAPMessage> m = factory->createEmptySOAPMessage(0);
    m->setSOAPMessageFactory(makeDynCast<SOAPMessageFactoryBase>(factory));
    return m;
}

std::string reasonOf(const SOAPException& e)
{
    WXNSmrPtr<SOAPFault> fault = e.getFaultMessage()->getEnvelope()->getBody()->getFault();
    WXNSmrPtr<SOAPElement> reason = fault->findChildByLocalName("Reason");
    return *reason->getChildElementVectorReference()[0]->getTextValue();
}

TEST(SOAPParserEngineTest, DispatchRules)
{
    int first = 0, second = 0, failing = 0;
    TableParser parser;
    parser.row(24, 30, 25, new CountingHandler(&first));
    parser.row(24, 30, 26, new CountingHandler(&second));
    parser.row(25, 31, 24, nullptr);
    parser.row(25, 32, 27, new CountingHandler(&failing, true));
    WXNSmrPtr<SOAPElement> element = SOAPElement::makeElement("Foo", "wsa", "urn:wsa");
    WXNSmrPtr<SOAPMessage> message = request();

    parser.dispatch(30, element, message);
    EXPECT_EQ(25u, parser.getCurrentState()) << "the row inserted first wins";
    EXPECT_EQ(1, first);
    EXPECT_EQ(0, second);
    parser.dispatch(SOAPParser::NO_EVENT, element, message);
    EXPECT_EQ(25u, parser.getCurrentState());
    parser.dispatch(31, element, message);
    EXPECT_EQ(24u, parser.getCurrentState()) << "a null handler only moves";

    try {
        parser.dispatch(33, element, message);
        ADD_FAILURE() << "no row for the event";
    } catch (const SOAPException& e) {
        const std::string text =
            "Could not recognize it as a valid request. Verify if you have missing mandatory elements, incorrect "
            "order or misplaced elements. QName=wsa:Foo, wsa=urn:wsa";
        EXPECT_EQ(text, e.getMsg());
        EXPECT_EQ(1, e.getCode());
        EXPECT_EQ(text, reasonOf(e));
        EXPECT_EQ("s:Sender", *e.getFaultMessage()->getEnvelope()->getBody()->getFault()->getFaultCodeAsQName()->getLocalName());
    }
    EXPECT_EQ(SOAPParser::ERROR_STATE, parser.getCurrentState());
    EXPECT_THROW(parser.dispatch(SOAPParser::NO_EVENT, element, message), SOAPException) << "12 stays an error";

    parser.setCurrentState(25);
    EXPECT_THROW(parser.dispatch(32, element, message), SOAPException);
    EXPECT_EQ(1, failing);
    EXPECT_EQ(SOAPParser::ERROR_STATE, parser.getCurrentState()) << "a failing handler leaves state 12";
}

TEST(SOAPParserEngineTest, GrammarsAndHandlers)
{
    EXPECT_TRUE(SOAPParser::newInstance(2).IsNull());
    EXPECT_TRUE(SOAPParser::newInstance(-1).IsNull());
    WXNSmrPtr<SOAPParser> grammar = SOAPParser::newInstance(1);
    EXPECT_EQ(2u, grammar->getCurrentState());
    EXPECT_EQ(1, grammar->getSOAPMessage()->getMessageVersion());
    EXPECT_THROW(SOAPParser::newInstance(0), SOAPException);

    WXNSmrPtr<SOAPElement> element = SOAPElement::makeElement("envelope", "", "");
    WXNSmrPtr<SOAPMessage> message = request();
    SOAPStateHandlingEnvelope12 envelope;
    envelope.handleState(15, element, message);
    try {
        envelope.handleState(15, element, message);
        ADD_FAILURE();
    } catch (const SOAPException& e) {
        EXPECT_EQ("Only one 'Envelope' element is allowed.", e.getMsg());
    }
    SOAPStateHandlingFail fail;
    try {
        fail.handleState(21, element, message);
        ADD_FAILURE();
    } catch (const SOAPException& e) {
        EXPECT_EQ("Could not recognize it as a valid SOAP Envelope. LocalName=envelope", e.getMsg());
    }
}

TEST(SOAPParserEngineTest, MessageContextRegistry)
{
    MessageContextBase context("ctx");
    EXPECT_EQ("ctx", context.getContextId());
    EXPECT_EQ("", MessageContextBase().getContextId());
    EXPECT_EQ(nullptr, context.getParser("wsmanparser"));
    TableParser a, b;
    context.addParser("wsmanparser", &a);
    context.addParser("wsmanparser", &b);
    EXPECT_EQ(&b, context.getParser("wsmanparser"));
    EXPECT_THROW(context.getSOAPMessage(), WexaBaseException);
}

TEST(SOAPParserEngineTest, DefinitionsCompareExactly)
{
    EXPECT_TRUE(SOAPDefinitions::equals("Body", SOAPString("Body")));
    EXPECT_FALSE(SOAPDefinitions::equals("Body", SOAPString("body")));
    EXPECT_FALSE(SOAPDefinitions::equals(static_cast<const char*>(nullptr), SOAPString("")));
    EXPECT_FALSE(SOAPDefinitions::equals("", SOAPStringPtr()));
    EXPECT_FALSE(SOAPDefinitions::equals(SOAPString(""), SOAPStringPtr()));
    EXPECT_TRUE(SOAPDefinitions::equals(SOAPString("a"), SOAPStringPtr(new SOAPString("a"))));
}

}  // namespace
