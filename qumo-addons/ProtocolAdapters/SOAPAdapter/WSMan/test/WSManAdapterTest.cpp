// The WS-Management adapter: the held-back header block, the choice of the
// enumeration, the dispatch by action with its addressing faults, and the
// answers over HTTP (statuses, one header block, Identify).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <typeinfo>

#include "CloseEnumerationOperation.h"
#include "DeleteInstanceOperation.h"
#include "ExecQueryOperation.h"
#include "GetInstanceOperation.h"
#include "HTTPTestServer.h"
#include "HTTPTestStreams.h"
#include "OpenQueryInstancesOperation.h"
#include "OperationTestSupport.h"
#include "QumoConfigManager.h"
#include "PullInstancePathsOperation.h"
#include "PullInstancesWithPathOperation.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "WSManAdapter.h"
#include "WSManReplyStream.h"
#include "WSManTestAdapter.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

using qumo::ws::man::WSManAdapter;

namespace {

const std::string NS =
    " xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
    " xmlns:a=\"http://www.w3.org/2005/08/addressing\""
    " xmlns:w=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
    " xmlns:n=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"";
const std::string XFER = "http://schemas.xmlsoap.org/ws/2004/09/transfer/";
const std::string ENUM = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/";
const std::string CLASS_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Widget";
const std::string ALL_URI = "http://schemas.dmtf.org/wbem/wscim/1/*";
const std::string IDENTIFY =
    "<s:Envelope" + NS + "><s:Header/><s:Body><i:Identify"
    " xmlns:i=\"http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd\"/></s:Body></s:Envelope>";

WSManAdapter& adapter()
{
    optest::recordServerLog();
    static wsmantest::UnusedContext context;
    static WSManAdapter instance(context);
    return instance;
}

// The standard addressing headers of a request, without the Action when it
// is empty.
std::string headers(const std::string& action, const std::string& resource, const std::string& extra = "")
{
    std::string text = "<a:To>http://localhost/wsman</a:To>";
    if (!resource.empty())
        text += "<w:ResourceURI>" + resource + "</w:ResourceURI>";
    text += "<a:ReplyTo><a:Address>http://www.w3.org/2005/08/addressing/anonymous</a:Address></a:ReplyTo>";
    if (!action.empty())
        text += "<a:Action>" + action + "</a:Action>";
    return text + "<a:MessageID>uuid:0b3b1a9e-1111-2222-3333-444455556666</a:MessageID>" + extra;
}

std::string request(const std::string& header, const std::string& body = "")
{
    return "<s:Envelope" + NS + "><s:Header>" + header + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

WXNSmrPtr<SOAPMessage> parse(const std::string& xml)
{
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    adapter().addParsers(chain, contexts);
    chain->parse(xml);
    if (chain->getErrorCount() != 0)
        throw std::runtime_error("XML errors in the test document");
    return chain->getSOAPMessage();
}

std::string str(const WXNString& text) { return text.isNull() ? "<null>" : std::string(text.data(), text.length()); }

std::string printed(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    message->getEnvelope()->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

}  // namespace

TEST(WSManReplyStream, HoldsTheHeadUntilTheFirstByte)
{
    wxnhttptest::MemoryOStream target;
    int heads = 0;
    WSManReplyStream reply(target, [&]() {
        ++heads;
        target << "HEAD|";
    });
    reply.flush();
    EXPECT_FALSE(reply.hasStarted());
    EXPECT_EQ("", target.text()) << "a flush before any byte sends nothing";
    reply.setPrelude("<?xml version=\"1.0\"?>");
    reply << "<e/>";
    reply.put('\n');
    reply.flush();
    EXPECT_TRUE(reply.hasStarted());
    EXPECT_EQ(1, heads);
    EXPECT_EQ("HEAD|<?xml version=\"1.0\"?><e/>\n", target.text());
    // Writers that go to the buffer directly pass the same way.
    reply.rdbuf()->sputn("xy", 2);
    EXPECT_EQ("HEAD|<?xml version=\"1.0\"?><e/>\nxy", target.text());
    reply.abandonMessage();
    EXPECT_TRUE(target.bad());
    EXPECT_TRUE(reply.bad());
    EXPECT_EQ(1, heads);
}

TEST(WSManAdapter, DescribesItself)
{
    WSManAdapter& a = adapter();
    EXPECT_EQ(WXNString("WS-Management"), a.getProtocol());
    EXPECT_EQ(WXNString("WS-Management Adapter"), a.getAdapterName());
    EXPECT_EQ(4, a.getCommunicationMechanism());
    EXPECT_EQ(WXNString("WS-Management"), a.getCommunicationMechanismDescription());
    EXPECT_TRUE(a.isManagementCommunicationMechanism());
    EXPECT_EQ(3, a.getAdvertisedType());
    EXPECT_EQ(WXNString("1.0"), a.getVersion());
    EXPECT_TRUE(a.isSOAPAdapter());
}

TEST(WSManAdapter, ChoosesTheEnumeration)
{
    const SOAPStringPtr none;
    const SOAPStringPtr epr(new SOAPString("EnumerateEPR"));
    const SOAPStringPtr both(new SOAPString("EnumerateObjectAndEPR"));
    const SOAPStringPtr other(new SOAPString("EnumerateObject"));
    const struct {
        SOAPStringPtr mode;
        bool allClasses, dialect, associated, association;
        WSManAdapter::EnumerationChoice expected;
    } cases[] = {
        {epr, false, true, true, false, WSManAdapter::ASSOCIATOR_INSTANCE_PATHS},
        {epr, false, true, false, true, WSManAdapter::REFERENCE_INSTANCE_PATHS},
        {epr, false, true, false, false, WSManAdapter::ENUMERATE_INSTANCES},
        {epr, false, false, true, false, WSManAdapter::ENUMERATE_INSTANCE_PATHS},
        {both, false, true, true, false, WSManAdapter::ASSOCIATOR_INSTANCES},
        {both, false, true, false, true, WSManAdapter::REFERENCE_INSTANCES},
        {both, false, false, true, false, WSManAdapter::ENUMERATE_INSTANCES},
        {both, false, true, false, false, WSManAdapter::ENUMERATE_INSTANCES},
        {other, false, true, false, false, WSManAdapter::UNSUPPORTED_MODE},
        {none, false, true, true, false, WSManAdapter::ASSOCIATOR_INSTANCES},
        {none, false, true, false, true, WSManAdapter::REFERENCE_INSTANCES},
        {none, false, false, true, false, WSManAdapter::ENUMERATE_INSTANCES},
        {none, true, false, false, false, WSManAdapter::EXEC_QUERY},
        {none, true, true, false, false, WSManAdapter::EXEC_QUERY},
        {epr, true, false, false, false, WSManAdapter::EXEC_QUERY},
        {other, true, true, false, false, WSManAdapter::EXEC_QUERY},
        {both, true, true, false, true, WSManAdapter::REFERENCE_INSTANCES},
    };
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected,
                  WSManAdapter::chooseEnumeration(c.mode, c.allClasses, c.dialect, c.associated, c.association))
            << "row " << row;
        ++row;
    }
}

TEST(WSManAdapter, DispatchesByAction)
{
    const std::string selector = "<w:SelectorSet><w:Selector Name=\"Id\">7</w:Selector></w:SelectorSet>";
    const std::string pullBody = "<n:Pull><n:EnumerationContext>%</n:EnumerationContext></n:Pull>";
    auto pull = [&](const std::string& context) {
        std::string body = pullBody;
        return body.replace(body.find('%'), 1, context);
    };
    const struct {
        const char* name;
        std::string xml;
        const std::type_info* type;  // null: no operation (Identify)
    } cases[] = {
        {"Identify", IDENTIFY, nullptr},
        {"Get", request(headers(XFER + "Get", CLASS_URI, selector)), &typeid(GetInstanceOperation)},
        {"Delete", request(headers(XFER + "Delete", CLASS_URI, selector)), &typeid(DeleteInstanceOperation)},
        {"Unsubscribe", request(headers("http://schemas.xmlsoap.org/ws/2004/09/ws-eventing/Unsubscribe", CLASS_URI,
                                        selector)),
         &typeid(DeleteInstanceOperation)},
        {"Pull of paths", request(headers(ENUM + "Pull", CLASS_URI), pull("I_ctx_None_")),
         &typeid(PullInstancePathsOperation)},
        {"Pull of a query's objects", request(headers(ENUM + "Pull", CLASS_URI), pull("Q_ctx_ObjAndEPR_")),
         &typeid(PullQueryInstancesOperation)},
        {"Pull of objects", request(headers(ENUM + "Pull", CLASS_URI), pull("O_ctx_ObjAndEPR_")),
         &typeid(PullInstancesWithPathOperation)},
        {"Release", request(headers(ENUM + "Release", CLASS_URI), "<n:Release><n:EnumerationContext>O_c_None_"
                                                                  "</n:EnumerationContext></n:Release>"),
         &typeid(CloseEnumerationOperation)},
        {"query over all classes",
         request(headers(ENUM + "Enumerate", ALL_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM "
                 "CIM_Widget</w:Filter></n:Enumerate>"),
         &typeid(ExecQueryOperation)},
        // A query on a class's URI is a pulled enumeration, as one without a
        // filter is.
        {"query over a class",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM "
                 "CIM_Widget WHERE Size &gt; 1</w:Filter></n:Enumerate>"),
         &typeid(OpenQueryInstancesOperation)},
        {"query over a class named in another case",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM "
                 "cim_widget</w:Filter></n:Enumerate>"),
         &typeid(OpenQueryInstancesOperation)},
        {"query over a class, EPR mode",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:EnumerationMode>EnumerateEPR</w:EnumerationMode>"
                 "<w:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM "
                 "CIM_Widget</w:Filter></n:Enumerate>"),
         &typeid(OpenQueryInstancesOperation)},
        {"a header block understood", request(headers(XFER + "Get", CLASS_URI, selector) +
                                              "<w:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</w:MaxEnvelopeSize>"),
         &typeid(GetInstanceOperation)},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message = parse(c.xml);
        WXNSmrPtr<WexaOperationBase> operation;
        try {
            operation = adapter().buildOperation(message, WSManAdapter::SecurityToken());
        } catch (const SOAPException& e) {
            ADD_FAILURE() << c.name << ": " << e.what() << "\n" << printed(e.getFaultMessage());
            continue;
        } catch (...) {
            ADD_FAILURE() << c.name << ": " << WSManUtil::describeCurrentException();
            continue;
        }
        if (c.type == nullptr) {
            EXPECT_TRUE(operation.IsNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(operation.IsNull()) << c.name;
        WexaOperationBase& built = *operation;
        EXPECT_EQ(std::string(c.type->name()), typeid(built).name()) << c.name;
    }
}

TEST(WSManAdapter, AnswersRequestsNoOperationServesWithFaults)
{
    const std::string enumerate = "<n:Enumerate><w:EnumerationMode>%</w:EnumerationMode></n:Enumerate>";
    auto mode = [&](const std::string& value) {
        std::string body = enumerate;
        return body.replace(body.find('%'), 1, value);
    };
    const struct {
        const char* name;
        std::string xml;
        const char* subcode;
        std::string reason;
    } cases[] = {
        {"action without a slash", request(headers("Get", CLASS_URI)), "a:ActionNotSupported",
         "The action 'Get' is not supported"},
        {"unknown transfer action", request(headers(XFER + "Rename", CLASS_URI)), "a:ActionNotSupported",
         "The action '" + XFER + "Rename' is not supported"},
        {"a method of another class",
         request(headers("http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Gadget/Reset", CLASS_URI)),
         "a:ActionNotSupported", "is not supported"},
        {"a method on the all-classes URI", request(headers(ALL_URI + "/Reset", ALL_URI)), "a:ActionNotSupported",
         "is not supported"},
        {"no MessageID",
         request("<a:To>http://localhost/wsman</a:To><w:ResourceURI>" + CLASS_URI + "</w:ResourceURI><a:Action>" +
                 XFER + "Get</a:Action>"),
         "a:MessageInformationHeaderRequired",
         "A required message information header, To, MessageID, or Action, is not present."},
        {"empty MessageID",
         request("<a:To>http://localhost/wsman</a:To><w:ResourceURI>" + CLASS_URI + "</w:ResourceURI><a:Action>" +
                 XFER + "Get</a:Action><a:MessageID/>"),
         "a:MessageInformationHeaderRequired", "is not present."},
        {"unknown dialect on a class",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:Filter Dialect=\"urn:bogus\">x</w:Filter></n:Enumerate>"),
         "wsen:FilterDialectRequestedUnavailable",
         "The filter dialect 'urn:bogus' is not supported; the dialects supported here are "
         "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf, http://schemas.dmtf.org/wbem/wsman/1/cimbinding/"
         "associationFilter, http://www.w3.org/TR/1999/REC-xpath-19991116, "
         "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter<"},
        {"WQL on all classes, the dialects that enumerate them listed",
         request(headers(ENUM + "Enumerate", ALL_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.microsoft.com/wbem/wsman/1/WQL\">SELECT * FROM "
                 "CIM_Widget</w:Filter></n:Enumerate>"),
         "wsen:FilterDialectRequestedUnavailable",
         "the dialects supported here are http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf, "
         "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter<"},
        {"a class under a prefix this service does not serve",
         request(headers(XFER + "Get", "http://example.invalid/foo/CIM_Widget")), "a:DestinationUnreachable",
         "The resource URI 'http://example.invalid/foo/CIM_Widget' names no resource this service serves<"},
        {"a class under the schema prefix, one segment down",
         request(headers(XFER + "Get", CLASS_URI.substr(0, CLASS_URI.rfind('/')) + "/x/CIM_Widget")),
         "a:DestinationUnreachable", "names no resource this service serves<"},
        {"WQL on a class",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.microsoft.com/wbem/wsman/1/WQL\">SELECT * FROM "
                 "CIM_Widget</w:Filter></n:Enumerate>"),
         "wsen:FilterDialectRequestedUnavailable", "is not supported"},
        {"WQL on all classes",
         request(headers(ENUM + "Enumerate", ALL_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.microsoft.com/wbem/wsman/1/WQL\">SELECT * FROM "
                 "CIM_Widget</w:Filter></n:Enumerate>"),
         "wsen:FilterDialectRequestedUnavailable", "is not supported"},
        {"query of another class on a class",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM "
                 "CIM_Gadget</w:Filter></n:Enumerate>"),
         "wsen:CannotProcessFilter",
         "The query's FROM class 'CIM_GADGET' is neither the class 'CIM_Widget' of the resource URI nor a subclass "
         "of it"},
        {"join with another class on a class",
         request(headers(ENUM + "Enumerate", CLASS_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM "
                 "CIM_Widget AS w, CIM_Gadget AS g</w:Filter></n:Enumerate>"),
         "wsen:CannotProcessFilter", "The query's FROM class 'CIM_GADGET' is neither"},
        {"selector filter on all classes",
         request(headers(ENUM + "Enumerate", ALL_URI),
                 "<n:Enumerate><w:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter\">"
                 "<w:SelectorSet><w:Selector Name=\"Id\">1</w:Selector></w:SelectorSet></w:Filter></n:Enumerate>"),
         "wsen:FilterDialectRequestedUnavailable", "is not supported"},
        {"unknown enumeration mode", request(headers(ENUM + "Enumerate", CLASS_URI), mode("EnumerateAll")),
         "wsman:UnsupportedFeature", "The specified feature is not supported."},
        {"Enumerate without a ResourceURI", request(headers(ENUM + "Enumerate", ""), "<n:Enumerate/>"),
         "DestinationUnreachable", "No route can be determined"},
        {"Enumerate without WS-Management headers",
         request("<a:To>http://localhost/wsman</a:To><a:Action>" + ENUM + "Enumerate</a:Action>"
                 "<a:MessageID>uuid:1</a:MessageID>",
                 "<n:Enumerate/>"),
         "DestinationUnreachable", "No route can be determined"},
        {"Expires that is no duration",
         request(headers(ENUM + "Enumerate", CLASS_URI), "<n:Enumerate><n:Expires>soon</n:Expires></n:Enumerate>"),
         "InvalidExpirationTime", ""},
        {"no Action", request(headers("", CLASS_URI)), "a:InvalidMessageInformationHeader",
         "A message information header is not valid and the message cannot be processed."},
        {"empty Action", request(headers("", CLASS_URI, "<a:Action/>")), "a:InvalidMessageInformationHeader",
         "A message information header is not valid"},
        {"no WS-Addressing headers", request("<w:ResourceURI>" + CLASS_URI + "</w:ResourceURI>"),
         "InvalidMessageInformationHeader",
         "Missing Header Information - WSManUtil::getMessageContext(message)-&gt;getWSAddressingMessageInfo() is "
         "unexpectedly NULL"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message;
        try {
            message = parse(c.xml);
        } catch (const SOAPException& e) {
            ADD_FAILURE() << c.name << ": refused by the parse: " << e.what();
            continue;
        }
        try {
            adapter().buildOperation(message, WSManAdapter::SecurityToken());
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const SOAPException& e) {
            ASSERT_FALSE(e.getFaultMessage().IsNull()) << c.name;
            const std::string xml = printed(e.getFaultMessage());
            EXPECT_NE(std::string::npos, xml.find(c.subcode)) << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find(c.reason)) << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find(":Sender<")) << c.name << "\n" << xml;
        } catch (...) {
            ADD_FAILURE() << c.name << ": " << WSManUtil::describeCurrentException();
        }
    }
}

TEST(WSManAdapter, AddressingFaultNamesResolveInTheRequestsNamespace)
{
    WXNSmrPtr<SOAPMessage> message = parse(request(headers("", CLASS_URI)));
    try {
        adapter().buildOperation(message, WSManAdapter::SecurityToken());
        FAIL() << "no fault";
    } catch (const SOAPException& e) {
        const std::string xml = printed(e.getFaultMessage());
        EXPECT_NE(std::string::npos, xml.find("xmlns:a=\"http://www.w3.org/2005/08/addressing\"")) << xml;
        EXPECT_NE(std::string::npos, xml.find("<a:Action>http://www.w3.org/2005/08/addressing/fault</a:Action>"))
            << xml;
        EXPECT_EQ(std::string::npos, xml.find("http://schemas.xmlsoap.org/ws/2004/08/addressing")) << xml;
    }
}

// Every fault carries wsa:Action, wsa:MessageID and wsa:RelatesTo in the
// request's own WS-Addressing version; the Action is the fault action of
// the standard the subcode belongs to.
TEST(WSManAdapter, FaultsCarryTheAddressingHeadersOfTheRequestsVersion)
{
    const std::string august =
        " xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:x=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
        " xmlns:w=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
        " xmlns:n=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"";
    auto in = [](const std::string& ns, const std::string& a, const std::string& action) {
        return "<s:Envelope" + ns + "><s:Header><" + a + ":To>http://localhost/wsman</" + a + ":To><w:ResourceURI>" +
               CLASS_URI + "</w:ResourceURI><" + a + ":Action>" + action + "</" + a + ":Action><" + a +
               ":MessageID>uuid:77</" + a + ":MessageID></s:Header><s:Body/></s:Envelope>";
    };
    const struct {
        const char* name;
        std::string xml;
        std::string prefix;
        std::string uri;
        std::string other;
        const char* subcode;
        std::string action;
    } cases[] = {
        {"2004/08, a WS-Addressing subcode", in(august, "x", XFER + "Rename"), "x",
         "http://schemas.xmlsoap.org/ws/2004/08/addressing", "http://www.w3.org/2005/08/addressing",
         "x:ActionNotSupported", "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault"},
        {"2004/08, a WS-Enumeration subcode",
         in(august, "x", ENUM + "Enumerate").replace(in(august, "x", ENUM + "Enumerate").find("<s:Body/>"), 9,
                                                      "<s:Body><n:Enumerate><w:Filter Dialect=\"urn:y\">z</w:Filter>"
                                                      "</n:Enumerate></s:Body>"),
         "x", "http://schemas.xmlsoap.org/ws/2004/08/addressing", "http://www.w3.org/2005/08/addressing",
         "wsen:FilterDialectRequestedUnavailable", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/fault"},
        {"1.0", in(NS, "a", XFER + "Rename"), "a", "http://www.w3.org/2005/08/addressing",
         "http://schemas.xmlsoap.org/ws/2004/08/addressing", "a:ActionNotSupported",
         "http://www.w3.org/2005/08/addressing/fault"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message = parse(c.xml);
        try {
            adapter().buildOperation(message, WSManAdapter::SecurityToken());
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const SOAPException& e) {
            const std::string xml = printed(e.getFaultMessage());
            const std::string p = c.prefix;
            EXPECT_NE(std::string::npos, xml.find("xmlns:" + p + "=\"" + c.uri + "\"")) << c.name << "\n" << xml;
            EXPECT_EQ(std::string::npos, xml.find(c.other)) << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find("<" + p + ":Action>" + c.action + "</" + p + ":Action>"))
                << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find("<" + p + ":RelatesTo>uuid:77</" + p + ":RelatesTo>"))
                << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find("<" + p + ":MessageID>uuid:")) << c.name << "\n" << xml;
            EXPECT_EQ(std::string::npos, xml.find("<s:Header/>")) << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find("<s:Value>" + std::string(c.subcode) + "</s:Value>"))
                << c.name << "\n" << xml;
        }
    }
}

// A header block marked mustUnderstand that no parser reads is the SOAP
// MustUnderstand fault, naming the block; one marked false is ignored.
TEST(WSManAdapter, MustUnderstandHeaderNotUnderstood)
{
    const std::string get = headers(XFER + "Get", CLASS_URI,
                                    "<w:SelectorSet><w:Selector Name=\"Id\">1</w:Selector></w:SelectorSet>");
    WXNSmrPtr<SOAPMessage> message =
        parse(request(get + "<v:Trace xmlns:v=\"urn:vendor\" s:mustUnderstand=\"true\">1</v:Trace>"));
    try {
        adapter().buildOperation(message, WSManAdapter::SecurityToken());
        ADD_FAILURE() << "no fault";
    } catch (const SOAPException& e) {
        const std::string xml = printed(e.getFaultMessage());
        EXPECT_NE(std::string::npos, xml.find("<s:Code><s:Value>s:MustUnderstand</s:Value></s:Code>")) << xml;
        EXPECT_NE(std::string::npos, xml.find("Header 'Trace' of namespace 'urn:vendor' was not understood")) << xml;
        const size_t at = xml.find("<s:NotUnderstood xmlns:");
        ASSERT_NE(std::string::npos, at) << xml;
        const std::string prefix = xml.substr(at + 23, xml.find('=', at) - at - 23);
        EXPECT_NE(std::string::npos,
                  xml.find("<s:NotUnderstood xmlns:" + prefix + "=\"urn:vendor\" qname=\"" + prefix + ":Trace\"/>"))
            << xml;
        EXPECT_NE(std::string::npos, xml.find("<a:RelatesTo>uuid:0b3b1a9e-1111-2222-3333-444455556666</a:RelatesTo>"))
            << xml;
    }
    WXNSmrPtr<SOAPMessage> optional =
        parse(request(get + "<v:Trace xmlns:v=\"urn:vendor\" s:mustUnderstand=\"false\">1</v:Trace>"));
    EXPECT_FALSE(adapter().buildOperation(optional, WSManAdapter::SecurityToken()).IsNull());
    // A WS-Security header is not checked for WS-Management: not understood.
    WXNSmrPtr<SOAPMessage> secured = parse(request(
        get + "<o:Security xmlns:o=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\""
              " s:mustUnderstand=\"true\"/>"));
    try {
        adapter().buildOperation(secured, WSManAdapter::SecurityToken());
        ADD_FAILURE() << "no fault for a WS-Security header";
    } catch (const SOAPException& e) {
        EXPECT_NE(std::string::npos, printed(e.getFaultMessage()).find("s:MustUnderstand"));
    }
}

namespace {

class AdapterProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                 WXNHTTPResponse& response, bool& persistConnection, bool& clientStreamsImported,
                 const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        try {
            adapter().processInput(request, response, in, out, WSManAdapter::SecurityToken(), persistConnection,
                                   clientStreamsImported);
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << str(e.getType()) << " " << str(e.getWhere()) << " " << str(e.getMessage());
            persistConnection = false;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            persistConnection = false;
        } catch (...) {
            persistConnection = false;
        }
    }
};

class AdapterFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override { return new AdapterProcessor(); }
};

class AdapterServer : public wxnhttptest::BasicTestServer<AdapterFactory> {
public:
    std::string post(const std::string& body) const
    {
        wxnhttptest::Client client(port);
        const std::string bytes =
            "POST /wsman HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
            "Content-Type: application/soap+xml;charset=UTF-8\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        if (!client.connected || !client.send(bytes))
            return "no connection";
        return client.receive(static_cast<size_t>(-1), 3000);
    }
};

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(WSManAdapterHttp, AnswersWithTheStatusOfTheFaultAndOneHeaderBlock)
{
    adapter();
    // Authentication is off; the security log the check writes to exists.
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
    WXNLog::Initialize(WXNLog::SECURITYLOG, new optest::RecordingLog(), "securitylog.txt");
    AdapterServer server;
    ASSERT_GT(server.port, 0);
    const struct {
        const char* name;
        std::string body;
        const char* status;
        const char* contains;
    } cases[] = {
        {"Identify", IDENTIFY, "HTTP/1.1 200 OK", "IdentifyResponse"},
        {"action without a slash", request(headers("Get", CLASS_URI)), "HTTP/1.1 400 Bad Request",
         "ActionNotSupported"},
        {"missing Action", request(headers("", CLASS_URI)), "HTTP/1.1 400 Bad Request",
         "InvalidMessageInformationHeader"},
        {"no WS-Management headers", request("<a:Action>urn:x</a:Action>"), "HTTP/1.1 400 Bad Request",
         "No Protocol Adapter to handle incomming SOAP request"},
        // A method's parameters read where no WS-Management version is
        // known (a selector of another namespace, the body inside the
        // header): the answer is a fault, never an escaped exception.
        {"method parameters where no WS-Management version is known",
         "<s:Envelope" + NS + " xmlns:x=\"urn:no-wsman\"><s:Header><a:To>http://localhost/wsman</a:To><a:Action>" +
             CLASS_URI + "/Reset</a:Action><x:Selector Name=\"Id\">t1</x:Selector><s:Body><p:Reset_INPUT xmlns:p=\"" +
             CLASS_URI + "\"><p:Force>true</p:Force></p:Reset_INPUT></s:Body></s:Header></s:Envelope>",
         "HTTP/1.1 400 Bad Request", "Could not recognize it as a valid request."},
    };
    for (const auto& c : cases) {
        const std::string answer = server.post(c.body);
        EXPECT_EQ(c.status, answer.substr(0, answer.find("\r\n"))) << c.name << "\n" << answer;
        EXPECT_NE(std::string::npos, answer.find(c.contains)) << c.name << "\n" << answer;
        EXPECT_EQ(1u, count(answer, "HTTP/1.1 ")) << c.name << "\n" << answer;
        EXPECT_EQ(0u, count(answer, "CIMOperation:")) << c.name << "\n" << answer;
        EXPECT_EQ(1u, count(answer, "Content-Type: application/soap+xml;charset=utf-8\r\n")) << c.name;
    }
}

namespace {

// The connection's stream as the adapter sees it, passing everything on and
// counting the flushes and the ends of the message that reach it.
class CountingOStream : public WXNGenericHTTPOStream {
public:
    explicit CountingOStream(WXNGenericHTTPOStream& target) : WXNGenericHTTPOStream(nullptr), _buffer(target)
    {
        rdbuf(&_buffer);
    }
    void reset() override
    {
        ++ends;
        _buffer.target.reset();
    }
    void setStreamType(StreamType type) override { _buffer.target.setStreamType(type); }
    StreamType getStreamType() override { return _buffer.target.getStreamType(); }
    void markStartOfContent() override { _buffer.target.markStartOfContent(); }
    bool isAllowed() override { return _buffer.target.isAllowed(); }
    void abandonMessage() override { _buffer.target.abandonMessage(); }
    WXNSocket* getSocket() override { return _buffer.target.getSocket(); }
    void getServerAddressString(WXNString& address, WXNString& port) const override
    {
        _buffer.target.getServerAddressString(address, port);
    }
    void getPeerAddressString(WXNString& address, WXNString& port) const override
    {
        _buffer.target.getPeerAddressString(address, port);
    }
    bool isPPP() const override { return _buffer.target.isPPP(); }
    bool isLoopback() const override { return _buffer.target.isLoopback(); }
    bool isSecure() const override { return _buffer.target.isSecure(); }
    // The flushes that reached the stream, and the message's ends.
    int flushes() const { return _buffer.flushes; }
    int ends = 0;

private:
    struct Buffer : public std::streambuf {
        explicit Buffer(WXNGenericHTTPOStream& out) : target(out) {}
        int_type overflow(int_type c) override
        {
            if (!traits_type::eq_int_type(c, traits_type::eof()))
                target.put(traits_type::to_char_type(c));
            return target ? traits_type::not_eof(c) : traits_type::eof();
        }
        std::streamsize xsputn(const char* data, std::streamsize count) override
        {
            target.write(data, count);
            return target ? count : 0;
        }
        int sync() override
        {
            ++flushes;
            target.flush();
            return target ? 0 : -1;
        }
        WXNGenericHTTPOStream& target;
        int flushes = 0;
    };
    Buffer _buffer;
};

// What the adapter did to the stream of the last request served.
struct Counted {
    std::mutex lock;
    std::condition_variable done;
    bool seen = false;
    int flushes = 0;
    int ends = 0;
};
Counted g_counted;

class CountingProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket* socket, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                 WXNHTTPResponse& response, bool& persistConnection, bool& clientStreamsImported,
                 const qumo::PortData& port, const std::vector<qumo::PortData>& ports) override
    {
        CountingOStream counted(out);
        AdapterProcessor().process(socket, in, counted, request, response, persistConnection, clientStreamsImported,
                                   port, ports);
        std::lock_guard<std::mutex> guard(g_counted.lock);
        g_counted.flushes = counted.flushes();
        g_counted.ends = counted.ends;
        g_counted.seen = true;
        g_counted.done.notify_all();
    }
};

class CountingFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override { return new CountingProcessor(); }
};

}  // namespace

// A reply's last bytes leave with the end of its body: the adapter ends
// the message itself instead of flushing it and leaving the end for later.
TEST(WSManAdapterHttp, AReplyEndsItsMessageWithoutAFlushBeforeTheEnd)
{
    adapter();
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
    try {
        WXNLog::Initialize(WXNLog::SECURITYLOG, new optest::RecordingLog(), "securitylog.txt");
    } catch (const WXNLog::LogAlreadyExistsException&) {
        // Made by the test before.
    }
    wxnhttptest::BasicTestServer<CountingFactory> server;
    ASSERT_GT(server.port, 0);
    {
        std::lock_guard<std::mutex> guard(g_counted.lock);
        g_counted.seen = false;
    }
    wxnhttptest::Client client(server.port);
    const std::string bytes = "POST /wsman HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
                              "Content-Type: application/soap+xml;charset=UTF-8\r\nContent-Length: " +
                              std::to_string(IDENTIFY.size()) + "\r\n\r\n" + IDENTIFY;
    ASSERT_TRUE(client.connected && client.send(bytes));
    const std::string answer = client.receive(static_cast<size_t>(-1), 3000);
    EXPECT_EQ("HTTP/1.1 200 OK", answer.substr(0, answer.find("\r\n"))) << answer;
    const std::string end = "</s:Envelope>\r\n\n\r\n0\r\n\r\n";
    ASSERT_GE(answer.size(), end.size()) << answer;
    EXPECT_EQ(end, answer.substr(answer.size() - end.size())) << answer;
    std::unique_lock<std::mutex> guard(g_counted.lock);
    g_counted.done.wait(guard, [] { return g_counted.seen; });
    EXPECT_EQ(1, g_counted.ends);
    EXPECT_EQ(0, g_counted.flushes);
}

// A fault of the header parse waits for the whole header: the MessageID
// after the faulty header is the fault's RelatesTo; a fault inside the Body
// is raised where it stands, with the header already read.
TEST(WSManAdapter, HeaderFaultsRelateToALaterMessageId)
{
    adapter();
    const std::string id = "<a:RelatesTo>uuid:0b3b1a9e-1111-2222-3333-444455556666</a:RelatesTo>";
    auto faulty = [&](const std::string& block, const std::string& body = "") {
        return "<s:Envelope" + NS + "><s:Header>" + block + headers(ENUM + "Enumerate", CLASS_URI) +
               "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
    };
    const struct {
        const char* name;
        std::string xml;
        std::string fault;  // subcode, reason and detail, as printed
        std::string action;
    } cases[] = {
        {"MaxEnvelopeSize too small", faulty("<w:MaxEnvelopeSize s:mustUnderstand=\"true\">100</w:MaxEnvelopeSize>"),
         "<s:Value>wsman:EncodingLimit</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang=\"en-US\">Header "
         "'MaxEnvelopeSize' cannot take \"100\": it takes a whole number of octets, 8192 or more."
         "</s:Text></s:Reason><s:Detail>"
         "<wsman:FaultDetail>http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/MinimumEnvelopeLimit",
         "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault"},
        {"two faults, the first answered",
         faulty("<w:OperationTimeout s:mustUnderstand=\"true\">PT1S</w:OperationTimeout>"
                "<w:MaxEnvelopeSize s:mustUnderstand=\"true\">100</w:MaxEnvelopeSize>"),
         "<s:Value>wsman:UnsupportedFeature</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang=\"en-US\">"
         "OperationTimeout tag element not supported</s:Text></s:Reason><s:Detail><wsman:FaultDetail>"
         "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/OperationTimeout", "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault"},
        {"a CIM-binding element in the header",
         faulty("<b:ResultClassName xmlns:b=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\">x"
                "</b:ResultClassName>"),
         "is not a child of Body", "http://www.w3.org/2005/08/addressing/fault"},
        {"MaxElements in the Body",
         faulty("", "<n:Enumerate><w:OptimizeEnumeration/><w:MaxElements>many</w:MaxElements></n:Enumerate>"),
         "<s:Value>wsman:InvalidOptions</s:Value>", "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.xml);
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const SOAPException& e) {
            ASSERT_FALSE(e.getFaultMessage().IsNull()) << c.name;
            const std::string xml = printed(e.getFaultMessage());
            EXPECT_NE(std::string::npos, xml.find(c.fault)) << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find(id)) << c.name << "\n" << xml;
            EXPECT_EQ(xml.find("<a:RelatesTo>"), xml.rfind("<a:RelatesTo>")) << c.name << "\n" << xml;
            EXPECT_EQ(xml.find("<a:MessageID>"), xml.rfind("<a:MessageID>")) << c.name << "\n" << xml;
            EXPECT_EQ(xml.find("<a:Action>"), xml.rfind("<a:Action>")) << c.name << "\n" << xml;
            EXPECT_NE(std::string::npos, xml.find("<a:Action>" + c.action + "<")) << c.name << "\n" << xml;
        }
    }
}

// A header fault still held when the operation is built is answered then.
TEST(WSManAdapter, HeldHeaderFaultIsNeverDropped)
{
    adapter();
    WXNSmrPtr<SOAPMessage> message = parse(request(headers(XFER + "Get", CLASS_URI)));
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    ASSERT_FALSE(context.IsNull());
    context->holdHeaderFault(SOAPException("held", message->getSOAPMessageFactory()));
    try {
        adapter().buildOperation(message, WSManAdapter::SecurityToken());
        ADD_FAILURE() << "no fault";
    } catch (const SOAPException& e) {
        EXPECT_EQ("held", e.getMsg());
    }
    EXPECT_FALSE(context->holdsHeaderFault());
}
