#include <gtest/gtest.h>

#include <string>

#include "WSAddressingMessageInfo10.h"
#include "WSManTestSupport.h"
#include "WSManagementInfo.h"

using namespace wsmantest;

namespace {

const char* const W3C = "http://www.w3.org/2005/08/addressing";
const char* const SUBMISSION = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char* const GRAMMAR = "Could not recognize it as a valid request. Verify if you have missing mandatory "
                            "elements, incorrect order or misplaced elements. QName=";

std::string request(const std::string& headers, const std::string& wsaNamespace, const std::string& prefix = "a")
{
    const std::string declaration = prefix.empty() ? " xmlns=\"" + wsaNamespace + "\""
                                                   : " xmlns:" + prefix + "=\"" + wsaNamespace + "\"";
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"" + declaration +
           " xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"><s:Header>" + headers +
           "</s:Header><s:Body/></s:Envelope>";
}

std::string headerNames(const WXNSmrPtr<SOAPMessage>& reply)
{
    std::string names;
    for (const WXNSmrPtr<SOAPElement>& e : reply->getEnvelope()->getHeader()->getChildElementVectorReference()) {
        if (!e.IsNull())
            names += *e->getQname()->getQualifiedName() + " ";
    }
    return names;
}

}  // namespace

TEST(WSAddressingHeaders, ReplyHeadersInTheRequestsNamespaceAndPrefix)
{
    struct Case {
        const char* ns;
        const char* prefix;
    } cases[] = {{W3C, "a"}, {SUBMISSION, "wsa"}, {W3C, "x1"}};
    for (const Case& c : cases) {
        const std::string p = c.prefix;
        Parsed parsed = parse(request("<" + p + ":Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</" + p +
                                          ":Action><" + p + ":MessageID>uuid:1</" + p + ":MessageID><" + p +
                                          ":ReplyTo><" + p + ":Address>http://client/back</" + p + ":Address></" +
                                          p + ":ReplyTo><" + p + ":To>http://server</" + p + ":To>",
                                      c.ns, p));
        WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
        EXPECT_EQ(p + ":To " + p + ":Action " + p + ":RelatesTo " + p + ":MessageID ", headerNames(reply)) << c.ns;
        WXNSmrPtr<SOAPElement> header = makeDynCast<SOAPElement>(reply->getEnvelope()->getHeader());
        EXPECT_EQ("http://client/back", textOf(child(header, "To")));
        EXPECT_EQ("http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse", textOf(child(header, "Action")));
        EXPECT_EQ("uuid:1", textOf(child(header, "RelatesTo")));
        EXPECT_EQ(41u, textOf(child(header, "MessageID")).size());
        EXPECT_EQ(c.ns, text(child(header, "MessageID")->getQname()->getUri()));
        EXPECT_EQ(c.ns, reply->getEnvelope()->getNamespaceURI(p, false)) << print(reply);
    }
}

TEST(WSAddressingHeaders, DefaultNamespaceGetsARandomPrefix)
{
    Parsed parsed = parse(request("<Action>urn:act</Action>", W3C, ""));
    WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
    WXNSmrPtr<SOAPElement> action = child(makeDynCast<SOAPElement>(reply->getEnvelope()->getHeader()), "Action");
    ASSERT_FALSE(action.IsNull());
    const std::string prefix = text(action->getQname()->getPrefix());
    ASSERT_EQ(8u, prefix.size());
    EXPECT_EQ(W3C, reply->getEnvelope()->getNamespaceURI(prefix, false));
    EXPECT_EQ("urn:actResponse", textOf(action));
}

TEST(WSAddressingHeaders, MissingReplyToMessageIdAndAction)
{
    struct Case {
        const char* headers;
        const char* names;
        const char* action;
    } cases[] = {
        {"<a:Action>urn:x</a:Action>", "a:Action a:MessageID ", "urn:xResponse"},
        {"<a:MessageID>m</a:MessageID>", "a:Action a:RelatesTo a:MessageID ", ""},
        {"<a:RelatesTo>r</a:RelatesTo><a:MessageID>m</a:MessageID>", "a:Action a:RelatesTo a:MessageID ", ""},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(request(c.headers, W3C));
        WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
        EXPECT_EQ(c.names, headerNames(reply)) << c.headers;
        EXPECT_EQ(c.action, textOf(child(makeDynCast<SOAPElement>(reply->getEnvelope()->getHeader()), "Action")))
            << c.headers;
    }
}

TEST(WSAddressingHeaders, RepeatedHeaderKeepsTheLast)
{
    Parsed parsed = parse(request("<a:To>first</a:To><a:To>second</a:To><a:RelatesTo>r</a:RelatesTo>", W3C));
    WXNSmrPtr<WSAddressingMessageInfo> info = parsed.context->getWSAddressingMessageInfo();
    ASSERT_FALSE(info.IsNull());
    EXPECT_EQ("second", text(info->getDestinationText()));
    EXPECT_EQ("a", text(info->getWsaQName()->getPrefix()));
    EXPECT_EQ(W3C, text(info->getWsaQName()->getUri()));
}

TEST(WSAddressingHeaders, FromWithoutAddressText)
{
    const char* forms[] = {"<a:From><a:Address/></a:From>", "<a:From><a:Address></a:Address></a:From>"};
    for (const char* form : forms) {
        FaultView f = faultOf(request(form, W3C));
        EXPECT_EQ("s:Sender", f.code) << form;
        EXPECT_EQ("a:MessageInformationHeaderRequired", f.subcode) << form;
        EXPECT_EQ("A required message information header, To, MessageID, or Action, is not present. - Missing a:From",
                  f.reason)
            << form;
        // The subcode's prefix is declared on the fault, and the detail
        // entry is named like the element.
        EXPECT_NE(std::string::npos, f.printed.find("xmlns:a=\"http://www.w3.org/2005/08/addressing\"")) << f.printed;
        EXPECT_NE(std::string::npos, f.printed.find("<s:Detail><a:From")) << f.printed;
    }
    // From without any Address meets no row.
    FaultView f = faultOf(request("<a:From></a:From>", W3C));
    EXPECT_EQ(std::string(GRAMMAR) + "a:From, a=" + W3C, f.reason);
}

TEST(WSAddressingHeaders, GrammarViolations)
{
    const char* forms[] = {
        "<a:Foo>x</a:Foo>",
        "<a:ReplyTo><a:Address>x</a:Address><a:Address>y</a:Address></a:ReplyTo>",
        "<a:ReplyTo></a:ReplyTo>",
        "<a:To><a:Action>x</a:Action></a:To>",
    };
    const char* names[] = {"a:Foo", "a:Address", "a:ReplyTo", "a:Action"};
    for (size_t i = 0; i < sizeof forms / sizeof forms[0]; ++i) {
        FaultView f = faultOf(request(forms[i], W3C));
        EXPECT_EQ(std::string(GRAMMAR) + names[i] + ", a=" + W3C, f.reason) << forms[i];
        EXPECT_EQ("s:Sender", f.code) << forms[i];
    }
}

TEST(WSAddressingHeaders, FormsTheStandardAllows)
{
    const char* forms[] = {
        "<a:ReplyTo><a:Address>r</a:Address><a:Metadata><m/></a:Metadata></a:ReplyTo>",
        "<a:ReplyTo><a:Address>r</a:Address><a:ReferenceParameters/><a:Metadata/></a:ReplyTo>",
        "<a:From><a:Address>f</a:Address><a:ReferenceParameters><p>1</p></a:ReferenceParameters></a:From>",
    };
    for (const char* form : forms) {
        Parsed parsed = parse(request(form, W3C) );
        EXPECT_FALSE(parsed.context->getWSAddressingMessageInfo().IsNull()) << form;
    }
    Parsed parsed = parse(request(forms[0], W3C));
    EXPECT_EQ("r", text(parsed.context->getWSAddressingMessageInfo()->getReplyAddress()));
}

TEST(WSAddressingHeaders, EndpointReferenceInASelectorIsReadIntoANestedInfo)
{
    const std::string reference =
        "<wsa:EndpointReference><wsa:Address>http://other</wsa:Address>"
        "<wsa:ReferenceParameters><wsman:ResourceURI>http://x/CIM_Part</wsman:ResourceURI>"
        "<wsman:SelectorSet><wsman:Selector Name=\"Id\">7</wsman:Selector></wsman:SelectorSet>"
        "</wsa:ReferenceParameters></wsa:EndpointReference>";
    const std::string headers = "<wsa:Action>urn:a</wsa:Action>"
                                "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI>"
                                "<wsman:SelectorSet><wsman:Selector Name=\"Ref\">" +
                                reference +
                                "</wsman:Selector><wsman:Selector Name=\"Name\">w</wsman:Selector>"
                                "</wsman:SelectorSet><wsman:MaxEnvelopeSize>9000</wsman:MaxEnvelopeSize>";
    Parsed parsed = parse(envelope(headers, ""));
    WXNSmrPtr<WSManagementInfo> info = parsed.context->getWsManInfo();
    ASSERT_FALSE(info.IsNull());
    EXPECT_EQ("http://x/CIM_Widget", text(info->getResourceURIText()));
    EXPECT_EQ("w", text(info->getFromSelectorSet(SOAPString("Name"))));
    EXPECT_EQ(9000u, info->getMaxEnvelopeSize());  // the WS-Management parser was given back its state
    WXNSmrPtr<WSAddressingEPR> epr = info->getSelectorEpr("Ref");
    ASSERT_FALSE(epr.IsNull());
    EXPECT_EQ("http://other", text(epr->getAddressText()));
    ASSERT_EQ(1u, epr->getReferenceParameterVector().size());
    EXPECT_TRUE(info->getSelectorEpr("Name").IsNull());
    // The reference moved into the selector map; the current one is cleared.
    EXPECT_TRUE(parsed.context->getWSAddressingMessageInfo()->getEpr().IsNull());
}

TEST(WSAddressingHeaders, ReferencesNestedTwoDeepRestoreEachLevel)
{
    const std::string inner = "<wsa:EndpointReference><wsa:Address>http://inner</wsa:Address>"
                              "</wsa:EndpointReference>";
    const std::string outer =
        "<wsa:EndpointReference><wsa:Address>http://outer</wsa:Address><wsa:ReferenceParameters>"
        "<wsman:ResourceURI>http://x/CIM_Part</wsman:ResourceURI><wsman:SelectorSet>"
        "<wsman:Selector Name=\"Container\">" +
        inner + "</wsman:Selector></wsman:SelectorSet></wsa:ReferenceParameters></wsa:EndpointReference>";
    const std::string headers = "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI>"
                                "<wsman:SelectorSet><wsman:Selector Name=\"Owner\">" +
                                outer + "</wsman:Selector></wsman:SelectorSet><wsman:Locale xml:lang=\"de\"/>";
    Parsed parsed = parse(envelope(headers, ""));
    WXNSmrPtr<WSManagementInfo> info = parsed.context->getWsManInfo();
    EXPECT_EQ("http://x/CIM_Widget", text(info->getResourceURIText()));
    EXPECT_EQ("de", text(info->getLocale()));
    ASSERT_FALSE(info->getSelectorEpr("Owner").IsNull());
    EXPECT_EQ("http://outer", text(info->getSelectorEpr("Owner")->getAddressText()));
    // The inner reference reached the outer info through the merge.
    ASSERT_FALSE(info->getSelectorEpr("Container").IsNull());
    EXPECT_EQ("http://inner", text(info->getSelectorEpr("Container")->getAddressText()));
}
