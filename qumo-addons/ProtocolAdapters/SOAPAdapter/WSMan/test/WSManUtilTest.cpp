#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "CWSManFaultCode.h"
#include "SOAPMessageFactory.h"
#include "WSManTestSupport.h"

using namespace wsmantest;

namespace {

const char* const WSMAN_NS = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd";

WXNSmrPtr<SOAPMessage> request()
{
    return parse(envelope("<wsa:Action>urn:act</wsa:Action><wsa:MessageID>uuid:req</wsa:MessageID>"
                          "<wsa:ReplyTo><wsa:Address>http://back</wsa:Address></wsa:ReplyTo>"
                          "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI>",
                          ""))
        .message;
}

SOAPException thrown(void (*raise)())
{
    try {
        raise();
    } catch (const SOAPException& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    return SOAPException("", 1, 1);
}

}  // namespace

TEST(WSManUtilFaults, CreateException)
{
    WXNSmrPtr<SOAPMessage> message = request();
    struct Case {
        int sender;
        const char* subcode;
        const char* code;
        const char* shownSubcode;
        const char* detail;
    } cases[] = {
        {3, "InvalidOptions", "s:Sender", "wsman:InvalidOptions", "urn:detail"},
        {4, "InvalidOptions", "s:Receiver", "wsman:InvalidOptions", "urn:detail"},
        {0, "", "s:Receiver", "<none>", "urn:d"},
        // The server's own failure, whatever the caller asks for.
        {3, "InternalError", "s:Receiver", "wsman:InternalError", "urn:detail"},
    };
    for (const Case& c : cases) {
        FaultView f = view(WSManUtil::createException(message, c.subcode, c.sender, "why & <not>", "en-US", c.detail,
                                                      "wsman", WSMAN_NS));
        EXPECT_EQ(c.code, f.code) << c.sender;
        EXPECT_EQ(c.shownSubcode, f.subcode) << c.sender;
        EXPECT_EQ("why & <not>", f.reason);
        EXPECT_EQ(c.detail, f.detail);
        // One declaration of wsman serves the subcode and the detail.
        const std::string declaration = std::string("xmlns:wsman=\"") + WSMAN_NS + "\"";
        const size_t first = f.printed.find(declaration);
        EXPECT_NE(std::string::npos, first) << f.printed;
        EXPECT_EQ(std::string::npos, f.printed.find(declaration, first + 1)) << f.printed;
        EXPECT_NE(std::string::npos, f.printed.find("why &amp; &lt;not&gt;")) << f.printed;
    }
    // Without a detail URI there is no FaultDetail, not an empty one.
    FaultView bare = view(WSManUtil::createException(message, "InvalidOptions", 3, "r", "en-US", "", "wsman", WSMAN_NS));
    EXPECT_EQ("<none>", bare.detail) << bare.printed;
    EXPECT_EQ(std::string::npos, bare.printed.find("FaultDetail")) << bare.printed;

    // A SOAP 1.1 message gets a SOAP 1.1 fault message.
    WXNSmrPtr<SOAPMessage> old = SOAPMessageFactory::newInstance(0)->createEmptySOAPMessage(1);
    old->setSOAPMessageFactory(makeDynCast<SOAPMessageFactoryBase>(SOAPMessageFactory::newInstance(0)));
    SOAPException e = WSManUtil::createException(old, "X", 3, "r", "en-US", "d", "wsman", WSMAN_NS);
    EXPECT_EQ(0, e.getFaultMessage()->getMessageVersion());
    EXPECT_EQ(0u, e.getFaultMessage()->getEnvelope()->getBody()->getFault()->getNumOfChild());
}

TEST(WSManUtilFaults, CimStatusMapping)
{
    WXNSmrPtr<SOAPMessage> message = request();
    struct Case {
        int status;
        const char* subcode;
    } cases[] = {
        {2, "wsman:AccessDenied"},        {3, "wsa:DestinationUnreachable"},   {4, "wsman:InvalidParameter"},
        {5, "wsa:DestinationUnreachable"}, {6, "wsa:DestinationUnreachable"},  {7, "wsa:ActionNotSupported"},
        {11, "wsman:AlreadyExists"},       {14, "wsen:FilteringNotSupported"}, {16, "wsen:CannotProcessFilter"},
        {21, "wsen:InvalidEnumerationContext"}, {22, "wsen:InvalidExpirationTime"},
        {25, "wsen:FilteringNotSupported"}, {1, "wsman:InternalError"},        {8, "wsman:InternalError"},
        {26, "wsman:InternalError"},       {1000, "wsman:InternalError"},      {-4, "wsman:InternalError"},
    };
    for (const Case& c : cases) {
        try {
            WSManUtil::streamFault(message, c.status, "stored text", 3);
            ADD_FAILURE() << "nothing thrown for " << c.status;
        } catch (const SOAPException& e) {
            FaultView f = view(e);
            EXPECT_EQ(c.subcode, f.subcode) << c.status;
            // An unknown enumeration context is the receiver's fault, whoever
            // asks with it.
            EXPECT_EQ(c.status == 21 || c.subcode == std::string("wsman:InternalError") ? "s:Receiver" : "s:Sender",
                      f.code)
                << c.status;
            EXPECT_EQ("stored text", f.reason) << c.status;
            // A class that does not exist names the resource URI as at fault.
            EXPECT_EQ(c.status == 5 ? "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidResourceURI"
                                    : "<none>",
                      f.detail)
                << c.status;
        }
    }
}

// The reason a client reads says what was wrong in words: the object
// layer's error heading (class, family, reason, flags, location) is left
// out, its family told in words, wherever the heading stands.
TEST(WSManUtilFaults, ReasonsCarryNoErrorHeading)
{
    WXNSmrPtr<SOAPMessage> message = request();
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND root/x:A%Id=1", "Not found: root/x:A%Id=1"},
        {"The requested operation is not supported. (C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_SUPPORTED Property "
         "BlockSize is immutable and cannot be changed.)",
         "The requested operation is not supported. (Not supported: Property BlockSize is immutable and cannot be "
         "changed.)"},
        {"C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER R:12 X:RETRYABLE,TRANSIENT L:7 Bad size",
         "Invalid parameter: Bad size"},
        {"C:ERROR_CLASS_HARDWARE L:3 Disk gone", "Disk gone"},
        {"(C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND)", "(Not found)"},
        // Text that only looks like a heading stays.
        {"Context Not Found : O_x_None_", "Context Not Found : O_x_None_"},
        {"PATHC:ERROR_CLASS_SOFTWARE stays", "PATHC:ERROR_CLASS_SOFTWARE stays"},
        {"R:12 alone", "R:12 alone"},
    };
    for (const auto& c : cases) {
        FaultView f = view(WSManUtil::createException(message, "InvalidOptions", 3, c.given, "en-US", "", "wsman",
                                                      WSMAN_NS));
        EXPECT_EQ(c.shown, f.reason) << c.given;
    }
}

TEST(WSManUtilFaults, InternalServerErrorTakesTheRequestsVersion)
{
    static WXNSmrPtr<SOAPMessage> reply;
    reply = WSManUtil::makeResponseFromRequest(request());
    FaultView f = view(thrown([] { WSManUtil::generateInternalServerError(WSManUtil::getMessageContext(reply)); }));
    EXPECT_EQ("s:Receiver", f.code);
    EXPECT_EQ("Internal Server Error while forming EndpointReference", f.reason);
    EXPECT_EQ("<none>", f.subcode);
    EXPECT_EQ("<none>", f.detail);

    // A reply of a request without WS-Management headers names no
    // WS-Management namespace.
    reply = WSManUtil::makeResponseFromRequest(parse(envelope("<wsa:Action>a</wsa:Action>", "")).message);
    f = view(thrown([] { WSManUtil::getWSManPrefixUri(WSManUtil::getMessageContext(reply)); }));
    EXPECT_EQ("Internal Server Error while forming EndpointReference", f.reason);

    reply = WSManUtil::makeResponseFromRequest(request());
    std::pair<SOAPStringPtr, SOAPStringPtr> names = WSManUtil::getWSManPrefixUri(WSManUtil::getMessageContext(reply));
    EXPECT_EQ("wsman", text(names.first));
    EXPECT_EQ(WSMAN_NS, text(names.second));
    reply = WXNSmrPtr<SOAPMessage>();
}

TEST(WSManUtilFaults, HeadersOfAFault)
{
    WXNSmrPtr<SOAPMessage> message = request();
    SOAPException e = WSManUtil::createException(message, "", 3, "r", "en-US", "", "", "");
    WSManUtil::addWSManHeadersToSoapFault(
        message, e.getFaultMessage(), "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault",
        WXNSmrPtr<SOAPQName>(
            new SOAPQName("InvalidMessageInformationHeader", "wsa", "http://www.w3.org/2005/08/addressing")),
        WXNSmrPtr<SOAPQName>());
    WXNSmrPtr<SOAPElement> header = makeDynCast<SOAPElement>(e.getFaultMessage()->getEnvelope()->getHeader());
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2004/08/addressing/fault", textOf(child(header, "Action")));
    EXPECT_EQ("uuid:req", textOf(child(header, "RelatesTo")));
    EXPECT_EQ(41u, textOf(child(header, "MessageID")).size());
    // Addressed as every reply is: to the request's ReplyTo.
    EXPECT_EQ("http://back", textOf(child(header, "To")));
    FaultView f = view(e);
    EXPECT_EQ("wsa:InvalidMessageInformationHeader", f.subcode);
    EXPECT_NE(std::string::npos, f.printed.find("xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"")) << f.printed;
}

TEST(WSManUtilReply, EnvelopeOfTheReply)
{
    Parsed parsed = parse(envelope("<wsa:Action>urn:a</wsa:Action><wsman:MaxEnvelopeSize>9000</wsman:MaxEnvelopeSize>",
                                   "", " xmlns:other=\"urn:o\""));
    WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
    EXPECT_EQ(9000u, reply->getMessageSize());
    WXNSmrPtr<SOAPEnvelope> envelope = reply->getEnvelope();
    EXPECT_EQ("http://www.w3.org/2005/08/addressing", envelope->getNamespaceURI("wsa", false));
    EXPECT_EQ(WSMAN_NS, envelope->getNamespaceURI("wsman", false));
    EXPECT_EQ("http://www.w3.org/2001/XMLSchema-instance", envelope->getNamespaceURI("xsi", false));
    EXPECT_EQ("", envelope->getNamespaceURI("other", false));
    EXPECT_EQ("en-US", text(envelope->hasAttributeWithLocalName("lang", false)));
    EXPECT_EQ(1, reply->getMessageVersion());
    // The reply's context links back to its request.
    EXPECT_TRUE(WSManUtil::getMessageContext(reply)->getRequestMessage() == parsed.message);

    // Without WS-Addressing headers: the bare envelope.
    parsed = parse(std::string("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" ") +
                   "xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"><s:Header/><s:Body/></s:Envelope>");
    reply = WSManUtil::makeResponseFromRequest(parsed.message);
    EXPECT_EQ("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header/><s:Body/></s:Envelope>",
              print(reply));
    EXPECT_FALSE(WSManUtil::getMessageContext(reply).IsNull());

    // A SOAP 1.1 request gets a SOAP 1.1 reply.
    WXNSmrPtr<SOAPMessage> old = SOAPMessageFactory::newInstance(0)->createEmptySOAPMessage(1);
    old->setSOAPMessageFactory(makeDynCast<SOAPMessageFactoryBase>(SOAPMessageFactory::newInstance(0)));
    old->getEnvelope()->addNamespaceDeclaration("wsa", "http://www.w3.org/2005/08/addressing");
    reply = WSManUtil::makeResponseFromRequest(old);
    EXPECT_EQ(0, reply->getMessageVersion());
    EXPECT_EQ("http://schemas.xmlsoap.org/soap/envelope/", text(reply->getEnvelope()->getQname()->getUri()));

    // Without any WS-Addressing namespace the reply cannot be addressed.
    parsed = parse("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header/><s:Body/></s:Envelope>");
    try {
        WSManUtil::makeResponseFromRequest(parsed.message);
        ADD_FAILURE() << "no fault";
    } catch (const SOAPException& e) {
        EXPECT_EQ("No WS-Addressing namespace identifier", view(e).reason);
    }
}

TEST(WSManUtilReply, RequestTextsComeBackAsSent)
{
    const std::string tricky = "a&b<c>\"d\"]]>e \xc3\xa9\xe2\x82\xac";
    const std::string escapedTricky = "a&amp;b&lt;c&gt;\"d\"]]&gt;e \xc3\xa9\xe2\x82\xac";
    Parsed parsed = parse(envelope("<wsa:Action>" + escapedTricky + "</wsa:Action><wsa:MessageID>" + escapedTricky +
                                       "</wsa:MessageID><wsa:ReplyTo><wsa:Address>" + escapedTricky +
                                       "</wsa:Address></wsa:ReplyTo>",
                                   ""));
    const std::string printed = print(WSManUtil::makeResponseFromRequest(parsed.message));
    Parsed again = parse(printed);
    WXNSmrPtr<WSAddressingMessageInfo> info = again.context->getWSAddressingMessageInfo();
    ASSERT_FALSE(info.IsNull()) << printed;
    EXPECT_EQ(tricky + "Response", text(info->getActionText()));
    EXPECT_EQ(tricky, text(info->getDestinationText()));
    WXNSmrPtr<SOAPElement> relatesTo = child(makeDynCast<SOAPElement>(again.message->getEnvelope()->getHeader()),
                                             "RelatesTo");
    EXPECT_EQ(tricky, textOf(relatesTo));
}

TEST(WSManUtilReply, StreamXmlUnderMaxEnvelopeSize)
{
    Parsed parsed = parse(envelope("<wsa:Action>urn:a</wsa:Action><wsman:MaxEnvelopeSize>8192</wsman:MaxEnvelopeSize>",
                                   ""));
    WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
    std::ostringstream small;
    WSManUtil::streamXml(reply, small);
    EXPECT_EQ(print(reply) + "\r\n", small.str());

    for (int i = 0; i < 200; ++i) {
        WXNSmrPtr<SOAPElement> item = SOAPElement::makeElement("Item", "wsman", WSMAN_NS);
        item->setTextValue(std::string(60, 'x'));
        reply->getEnvelope()->getBody()->addChildElement(item);
    }
    std::ostringstream out;
    try {
        WSManUtil::streamXml(reply, out);
        ADD_FAILURE() << "no fault";
    } catch (const SOAPException& e) {
        FaultView f = view(e);
        EXPECT_EQ("s:Receiver", f.code);
        EXPECT_EQ("Response message exceeded maximum limit of 8192", f.reason);
        EXPECT_EQ("http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/MaxEnvelopeSize", f.detail);
        EXPECT_EQ("<none>", f.subcode);
    }
    EXPECT_EQ("", out.str());
}

TEST(WSManUtilText, RandomPrefixesAndConversions)
{
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string prefix = WSManUtil::generateRandonPrefix();
        ASSERT_EQ(8u, prefix.size());
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(prefix[j] >= 'a' && prefix[j] <= 'z') << prefix;
            EXPECT_EQ(std::string::npos, std::string("tuv").find(prefix[j])) << prefix;
            EXPECT_TRUE(prefix[j + 4] >= '0' && prefix[j + 4] <= '9') << prefix;
        }
        seen.insert(prefix);
    }
    EXPECT_GT(seen.size(), 290u);  // not reseeded from the clock

    EXPECT_STREQ("", WSManUtil::soapStringPtrToWXNString(SOAPStringPtr()).data());
    EXPECT_STREQ("a&lt;b&amp;c", WSManUtil::soapStringPtrToWXNString(SOAPStringPtr(new SOAPString("a<b&c"))).data());
    EXPECT_EQ("x<y", WSManUtil::WXNStringToSoapString(WXNString("x<y")));
    EXPECT_EQ("x<y", *WSManUtil::WXNStringToSoapStringPtr(WXNString("x<y")));
}
