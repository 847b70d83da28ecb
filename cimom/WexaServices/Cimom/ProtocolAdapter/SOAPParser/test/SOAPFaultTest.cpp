// Faults, fault messages, factories and SOAPException, as printed.
#include <gtest/gtest.h>

#include <sstream>

#include "SOAPDefinitions.h"
#include "SOAPException.h"
#include "SOAPFault11.h"
#include "SOAPFault12.h"
#include "SOAPMessageFactory.h"
#include "WexaBaseException.h"

namespace {

const std::string NS12 = "http://www.w3.org/2003/05/soap-envelope";
const std::string NS11 = "http://schemas.xmlsoap.org/soap/envelope/";

std::string print(const WXNSmrPtr<SOAPElement>& e)
{
    std::ostringstream out;
    e->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

std::string print(const WXNSmrPtr<SOAPMessage>& m)
{
    return print(makeDynCast<SOAPElement>(m->getEnvelope()));
}

WXNSmrPtr<SOAPFault> faultOf(const WXNSmrPtr<SOAPMessage>& m)
{
    return m->getEnvelope()->getBody()->getFault();
}

WXNSmrPtr<SOAPQName> qn(const char* local, const char* prefix, const char* uri)
{
    return WXNSmrPtr<SOAPQName>(new SOAPQName(local, prefix, uri));
}

TEST(SOAPMessageFactoryTest, MessagesOfBothVersions)
{
    EXPECT_TRUE(SOAPMessageFactory::newInstance(5).IsNull());
    EXPECT_TRUE(SOAPMessageFactory::newInstance(-1).IsNull());
    WXNSmrPtr<SOAPMessageFactory> plain = SOAPMessageFactory::newInstance(2);
    EXPECT_TRUE(plain->createEmptySOAPMessage(1).IsNull());
    EXPECT_TRUE(plain->createSOAPFaultMessage().IsNull());

    WXNSmrPtr<SOAPMessageFactory> f12 = SOAPMessageFactory::newInstance(1);
    for (int empty : {0, 2}) {
        WXNSmrPtr<SOAPMessage> bare = f12->createEmptySOAPMessage(empty);
        EXPECT_EQ(0u, bare->getEnvelope()->getNumOfChild());
        EXPECT_EQ(0u, bare->getEnvelope()->getTotalNamespaceDeclarations());
        EXPECT_FALSE(bare->getEnvelope()->getHeader().IsNull());
        EXPECT_FALSE(bare->getEnvelope()->getBody().IsNull());
        EXPECT_EQ(1, bare->getMessageVersion());
    }
    EXPECT_EQ("<s:Envelope xmlns:s=\"" + NS12 + "\"><s:Header/><s:Body/></s:Envelope>",
              print(f12->createEmptySOAPMessage(1)));

    WXNSmrPtr<SOAPMessage> fault12 = f12->createSOAPFaultMessage();
    EXPECT_EQ(1, fault12->getMessageVersion());
    EXPECT_EQ("<s:Envelope xmlns:s=\"" + NS12 +
                  "\"><s:Header/><s:Body><s:Fault><s:Code/><s:Reason/></s:Fault></s:Body></s:Envelope>",
              print(fault12));
    WXNSmrPtr<SOAPMessage> fault11 = SOAPMessageFactory::newInstance(0)->createSOAPFaultMessage();
    EXPECT_EQ(0, fault11->getMessageVersion());
    EXPECT_EQ("<s:Envelope xmlns:s=\"" + NS11 + "\"><s:Header/><s:Body><s:Fault/></s:Body></s:Envelope>",
              print(fault11));

    WXNSmrPtr<SOAPFault> env = f12->createSOAPFault(qn("ignored", "env", "urn:other"));
    EXPECT_EQ("<env:Fault><env:Code/><env:Reason/></env:Fault>", print(makeDynCast<SOAPElement>(env)));

    std::stringstream text;
    try {
        f12->createMessage(text);
        ADD_FAILURE() << "createMessage is not supported";
    } catch (const SOAPException& e) {
        EXPECT_STREQ("Invalid SOAP Envelope", e.what());
        EXPECT_EQ(0, e.getCode());
    }
}

TEST(SOAPMessageFactoryTest, MessageEnvelopeAndBody)
{
    SOAPMessage fresh;
    EXPECT_EQ(-1, fresh.getMessageVersion());
    EXPECT_EQ(static_cast<unsigned long>(-1), fresh.getMessageSize());
    EXPECT_TRUE(fresh.getEnvelope().IsNull() && fresh.getSOAPMessageFactory().IsNull() &&
                fresh.getMessageContext().IsNull());
    fresh.setMaxMessageSize(42);
    EXPECT_EQ(42u, fresh.getMessageSize());

    WXNSmrPtr<SOAPMessageFactory> f12 = SOAPMessageFactory::newInstance(1);
    WXNSmrPtr<SOAPMessage> reply = f12->createEmptySOAPMessage(1);
    WXNSmrPtr<SOAPEnvelope> envelope = reply->getEnvelope();
    WXNSmrPtr<SOAPHeader> header(new SOAPHeader(qn("Header", "x", "u")));
    envelope->setHeader(header);
    WXNSmrPtr<SOAPBody> otherBody = f12->makeBody(NS12);
    envelope->setBody(otherBody);
    EXPECT_EQ(otherBody.Get(), envelope->getBody().Get());
    EXPECT_EQ("<s:Envelope xmlns:s=\"" + NS12 + "\"><x:Header/><s:Body/></s:Envelope>", print(reply))
        << "setHeader replaces the printed Header, setBody does not touch the children";

    WXNSmrPtr<SOAPEnvelope> noHeader(new SOAPEnvelope(qn("Envelope", "s", "u")));
    noHeader->setHeader(header);
    EXPECT_EQ(header.Get(), noHeader->getHeader().Get());
    EXPECT_EQ(0u, noHeader->getNumOfChild());

    WXNSmrPtr<SOAPElement> source = SOAPElement::makeElement("E", "p", "u");
    source->setTextValue("t");
    source->addChildElement(SOAPElement::makeElement("c", "", ""));
    SOAPEnvelope copy(source);
    EXPECT_EQ(source->getQname().Get(), copy.getQname().Get());
    EXPECT_EQ(0u, copy.getNumOfChild());
    EXPECT_TRUE(copy.getTextValue().IsNull());

    WXNSmrPtr<SOAPBody> body = reply->getEnvelope()->getBody();
    body->addChildElement(SOAPElement::makeElement("payload", "", ""));
    WXNSmrPtr<SOAPFault> fault = body->addFault();
    EXPECT_TRUE(body->hasFault());
    EXPECT_EQ(fault.Get(), body->addFault().Get());
    EXPECT_EQ(2u, body->getNumOfChild()) << "payload stays, a second addFault appends nothing";
}

TEST(SOAPFaultTest, Soap12FaultStructure)
{
    WXNSmrPtr<SOAPMessage> m = SOAPMessageFactory::newInstance(1)->createSOAPFaultMessage();
    WXNSmrPtr<SOAPFault> fault = faultOf(m);
    EXPECT_TRUE(fault->getFaultCodeAsQName().IsNull());
    fault->addSenderFault();
    fault->appendFaultReasonText("x", "en-US");
    fault->appendFaultSubcode(qn("Y", "wsa", "urn:wsa"));
    fault->appendDetailElement(SOAPElement::makeElement("D", "", ""));
    EXPECT_EQ("<s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value>wsa:Y</s:Value></s:Subcode>"
              "</s:Code><s:Reason><s:Text xml:lang=\"en-US\">x</s:Text></s:Reason><s:Detail><D/></s:Detail>"
              "</s:Fault>",
              print(makeDynCast<SOAPElement>(fault)));
    WXNSmrPtr<SOAPQName> code = fault->getFaultCodeAsQName();
    EXPECT_EQ("s:Sender", *code->getLocalName());
    EXPECT_EQ("s", *code->getPrefix());

    fault->addReceiverFault();
    EXPECT_EQ("s:Sender", *fault->getFaultCodeAsQName()->getLocalName()) << "the first code answers";
    try {
        fault->appendFaultSubcode(WXNSmrPtr<SOAPQName>());
        ADD_FAILURE();
    } catch (const SOAPException& e) {
        EXPECT_EQ("'subcode' can't be NULL", e.getMsg());
        EXPECT_EQ(6, e.getCode());
    }

    fault->setDetailEntryText("first");
    fault->setDetailEntryText("second");
    WXNSmrPtr<SOAPElement> entry = fault->appendDetailEntry(qn("E", "p", "urn:p"));
    fault->setFaultNode("n");
    fault->setFaultRole("r");
    EXPECT_EQ("n", fault->getFaultNode());
    EXPECT_EQ("r", fault->getFaultRole());
    const std::string text = print(makeDynCast<SOAPElement>(fault));
    EXPECT_NE(std::string::npos,
              text.find("<s:Detail>second<D/><p:E xmlns:p=\"urn:p\"/></s:Detail><s:Node>n</s:Node><s:Role>r</s:Role>"))
        << text;

    SOAPFault12 bare;
    bare.setQname(qn("Fault", "s", "u"));
    EXPECT_THROW(bare.addSenderFault(), WexaBaseException) << "no Code without the factory";
}

TEST(SOAPFaultTest, Soap11FaultTakesOnlyFault11)
{
    WXNSmrPtr<SOAPMessage> m = SOAPMessageFactory::newInstance(0)->createSOAPFaultMessage();
    WXNSmrPtr<SOAPFault> fault = faultOf(m);
    fault->addSenderFault();
    fault->appendFaultReasonText("x", "en-US");
    fault->appendFaultSubcode(qn("Y", "wsa", "urn:wsa"));
    EXPECT_TRUE(fault->appendDetailElement(SOAPElement::makeElement("D", "", "")).IsNull());
    EXPECT_TRUE(fault->getFaultCodeAsQName().IsNull());
    EXPECT_EQ("<s:Fault/>", print(makeDynCast<SOAPElement>(fault)));
    fault->setFault11("a", "b<");
    EXPECT_EQ("<s:Fault><faultcode>a</faultcode><faultstring>b&lt;</faultstring></s:Fault>",
              print(makeDynCast<SOAPElement>(fault)));
}

TEST(SOAPExceptionTest, FaultMessagesByFactory)
{
    struct Case {
        const char* name;
        SOAPException exception;
        int version;  // -2: no fault message
    } cases[] = {
        {"protocol 1", SOAPException("t", 1, 1), 1},
        {"protocol 0", SOAPException("t", 1, 0), 0},
        {"protocol -1", SOAPException("t", 1, -1), 0},
        {"request factory", SOAPException("t", makeDynCast<SOAPMessageFactoryBase>(SOAPMessageFactory::newInstance(1))), 1},
        {"null base factory", SOAPException("t", WXNSmrPtr<SOAPMessageFactoryBase>()), -2},
        {"concrete factory", SOAPException("t", 3, SOAPMessageFactory::newInstance(0)), 0},
    };
    for (Case& c : cases) {
        EXPECT_TRUE(c.exception.getFaultMessage().IsNull()) << c.name;
        WXNSmrPtr<SOAPMessage> first = c.exception.createFaultMessage();
        if (c.version == -2) {
            EXPECT_TRUE(first.IsNull()) << c.name;
            continue;
        }
        EXPECT_EQ(c.version, first->getMessageVersion()) << c.name;
        WXNSmrPtr<SOAPMessage> second = c.exception.createFaultMessage();
        EXPECT_NE(first.Get(), second.Get()) << c.name;
        EXPECT_EQ(second.Get(), c.exception.getFaultMessage().Get()) << c.name;
    }

    SOAPException onlyFactory(makeDynCast<SOAPMessageFactoryBase>(SOAPMessageFactory::newInstance(1)));
    EXPECT_STREQ("", onlyFactory.what());
    EXPECT_EQ(-1, onlyFactory.getCode());

    SOAPException filled("t", 1, 1);
    faultOf(filled.createFaultMessage())->addSenderFault();
    SOAPException copy(filled);
    EXPECT_EQ(filled.getFaultMessage().Get(), copy.getFaultMessage().Get());
}

TEST(SOAPExceptionTest, OutlivesTheRequestFactory)
{
    SOAPException* exception;
    {
        WXNSmrPtr<SOAPMessage> request = SOAPMessageFactory::newInstance(1)->createEmptySOAPMessage(0);
        request->setSOAPMessageFactory(makeDynCast<SOAPMessageFactoryBase>(SOAPMessageFactory::newInstance(1)));
        exception = new SOAPException("t", 1, request->getSOAPMessageFactory());
    }
    WXNSmrPtr<SOAPMessage> fault = exception->createFaultMessage();
    delete exception;
    WXNSmrPtr<SOAPFault> f = faultOf(fault);
    f->addSenderFault();
    EXPECT_EQ(1, fault->getMessageVersion());
    // The body's own factory outlives the exception's.
    WXNSmrPtr<SOAPBody> body = SOAPMessageFactory::newInstance(1)->createEmptySOAPMessage(1)->getEnvelope()->getBody();
    EXPECT_FALSE(body->addFault().IsNull());
}

}  // namespace
