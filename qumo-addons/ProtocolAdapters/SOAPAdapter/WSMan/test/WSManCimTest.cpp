#include <gtest/gtest.h>

#include <string>

#include "WSManCimInfo.h"
#include "WSManTestRepository.h"
#include "WSManTestSupport.h"
#include "WSManagementInfo.h"

using namespace wsmantest;

namespace {

const char* const BINDING = " xmlns:b=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"";
const char* const GRAMMAR = "Could not recognize it as a valid request. Verify if you have missing mandatory "
                            "elements, incorrect order or misplaced elements. QName=";
// The WS-Addressing parser takes part once it has read its first header.
const char* const ACTION = "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate</wsa:Action>";
const char* const WIDGET_URI = "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate</wsa:Action>"
                               "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI>";

const std::string OBJECT = "<b:Object><wsa:Address>http://far</wsa:Address><wsa:ReferenceParameters>"
                           "<wsman:ResourceURI>http://x/CIM_Part</wsman:ResourceURI><wsman:SelectorSet>"
                           "<wsman:Selector Name=\"Id\">7</wsman:Selector></wsman:SelectorSet>"
                           "</wsa:ReferenceParameters></b:Object>";

std::string inFilter(const std::string& content)
{
    return "<wsen:Enumerate><wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/"
           "associationFilter\">" +
           content + "</wsman:Filter></wsen:Enumerate>";
}

Parsed parseCim(const std::string& header, const std::string& body)
{
    return parse(envelope(header, body, BINDING));
}

}  // namespace

TEST(WSManCimBinding, AssociatedInstances)
{
    Parsed parsed = parseCim(WIDGET_URI, inFilter("<b:AssociatedInstances>" + OBJECT +
                                                  "<b:AssociationClassName>A</b:AssociationClassName>"
                                                  "<b:Role>R</b:Role><b:ResultClassName>RC</b:ResultClassName>"
                                                  "<b:ResultRole>RR</b:ResultRole>"
                                                  "<b:IncludeResultProperty>p</b:IncludeResultProperty>"
                                                  "<b:IncludeResultProperty>q</b:IncludeResultProperty>"
                                                  "<b:IncludeResultProperty>p</b:IncludeResultProperty>"
                                                  "</b:AssociatedInstances>"));
    WXNSmrPtr<WSManCimInfo> info = parsed.context->getWSManCimInfo();
    ASSERT_FALSE(info.IsNull());
    EXPECT_TRUE(info->isAssociatedInstancesOperation());
    EXPECT_FALSE(info->isAssociationInstancesOperation());
    EXPECT_EQ("A", text(info->getAssociationClassName()));
    EXPECT_EQ("R", text(info->getRole()));
    EXPECT_EQ("RC", text(info->getResultClassName()));
    EXPECT_EQ("RR", text(info->getResultRole()));
    EXPECT_EQ(2u, info->getIncludeResultPropertySet().size());
    ASSERT_FALSE(info->getObjectEPR().IsNull());
    EXPECT_EQ("http://far", text(info->getObjectEPR()->getAddressText()));
    ASSERT_FALSE(info->getObjectWsManInfo().IsNull());
    EXPECT_EQ("http://x/CIM_Part", text(info->getObjectWsManInfo()->getResourceURIText()));
    EXPECT_EQ("7", text(info->getFromSelectorSet("Id")));
    EXPECT_EQ(1u, info->getObjectSelectorSet().size());
    // The message's own info is current again, with its own resource.
    EXPECT_EQ("http://x/CIM_Widget", text(parsed.context->getWsManInfo()->getResourceURIText()));
    EXPECT_TRUE(parsed.context->getWsManInfo()->getFromSelectorSet(SOAPString("Id")).IsNull());
}

TEST(WSManCimBinding, AssociationInstances)
{
    Parsed parsed = parseCim(WIDGET_URI, inFilter("<b:AssociationInstances>" + OBJECT +
                                                  "<b:ResultClassName>RC</b:ResultClassName><b:Role>R</b:Role>"
                                                  "</b:AssociationInstances>"));
    WXNSmrPtr<WSManCimInfo> info = parsed.context->getWSManCimInfo();
    EXPECT_TRUE(info->isAssociationInstancesOperation());
    EXPECT_TRUE(info->getAssociationClassName().IsNull());
    EXPECT_EQ("R", text(info->getRole()));
    EXPECT_TRUE(info->getIncludeResultPropertySet().empty());

    EXPECT_TRUE(parseCim(WIDGET_URI, "")
                    .context->getWSManCimInfo()
                    .IsNull());  // no CIM-binding element: no information
}

TEST(WSManCimBinding, Faults)
{
    const std::string b = "b=http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd";
    struct Case {
        std::string header;
        std::string body;
        std::string reason;
        std::string detail;
        std::string subcode = "<none>";
    } cases[] = {
        {WIDGET_URI, inFilter("<b:AssociatedInstances>" + OBJECT + OBJECT + "</b:AssociatedInstances>"),
         "Duplicated tag:b:Object", "<none>"},
        {WIDGET_URI, inFilter("<b:AssociatedInstances><b:Role>a</b:Role><b:Role>b</b:Role></b:AssociatedInstances>"),
         "Duplicated tag:b:Role", "<none>"},
        // Where the grammar has no such element: the schema's violation.
        {WIDGET_URI, "<b:Role>R</b:Role>", GRAMMAR + std::string("b:Role, ") + b, "", "wsman:SchemaValidationError"},
        {WIDGET_URI, "<wsen:Enumerate><b:AssociatedInstances>" + OBJECT + "</b:AssociatedInstances></wsen:Enumerate>",
         "Invalid Object tag", "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue"},
        {ACTION, "<wsen:Enumerate><b:AssociatedInstances>" + OBJECT + "</b:AssociatedInstances></wsen:Enumerate>",
         "Invalid or missing WS-Management information",
         "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue"},
        {"<b:PolymorphismMode>None</b:PolymorphismMode>", "", "s:PolymorphismMode is not a child of Body", "<none>"},
    };
    for (const Case& c : cases) {
        FaultView f = faultOf(envelope(c.header, c.body, BINDING));
        EXPECT_EQ(c.reason, f.reason) << c.body;
        EXPECT_EQ(shownDetail(c.detail), f.detail) << c.body;
        EXPECT_EQ("s:Sender", f.code) << c.body;
        EXPECT_EQ(c.subcode, f.subcode) << c.body;
    }
}

TEST(WSManCimBinding, MethodInput)
{
    const std::string action = "<wsa:Action>http://x/CIM_Widget/Reset</wsa:Action>";
    Parsed parsed = parseCim(action, "<p:Reset_INPUT xmlns:p=\"http://x/CIM_Widget\"><p:A>1</p:A><p:B>x</p:B>"
                                     "<p:A>2</p:A></p:Reset_INPUT>");
    WXNSmrPtr<WSManCimInfo> info = parsed.context->getWSManCimInfo();
    ASSERT_FALSE(info.IsNull());
    std::string parameters;
    for (const auto& p : info->getInputParameterVector())
        parameters += text(p.first) + "=" + text(p.second) + ";";
    EXPECT_EQ("A=1;B=x;A=2;", parameters);
    EXPECT_EQ(3u, info->getInputElementVector().size());
    EXPECT_EQ("Reset", text(info->getMethodName()));
    EXPECT_EQ("p:Reset_INPUT", text(info->getMethodQName()->getQualifiedName()));

    // A default namespace: the method's name gets a prefix of its own.
    parsed = parseCim(action, "<Reset_INPUT xmlns=\" http://x/CIM_Widget \"><A>1</A></Reset_INPUT>");
    info = parsed.context->getWSManCimInfo();
    ASSERT_FALSE(info.IsNull());
    EXPECT_EQ(8u, text(info->getMethodQName()->getPrefix()).size());
    EXPECT_EQ(1u, info->getInputParameterVector().size());

    // A parameter named like a filter element meets no row.
    FaultView f = faultOf(envelope(action, "<p:Reset_INPUT xmlns:p=\"http://x/CIM_Widget\"><p:Role>1</p:Role>"
                                           "</p:Reset_INPUT>",
                                   BINDING));
    EXPECT_EQ(std::string(GRAMMAR) + "p:Role, p=http://x/CIM_Widget", f.reason);
}

TEST(WSManCimBinding, CreateBody)
{
    RepositoryScope repository;
    const std::string header = "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Create</wsa:Action>"
                               "<wsman:ResourceURI>http://x/CIM_Widget</wsman:ResourceURI>"
                               "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">root/cimv2</wsman:Selector>"
                               "</wsman:SelectorSet>";
    Parsed parsed = parseCim(header, "<p:CIM_Widget xmlns:p=\"http://x/CIM_Widget\" "
                                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><p:Name>n</p:Name>"
                                     "<p:Owner><wsa:Address>http://o</wsa:Address><wsa:ReferenceParameters>"
                                     "<wsman:ResourceURI>http://x/CIM_Part</wsman:ResourceURI>"
                                     "</wsa:ReferenceParameters></p:Owner>"
                                     "<p:Part xsi:type=\"p:CIM_Part_Type\"><p:Id>1</p:Id></p:Part></p:CIM_Widget>");
    WXNSmrPtr<WSManCimInfo> info = parsed.context->getWSManCimInfo();
    ASSERT_FALSE(info.IsNull());
    ASSERT_EQ(1u, info->getPropertyEPRVector().size());
    EXPECT_EQ("http://o", text(info->getPropertyEPRVector()[0]->getAddressText()));
    ASSERT_EQ(1u, info->getPropertyEmbeddedInstVector().size());
    EXPECT_EQ("Part", text(info->getPropertyEmbeddedInstVector()[0]->getQname()->getLocalName()));
    EXPECT_EQ("http://x/CIM_Widget", text(parsed.context->getWsManInfo()->getResourceURIText()));
    EXPECT_TRUE(parsed.context->getLookupFault().IsNull());
}

TEST(WSManCimBinding, EmbeddedInstanceLookups)
{
    RepositoryScope repository;
    const std::string body = "<p:X xmlns:p=\"urn:p\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xsi:type=\"p:CIM_Part_Type\"/>";
    FaultView f = faultOf(envelope(WIDGET_URI, body, BINDING));
    EXPECT_EQ("Missing namespace", f.reason);
    EXPECT_EQ("wsa:DestinationUnreachable", f.subcode);

    // A failed lookup is kept for later, not raised during the parse.
    struct Case {
        const char* nameSpace;
        const char* type;
        const char* reason;
    } cases[] = {
        {"root/nowhere", "p:CIM_Part_Type", "getClass: root/nowhere is not a recognized namespace \n"},
        {"root/cimv2", "CIM_Gone_Type", "getClass: The Class CIM_Gone is not recognized in the namespace root/cimv2\n"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parseCim(std::string(WIDGET_URI) +
                                     "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">" + c.nameSpace +
                                     "</wsman:Selector></wsman:SelectorSet>",
                                 std::string("<p:X xmlns:p=\"urn:p\" xmlns:xsi=\"http://www.w3.org/2001/"
                                             "XMLSchema-instance\" xsi:type=\"") +
                                     c.type + "\"/>");
        ASSERT_FALSE(parsed.context->getLookupFault().IsNull()) << c.type;
        FaultView recorded = view(*parsed.context->getLookupFault());
        EXPECT_EQ(c.reason, recorded.reason) << c.type;
        EXPECT_EQ("wsa:DestinationUnreachable", recorded.subcode) << c.type;
        EXPECT_EQ("s:Sender", recorded.code) << c.type;
    }
}
