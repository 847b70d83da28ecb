#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "WSManTestRepository.h"
#include "WSManTestSupport.h"
#include "WSManagementFactory.h"
#include "WSManagementInfo.h"

using namespace wsmantest;

namespace {

const char* const DETAIL = "http://schemas.dmtf.org/wbem/wsman/1/wsman/";
const char* const XPATH = "http://www.w3.org/TR/1999/REC-xpath-19991116";
const char* const CQL = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";
const char* const GRAMMAR = "Could not recognize it as a valid request. Verify if you have missing mandatory "
                            "elements, incorrect order or misplaced elements. QName=";

WXNSmrPtr<WSManagementInfo> infoOf(const std::string& headers, const std::string& body = std::string())
{
    return parse(envelope(headers, body)).context->getWsManInfo();
}

// Escapes a text for use as element content.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

TEST(WSManagementHeaders, MaxEnvelopeSize)
{
    // What a message that names no limit prints within.
    const unsigned long NO_LIMIT = SOAPMessage().getMessageSize();
    EXPECT_EQ(std::numeric_limits<unsigned long>::max(), NO_LIMIT);
    struct Case {
        const char* text;
        unsigned long accepted;  // 0: refused
        const char* detail;
    } cases[] = {
        {"8192", 8192, nullptr},
        {"31457280", 31457280, nullptr},
        {"  +20000\n", 20000, nullptr},
        {"020000", 20000, nullptr},
        {"8191", 0, "faultDetail/MinimumEnvelopeLimit"},
        {"0", 0, "faultDetail/MinimumEnvelopeLimit"},
        {"-20000", 0, "faultDetail/MinimumEnvelopeLimit"},
        {"abc", 0, "faultDetail/MinimumEnvelopeLimit"},
        {"", 0, "faultDetail/MinimumEnvelopeLimit"},
        // The number's end is the text's end: nothing after it is dropped.
        {"9000abc", 0, "faultDetail/MinimumEnvelopeLimit"},
        {"  20000xyz", 0, "faultDetail/MinimumEnvelopeLimit"},
        {"20000.0", 0, "faultDetail/MinimumEnvelopeLimit"},
        // No size is too large: a limit the server never fills limits nothing.
        {"31457281", 31457281, nullptr},
        {"18446744073709551614", 18446744073709551614ul, nullptr},
        {"18446744073709551615", NO_LIMIT, nullptr},
        {"99999999999999999999999", NO_LIMIT, nullptr},
        {"-99999999999999999999999", 0, "faultDetail/MinimumEnvelopeLimit"},
    };
    for (const Case& c : cases) {
        const std::string element = std::string("<wsman:MaxEnvelopeSize>") + c.text + "</wsman:MaxEnvelopeSize>";
        if (c.accepted != 0) {
            Parsed parsed = parse(envelope(element, ""));
            EXPECT_EQ(c.accepted, parsed.context->getWsManInfo()->getMaxEnvelopeSize()) << c.text;
            EXPECT_EQ(c.accepted, parsed.message->getMessageSize()) << c.text;
            continue;
        }
        FaultView f = faultOf(envelope(element, ""));
        EXPECT_EQ("s:Sender", f.code) << c.text;
        EXPECT_EQ("wsman:EncodingLimit", f.subcode) << c.text;
        EXPECT_EQ("Header 'MaxEnvelopeSize' cannot take \"" + escaped(c.text) +
                      "\": it takes a whole number of octets, 8192 or more.",
                  f.reason)
            << c.text;
        EXPECT_EQ(std::string(DETAIL) + c.detail, f.detail) << c.text;
    }
    FaultView empty = faultOf(envelope("<wsman:MaxEnvelopeSize/>", ""));
    EXPECT_EQ("Header 'MaxEnvelopeSize' cannot take \"\": it takes a whole number of octets, 8192 or more.",
              empty.reason);
    EXPECT_EQ(std::string(DETAIL) + "faultDetail/MinimumEnvelopeLimit", empty.detail);
}

TEST(WSManagementHeaders, MaxElements)
{
    struct Case {
        const char* text;
        bool accepted;
        uint64_t value;
    } cases[] = {
        {"1", true, 1},
        {" 25\n", true, 25},
        {"+25", true, 25},
        {"18446744073709551614", true, 18446744073709551614ull},
        // Larger still asks for all there is, not for the count of none.
        {"18446744073709551615", true, 18446744073709551614ull},
        {"99999999999999999999", true, 18446744073709551614ull},
        {"0", false, 0},
        {"-0", false, 0},
        {"-1", false, 0},
        {"-2", false, 0},
        {"10abc", false, 0},
        {"5abc", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        const std::string element = std::string("<wsman:MaxElements>") + c.text + "</wsman:MaxElements>";
        if (c.accepted) {
            EXPECT_EQ(c.value, infoOf("", "<wsen:Enumerate>" + element + "</wsen:Enumerate>")->getMaxElements())
                << c.text;
            continue;
        }
        FaultView f = faultOf(envelope("", "<wsen:Enumerate>" + element + "</wsen:Enumerate>"));
        EXPECT_EQ("wsman:InvalidOptions", f.subcode) << c.text;
        EXPECT_EQ("Element 'MaxElements' cannot take \"" + std::string(c.text) +
                      "\": it takes a whole number of 1 or more.",
                  f.reason)
            << c.text;
        EXPECT_EQ(std::string(DETAIL) + "faultDetail/InvalidValue", f.detail) << c.text;
    }
    EXPECT_EQ(18446744073709551615ull, infoOf("<wsman:ResourceURI>r</wsman:ResourceURI>")->getMaxElements());
}

TEST(WSManagementHeaders, LocaleOperationTimeoutOptionSet)
{
    struct Case {
        const char* element;
        const char* locale;  // nullptr: refused
        const char* subcode;
        const char* reason;
        const char* detail;
    } cases[] = {
        {"<wsman:Locale xml:lang=\"en-US\" s:mustUnderstand=\"true\"/>", "en-US", "", "", ""},
        {"<wsman:Locale xml:lang=\"de-DE\"/>", "de-DE", "", "", ""},
        {"<wsman:Locale/>", "<null>", "", "", ""},
        {"<wsman:Locale xml:lang=\"de-DE\" s:mustUnderstand=\"true\"/>", nullptr, "wsman:UnsupportedFeature",
         "Only lang en-US allowed", "faultDetail/Locale"},
        {"<wsman:Locale s:mustUnderstand=\"1\"/>", nullptr, "wsman:UnsupportedFeature", "Only lang en-US allowed",
         "faultDetail/Locale"},
        {"<wsman:OperationTimeout>PT60S</wsman:OperationTimeout>", "<null>", "", "", ""},
        {"<wsman:OperationTimeout s:mustUnderstand=\"true\">PT60S</wsman:OperationTimeout>", nullptr,
         "wsman:UnsupportedFeature", "OperationTimeout tag element not supported", "faultDetail/OperationTimeout"},
        {"<wsman:OptionSet><wsman:Option Name=\"a\">1</wsman:Option><wsman:Option/></wsman:OptionSet>", "<null>", "",
         "", ""},
        {"<wsman:OptionSet s:mustUnderstand=\"true\"><wsman:Option/></wsman:OptionSet>", nullptr, "s:MustUnderstand",
         "OptionSet tag element not supported", "fault"},
    };
    for (const Case& c : cases) {
        if (c.locale != nullptr) {
            WXNSmrPtr<WSManagementInfo> info = infoOf(c.element);
            EXPECT_EQ(c.locale, text(info->getLocale())) << c.element;
            EXPECT_TRUE(info->getOperationTimeout().IsNull()) << c.element;
            continue;
        }
        FaultView f = faultOf(envelope(c.element, ""));
        EXPECT_EQ("s:Sender", f.code) << c.element;
        EXPECT_EQ(c.subcode, f.subcode) << c.element;
        EXPECT_EQ(c.reason, f.reason) << c.element;
        EXPECT_EQ(std::string(DETAIL) + c.detail, f.detail) << c.element;
    }
}

TEST(WSManagementHeaders, FragmentTransfer)
{
    WXNSmrPtr<WSManagementInfo> info =
        infoOf("<wsman:FragmentTransfer s:mustUnderstand=\"true\">a/b</wsman:FragmentTransfer>");
    EXPECT_EQ(XPATH, text(info->getFragmentDialect()));
    EXPECT_EQ("a/b", text(info->getFragmentDialectExpression()));

    info = infoOf(std::string("<wsman:FragmentTransfer Dialect=\"") + CQL + "\">x</wsman:FragmentTransfer>");
    EXPECT_TRUE(info->getFragmentDialect().IsNull());
    EXPECT_TRUE(info->getFragmentDialectExpression().IsNull());

    FaultView f = faultOf(envelope(std::string("<wsman:FragmentTransfer s:mustUnderstand=\"true\" Dialect=\"") + CQL +
                                       "\">x</wsman:FragmentTransfer>",
                                   ""));
    EXPECT_EQ("wsman:FragmentDialectNotSupported", f.subcode);
    EXPECT_EQ("The requested fragment filtering dialect or language is not supported.", f.reason);
    EXPECT_EQ(std::string(DETAIL) + "fault", f.detail);
}

TEST(WSManagementHeaders, Filters)
{
    for (const char* dialect : {XPATH, CQL}) {
        WXNSmrPtr<WSManagementInfo> info = infoOf(
            "", std::string("<wsen:Enumerate><wsman:Filter Dialect=\"") + dialect +
                    "\">expr</wsman:Filter></wsen:Enumerate>");
        EXPECT_EQ(dialect, text(info->getFragmentDialect()));
        EXPECT_EQ("expr", text(info->getFragmentDialectExpression()));
        EXPECT_TRUE(info->getFilterSelectors().empty());
        EXPECT_EQ(dialect, text(info->getFilterDialect()));
    }
    // A selector filter: those of the header and its own, in the request's
    // order, without the namespace selector.
    WXNSmrPtr<WSManagementInfo> info = infoOf(
        "<wsman:SelectorSet><wsman:Selector Name=\"H\">h</wsman:Selector></wsman:SelectorSet>",
        "<wsen:Enumerate><wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter\">"
        "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">root/cimv2</wsman:Selector>"
        "<wsman:Selector Name=\"A\">1</wsman:Selector><wsman:Selector Name=\"B\">2</wsman:Selector>"
        "</wsman:SelectorSet></wsman:Filter></wsen:Enumerate>");
    std::string set;
    for (const auto& entry : info->getFilterSelectors())
        set += entry.first + "=" + text(entry.second) + ";";
    EXPECT_EQ("H=h;A=1;B=2;", set);
    EXPECT_TRUE(info->getFragmentDialect().IsNull());

    info = infoOf("", "<wsen:Enumerate><wsman:Filter>x</wsman:Filter></wsen:Enumerate>");
    EXPECT_EQ(XPATH, text(info->getFilterDialect()));
    EXPECT_TRUE(info->getFragmentDialectExpression().IsNull());
}

TEST(WSManagementHeaders, SelectorsAndResourceURI)
{
    WXNSmrPtr<WSManagementInfo> info =
        infoOf("<wsman:ResourceURI>http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ComputerSystem"
               "</wsman:ResourceURI><wsman:SelectorSet>"
               "<wsman:Selector Name=\"B\">1</wsman:Selector><wsman:Selector Name=\"A\">x</wsman:Selector>"
               "<wsman:Selector Name=\"B\">2</wsman:Selector><wsman:Selector Name=\"A\">y</wsman:Selector>"
               "<wsman:Selector Name=\"E\"/></wsman:SelectorSet>");
    EXPECT_EQ("CIM_ComputerSystem", text(info->getTargetCIMClass()));
    std::string set;
    for (const auto& entry : info->getSelectors())
        set += entry.first + "=" + text(entry.second) + ";";
    // Every selector in its place, a repeated name too: the operation
    // handler's key check refuses it.
    EXPECT_EQ("B=1;A=x;B=2;A=y;E=<null>;", set);
    EXPECT_EQ("y", text(info->getFromSelectorSet(SOAPString("a"))));
    EXPECT_EQ("<null>", text(info->getFromSelectorSet(SOAPString("missing"))));

    EXPECT_TRUE(infoOf("<wsman:ResourceURI>noslash</wsman:ResourceURI>")->getTargetCIMClass().IsNull());
    EXPECT_TRUE(infoOf("<wsman:ResourceURI>r</wsman:ResourceURI>")->getFromSelectorSet(SOAPString("A")).IsNull());

    // The namespace selector, through the message context.
    Parsed parsed = parse(envelope(
        "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">root/x</wsman:Selector></wsman:SelectorSet>", ""));
    EXPECT_EQ("root/x", text(parsed.context->getCimNameSpace()));
    parsed =
        parse(envelope("<wsman:SelectorSet><wsman:Selector Name=\"A\">1</wsman:Selector></wsman:SelectorSet>", ""));
    EXPECT_TRUE(parsed.context->getCimNameSpace().IsNull());
    parsed = parse(envelope("<wsa:Action>a</wsa:Action>", ""));
    EXPECT_TRUE(parsed.context->getCimNameSpace().IsNull());
}

TEST(WSManagementHeaders, SelectorWithoutName)
{
    FaultView f = faultOf(envelope("<wsman:SelectorSet><wsman:Selector>1</wsman:Selector></wsman:SelectorSet>", ""));
    EXPECT_EQ("wsman:InvalidSelectors", f.subcode);
    EXPECT_EQ("A Selector has no Name attribute.", f.reason);
}

TEST(WSManagementHeaders, GrammarViolations)
{
    struct Case {
        const char* element;
        const char* name;
    } cases[] = {
        {"<wsman:DataLocale xml:lang=\"en\"/>", "wsman:DataLocale"},
        {"<wsman:ResourceURI><wsman:ResourceURI/></wsman:ResourceURI>", "wsman:ResourceURI"},
        {"<wsman:Option/>", "wsman:Option"},
        {"<wsman:Selector Name=\"a\"/>", "wsman:Selector"},
    };
    for (const Case& c : cases) {
        FaultView f = faultOf(envelope(c.element, ""));
        EXPECT_EQ(std::string(GRAMMAR) + c.name + ", wsman=http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd", f.reason)
            << c.element;
    }
}

TEST(WSManagementHeaders, EnumerationOptionsAndIdentify)
{
    WXNSmrPtr<WSManagementInfo> info =
        infoOf("<wsman:RequestTotalItemsCountEstimate/>",
               "<wsen:Enumerate><wsen:OptimizeEnumeration/><wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>"
               "</wsen:Enumerate>");
    EXPECT_TRUE(info->getRequestTotalCount());
    EXPECT_TRUE(info->getOptimizeEnumeration());
    EXPECT_EQ("EnumerateEPR", text(info->getEnumerationMode()));
    EXPECT_FALSE(info->isIdentifyRequest());

    // Identify with no other WS-Management namespace: replies use the June
    // 2005 namespace under the identity prefix.
    Parsed parsed = parse(
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:wsmid=\"http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd\"><s:Header/>"
        "<s:Body><wsmid:Identify/></s:Body></s:Envelope>");
    info = parsed.context->getWsManInfo();
    ASSERT_FALSE(info.IsNull());
    EXPECT_TRUE(info->isIdentifyRequest());
    EXPECT_EQ("wsmid", text(info->getWSManQName()->getPrefix()));
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2005/06/management", text(info->getWSManQName()->getUri()));
}

TEST(WSManagementHeaders, ReplyElements)
{
    Parsed parsed = parse(envelope("<wsa:Action>urn:a</wsa:Action><wsman:ResourceURI>r</wsman:ResourceURI>", ""));
    WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
    WXNSmrPtr<WSManagementFactory> factory =
        WSManagementFactory::newInstance(parsed.message, makeDynCast<SOAPElement>(parsed.message->getEnvelope()));
    factory->addTotalItemsCountEstimateElement(reply, -1);
    factory->addTotalItemsCountEstimateElement(reply, 0);
    factory->addEndOfSequenceElement(makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()));
    const std::string printed = print(reply);
    EXPECT_NE(std::string::npos, printed.find("<wsman:TotalItemsCountEstimate xsi:nil=\"true\"/>")) << printed;
    EXPECT_NE(std::string::npos, printed.find("<wsman:TotalItemsCountEstimate>0</wsman:TotalItemsCountEstimate>"));
    EXPECT_NE(std::string::npos, printed.find("<s:Body><wsman:EndOfSequence/></s:Body>"));
    EXPECT_NE(std::string::npos, printed.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));

    WXNSmrPtr<SOAPMessage> headless(new SOAPMessage());
    factory->addTotalItemsCountEstimateElement(headless, 3);  // no envelope: nothing
    EXPECT_TRUE(headless->getEnvelope().IsNull());
}

TEST(WSManagementHeaders, ReferenceSelectorText)
{
    RepositoryScope repository;
    const std::string epr = "<a:EndpointReference xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
                            "<a:Address>http://far</a:Address></a:EndpointReference>";
    const std::string headers = "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI><wsman:SelectorSet>"
                                "<wsman:Selector Name=\"__cimnamespace\">root/cimv2</wsman:Selector>"
                                "<wsman:Selector Name=\"Owner\">" +
                                escaped(epr) + "</wsman:Selector><wsman:Selector Name=\"Name\">" + escaped(epr) +
                                "</wsman:Selector></wsman:SelectorSet>";
    WXNSmrPtr<WSManagementInfo> info = infoOf(headers);
    ASSERT_FALSE(info->getSelectorEpr("Owner").IsNull());
    EXPECT_EQ("http://far", text(info->getSelectorEpr("Owner")->getAddressText()));
    EXPECT_TRUE(info->getSelectorEpr("Name").IsNull());  // not a reference property

    const char* refused[] = {
        "<a:EndpointReference xmlns:a=\"urn:a\"/><a:EndpointReference xmlns:a=\"urn:a\"/>",
        "<a:Other xmlns:a=\"urn:a\"/>",
        "<?xml version=\"1.0\"?><a:EndpointReference xmlns:a=\"urn:a\"/>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a:EndpointReference>&e;</a:EndpointReference>",
        "<a:EndpointReference xmlns:a=\"urn:a\"></s:Body><s:Body>",
        "plain text",
    };
    for (const char* text : refused) {
        const std::string h = "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI><wsman:SelectorSet>"
                              "<wsman:Selector Name=\"__cimnamespace\">root/cimv2</wsman:Selector>"
                              "<wsman:Selector Name=\"Owner\">" +
                              escaped(text) + "</wsman:Selector></wsman:SelectorSet>";
        FaultView f = faultOf(envelope(h, ""));
        EXPECT_EQ("wsman:InvalidSelectors", f.subcode) << text;
        EXPECT_EQ("A reference selector does not hold one EndpointReference element.", f.reason) << text;
    }
}

TEST(WSManagementHeaders, ReferencesEmbeddedTooDeeply)
{
    RepositoryScope repository;
    // Each level's Owner selector holds the next level's reference as text.
    auto level = [](const std::string& inner) {
        return "<a:EndpointReference xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
               "xmlns:w=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"><a:Address>http://l</a:Address>"
               "<a:ReferenceParameters><w:ResourceURI>http://x/CIM_Widget</w:ResourceURI><w:SelectorSet>"
               "<w:Selector Name=\"__cimnamespace\">root/cimv2</w:Selector><w:Selector Name=\"Owner\">" +
               escaped(inner) + "</w:Selector></w:SelectorSet></a:ReferenceParameters></a:EndpointReference>";
    };
    auto request = [&level](int depth) {
        std::string epr = "<a:EndpointReference xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
                          "<a:Address>http://bottom</a:Address></a:EndpointReference>";
        for (int i = 1; i < depth; ++i)
            epr = level(epr);
        return envelope("<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI><wsman:SelectorSet>"
                        "<wsman:Selector Name=\"__cimnamespace\">root/cimv2</wsman:Selector>"
                        "<wsman:Selector Name=\"Owner\">" +
                            escaped(epr) + "</wsman:Selector></wsman:SelectorSet>",
                        "");
    };
    WXNSmrPtr<WSManagementInfo> info = parse(request(8)).context->getWsManInfo();
    ASSERT_FALSE(info->getSelectorEpr("Owner").IsNull());
    EXPECT_EQ("http://l", text(info->getSelectorEpr("Owner")->getAddressText()));

    FaultView f = faultOf(request(9));
    EXPECT_EQ("wsman:InvalidSelectors", f.subcode);
    EXPECT_EQ("Endpoint references are embedded too deeply in the selectors.", f.reason);
}

TEST(WSManagementHeaders, NoWSManagementNamespace)
{
    // The enumeration handler asks for the WS-Management factory first.
    FaultView f = faultOf("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                          "xmlns:wsa=\"http://www.w3.org/2005/08/addressing\" "
                          "xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header/>"
                          "<s:Body><wsen:Pull/></s:Body></s:Envelope>");
    EXPECT_EQ("No WS-Management namespace identifier", f.reason);
    EXPECT_EQ("s:Sender", f.code);
    EXPECT_EQ("<none>", f.subcode);
}
