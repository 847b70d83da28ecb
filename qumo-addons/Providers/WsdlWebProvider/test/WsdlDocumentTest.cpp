// The documents of a class, whole: the stand-alone schema, the schema of
// the WSDL types section and the WSDL document line by line, for a class
// with inherited and redefined properties and methods and Descriptions
// holding markup characters and quotes; and the document of a class
// without methods.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "WsdlTestLog.h"
#include "WsdlTestSupport.h"
#include "WsdlUtil.h"

namespace {

using wsdltest::Classes;

const char* const CLASSES =
    "<Class Name=\"WT_Base\"><Qualifier Name=\"Description\"><Value>base</Value></Qualifier>"
    "<Property Name=\"Id\" Type=\"string\"><Qualifier Name=\"Key\"><Value>true</Value></Qualifier></Property>"
    "<Property Name=\"Note\" Type=\"string\"/>"
    "<Method Name=\"Ping\" Type=\"uint32\"/></Class>"
    "<Class Name=\"WT_Lamp\" BaseClass=\"WT_Base\">"
    "<Qualifier Name=\"Description\"><Value>A lamp &amp; its \"bulb\" &lt;E27&gt;</Value></Qualifier>"
    "<Property Name=\"Note\" Type=\"string\"><Qualifier Name=\"MaxLen\"><Value>8</Value></Qualifier></Property>"
    "<Property Name=\"Watts\" Type=\"uint16[]\"/>"
    "<Method Name=\"Switch\" Type=\"boolean\">"
    "<Qualifier Name=\"Description\"><Value>Turns it &lt;on&gt; &amp; 'off'</Value></Qualifier>"
    "<Parameter Name=\"On\" Type=\"boolean\"><Qualifier Name=\"In\"><Value>true</Value></Qualifier></Parameter>"
    "<Parameter Name=\"Was\" Type=\"boolean\"><Qualifier Name=\"Out\"><Value>true</Value></Qualifier></Parameter>"
    "</Method></Class>"
    "<Class Name=\"WT_Plain\"/>";

const std::string XS = "http://www.w3.org/2001/XMLSchema";
const std::string CIM = "http://schemas.dmtf.org/wbem/wscim/1/common";
const std::string LAMP_NS = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/WT_Lamp";
const std::string ANY_ATTRIBUTE = "<xs:anyAttribute namespace=\"##any\" processContents=\"lax\"/>";

// What both schemas of WT_Lamp hold after their imports.
const std::string LAMP_BODY =
    "<xs:element name=\"Note\" nillable=\"true\"><xs:complexType><xs:simpleContent>"
    "<xs:restriction base=\"cim:cimString\"><xs:maxLength value=\"8\"/>" + ANY_ATTRIBUTE +
    "</xs:restriction></xs:simpleContent></xs:complexType></xs:element>"
    "<xs:element name=\"Watts\" type=\"cim:cimUnsignedShort\" nillable=\"true\"/>"
    "<xs:element name=\"Id\" type=\"cim:cimString\"/>"
    "<xs:complexType name=\"WT_Lamp_Type\"><xs:sequence>"
    "<xs:element ref=\"class:Note\" minOccurs=\"0\"/>"
    "<xs:element ref=\"class:Watts\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
    "<xs:element ref=\"class:Id\"/>"
    "<xs:any namespace=\"##other\" processContents=\"lax\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
    "</xs:sequence>" + ANY_ATTRIBUTE + "</xs:complexType>"
    "<xs:element name=\"WT_Lamp\" type=\"class:WT_Lamp_Type\"/>"
    "<xs:element name=\"Switch_INPUT\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"On\" type=\"cim:cimBoolean\" nillable=\"true\"/></xs:sequence></xs:complexType></xs:element>"
    "<xs:element name=\"Switch_OUTPUT\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Was\" type=\"cim:cimBoolean\" nillable=\"true\"/>"
    "<xs:element name=\"ReturnValue\" type=\"cim:cimBoolean\" nillable=\"true\"/></xs:sequence></xs:complexType></xs:element>"
    "<xs:element name=\"Ping_INPUT\"><xs:complexType><xs:sequence/></xs:complexType></xs:element>"
    "<xs:element name=\"Ping_OUTPUT\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"ReturnValue\" type=\"cim:cimUnsignedInt\" nillable=\"true\"/></xs:sequence></xs:complexType></xs:element>";

const std::string TYPES_SCHEMA =
    "<xs:schema targetNamespace=\"" + LAMP_NS + "\">"
    "<xs:import namespace=\"" + CIM + "\" schemaLocation=\"" + CIM + ".xsd\"/>"
    "<xs:import namespace=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" "
    "schemaLocation=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"/>"
    "<xs:import namespace=\"http://schemas.xmlsoap.org/ws/2004/09/transfer\" "
    "schemaLocation=\"http://schemas.xmlsoap.org/ws/2004/09/transfer/transfer.xsd\"/>"
    "<xs:import namespace=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\" "
    "schemaLocation=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration/enumeration.xsd\"/>"
    "<xs:import namespace=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\" "
    "schemaLocation=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"/>" +
    LAMP_BODY +
    "<xs:element name=\"Get_OUTPUT\" type=\"class:WT_Lamp_Type\"/>"
    "<xs:element name=\"Create_INPUT\" type=\"class:WT_Lamp_Type\"/>"
    "<xs:element name=\"Put_INPUT\" type=\"class:WT_Lamp_Type\"/></xs:schema>";

// The document's lines; "»" stands for a tab.
const char* const LAMP_WSDL = R"(<wsdl:definitions
  name="WT_Lamp_WSDL"
  targetNamespace="http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/WT_Lamp"
  xmlns="http://schemas.xmlsoap.org/wsdl/"
  xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
  xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap12/"
  xmlns:class="http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/WT_Lamp"
  xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing"
  xmlns:wst="http://schemas.xmlsoap.org/ws/2004/09/transfer"
  xmlns:wsen="http://schemas.xmlsoap.org/ws/2004/09/enumeration"
  xmlns:wsman="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
  xmlns:cim="http://schemas.dmtf.org/wbem/wscim/1/common">
  <wsdl:types>
@SCHEMA@
  </wsdl:types>

  <wsdl:message name="Action_HeaderMessage">
     <wsdl:part name="Action_Header" element="wsa:Action"/>
  </wsdl:message>
  <wsdl:message name="To_HeaderMessage">
     <wsdl:part name="To_Header" element="wsa:To"/>
  </wsdl:message>
  <wsdl:message name="ResourceURI_HeaderMessage">
     <wsdl:part name="ResourceURI_Header" element="wsman:ResourceURI"/>
  </wsdl:message>
  <wsdl:message name="MessageID_HeaderMessage">
     <wsdl:part name="MessageID_Header" element="wsa:MessageID"/>
  </wsdl:message>
  <wsdl:message name="ReplyTo_HeaderMessage">
     <wsdl:part name="ReplyTo_Header" element="wsa:ReplyTo"/>
  </wsdl:message>
  <wsdl:message name="SelectorSet_HeaderMessage">
     <wsdl:part name="SelectorSet_Header" element="wsman:SelectorSet"/>
  </wsdl:message>
@METHOD_MESSAGES@


  »<!-- Get messages -->
  »<wsdl:message name="Get_InputMessage"/>
  »<wsdl:message name="Get_OutputMessage">
  »  <wsdl:part name="body" element="class:Get_OUTPUT" />
  »</wsdl:message>

  »<!-- Delete messages -->
  »<wsdl:message name="Delete_InputMessage"/>
  »<wsdl:message name="Delete_OutputMessage"/>

  »<!-- Create messages -->
  »<wsdl:message name="Create_InputMessage">
  »  <wsdl:part name="body" element="class:Create_INPUT" />
  »</wsdl:message>
  »<wsdl:message name="Create_OutputMessage">
  »  <wsdl:part name="body" element="wst:ResourceCreated" />
  »</wsdl:message>

  »<!-- Enumerate messages -->
  »<wsdl:message name="Enumerate_InputMessage">
  »  <wsdl:part name="body" element="wsen:Enumerate" />
  »</wsdl:message>
  »<wsdl:message name="Enumerate_OutputMessage">
  »  <wsdl:part name="body" element="wsen:EnumerateResponse" />
  »</wsdl:message>

  »<!-- Pull messages -->
  »<wsdl:message name="Pull_InputMessage">
  »  <wsdl:part name="body" element="wsen:Pull" />
  »</wsdl:message>
  »<wsdl:message name="Pull_OutputMessage">
  »  <wsdl:part name="body" element="wsen:PullResponse" />
  »</wsdl:message>

  »<!-- Put messages -->
  »<wsdl:message name="Put_InputMessage">
  »  <wsdl:part name="body" element="class:Put_INPUT" />
  »</wsdl:message>
  »<wsdl:message name="Put_OutputMessage"/>


  <wsdl:portType name="@CLASS@_PortType">
@METHOD_OPERATIONS@
    <wsdl:operation name="Get">
      <wsdl:input  name="Get_InputMessage" message="class:Get_InputMessage" />
      <wsdl:output name="Get_OutputMessage" message="class:Get_OutputMessage" />
    </wsdl:operation>
    <wsdl:operation name="Delete">
      <wsdl:input  name="Delete_InputMessage" message="class:Delete_InputMessage" />
      <wsdl:output name="Delete_OutputMessage" message="class:Delete_OutputMessage" />
    </wsdl:operation>
    <wsdl:operation name="Create">
      <wsdl:input  name="Create_InputMessage" message="class:Create_InputMessage" />
      <wsdl:output name="Create_OutputMessage" message="class:Create_OutputMessage" />
    </wsdl:operation>
    <wsdl:operation name="Enumerate">
      <wsdl:input  name="Enumerate_InputMessage" message="class:Enumerate_InputMessage" />
      <wsdl:output name="Enumerate_OutputMessage" message="class:Enumerate_OutputMessage" />
    </wsdl:operation>
    <wsdl:operation name="Pull">
      <wsdl:input  name="Pull_InputMessage" message="class:Pull_InputMessage" />
      <wsdl:output name="Pull_OutputMessage" message="class:Pull_OutputMessage" />
    </wsdl:operation>
    <wsdl:operation name="Put">
      <wsdl:input  name="Put_InputMessage" message="class:Put_InputMessage" />
      <wsdl:output name="Put_OutputMessage" message="class:Put_OutputMessage" />
    </wsdl:operation>
  </wsdl:portType>

  <wsdl:binding name="@CLASS@_Binding" type="class:@CLASS@_PortType">
    <soap:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>
@METHOD_BINDINGS@
@INTRINSIC_BINDINGS@
  </wsdl:binding>

  <wsdl:service name="@CLASS@_Service">
    <wsdl:documentation>@DOCUMENTATION@</wsdl:documentation>
    <wsdl:port name="@CLASS@_Port" binding="class:@CLASS@_Binding">
      <soap:address location="http://h.example:8080/wsman"/>
    </wsdl:port>
  </wsdl:service>

</wsdl:definitions>
)";

std::string headerLines(const char* indent, bool selectorSet)
{
    std::string text;
    for (const char* h : {"Action", "To", "ResourceURI", "MessageID", "ReplyTo", "SelectorSet"}) {
        if (!selectorSet && std::string(h) == "SelectorSet")
            continue;
        text += std::string(indent) + "<soap:header message=\"class:" + h + "_HeaderMessage\" part=\"" + h +
                "_Header\" use=\"literal\"/>\n";
    }
    return text;
}

std::string intrinsicBindings()
{
    const struct {
        const char* name;
        const char* action;
        bool selectorSet;
    } rows[] = {
        {"Get", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get", true},
        {"Delete", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Delete", true},
        {"Create", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create", true},
        {"Enumerate", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate", true},
        {"Pull", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull", false},
        {"Put", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put", true},
    };
    std::string text;
    for (const auto& r : rows)
        text += std::string("      <wsdl:operation name=\"") + r.name + "\">\n"
                "        <soap:operation soapAction=\"" + r.action + "\"/>\n"
                "        <wsdl:input>\n" + headerLines("            ", r.selectorSet) +
                "            <soap:body use=\"literal\"/>\n"
                "        </wsdl:input>\n"
                "        <wsdl:output>\n"
                "            <soap:body use=\"literal\"/>\n"
                "        </wsdl:output>\n"
                "      </wsdl:operation>\n";
    return text;
}

struct Method {
    const char* name;
    const char* documentation;
};

std::string expectedWsdl(const std::string& cls, const std::string& documentation, const std::string& schema,
                         std::initializer_list<Method> methods, const std::string& actionClass)
{
    std::string messages, operations, bindings;
    for (const Method& m : methods) {
        const std::string n = m.name;
        messages += "  <wsdl:message name=\"" + n + "_InputMessage\">\n"
                    "    <wsdl:part name=\"body\" element=\"class:" + n + "_INPUT\"/>\n"
                    "  </wsdl:message>\n"
                    "  <wsdl:message name=\"" + n + "_OutputMessage\">\n"
                    "    <wsdl:part name=\"body\" element=\"class:" + n + "_OUTPUT\"/>\n"
                    "  </wsdl:message>\n\n";
        operations += "    <wsdl:operation name=\"" + n + "\">\n" +
                      (*m.documentation ? "      <wsdl:documentation>" + std::string(m.documentation) +
                                              "</wsdl:documentation>\n"
                                        : std::string()) +
                      "      <wsdl:input name=\"" + n + "_InputMessage\" message=\"class:" + n + "_InputMessage\"/>\n"
                      "      <wsdl:output name=\"" + n + "_OutputMessage\" message=\"class:" + n + "_OutputMessage\"/>\n"
                      "    </wsdl:operation>\n\n";
        bindings += "     <wsdl:operation name=\"" + n + "\">\n"
                    "       <soap:operation soapAction=\"http://schemas.dmtf.org/wbem/ws-cim/1/cim-schema/2/" +
                    actionClass + "/" + n + "\"/>\n"
                    "       <wsdl:input>\n" + headerLines("          ", true) +
                    "          <soap:body parts=\"body\" use=\"literal\"/>\n"
                    "       </wsdl:input>\n"
                    "       <wsdl:output>\n"
                    "          <soap:body parts=\"body\" use=\"literal\"/>\n"
                    "       </wsdl:output>\n"
                    "     </wsdl:operation>\n\n";
    }
    std::string text = LAMP_WSDL;
    auto put = [&text](const std::string& mark, const std::string& value) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    };
    // Each insertion takes the placeholder's whole line.
    put("@METHOD_MESSAGES@\n", messages);
    put("@METHOD_OPERATIONS@\n", operations + "\n");
    put("@METHOD_BINDINGS@\n", bindings + "\n");
    put("@INTRINSIC_BINDINGS@\n", intrinsicBindings() + "\n");
    put("@SCHEMA@", schema);
    put("@DOCUMENTATION@", documentation);
    put("WT_Lamp", cls);
    put("@CLASS@", cls);
    put("»", "\t");
    return text;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

void expectLines(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> e = lines(expected), a = lines(actual);
    for (size_t i = 0; i < e.size() && i < a.size(); ++i)
        ASSERT_EQ(e[i], a[i]) << "line " << i + 1;
    EXPECT_EQ(e.size(), a.size());
    EXPECT_EQ(expected, actual);
}

TEST(WsdlDocument, StandAloneSchemaOfAClass)
{
    Classes classes(CLASSES);
    std::stringstream out;
    EXPECT_TRUE(WsdlUtil::streamXsdDefinitions(out, "http://h.example:8080/root/wt/", classes.list("WT_Lamp")));
    EXPECT_EQ("<xs:schema targetNamespace=\"" + LAMP_NS + "\" xmlns:xs=\"" + XS + "\" xmlns:class=\"" + LAMP_NS +
                  "\" xmlns:cim=\"" + CIM + "\"><xs:import namespace=\"" + CIM + "\" schemaLocation=\"" + CIM +
                  ".xsd\"/>" + LAMP_BODY + "</xs:schema>",
              out.str());
}

TEST(WsdlDocument, TypesSchemaOfAClass)
{
    Classes classes(CLASSES);
    std::stringstream out;
    EXPECT_TRUE(WsdlUtil::streamXsdDefinition(out, classes.get("WT_Lamp")));
    EXPECT_EQ(TYPES_SCHEMA, out.str());
    std::stringstream none;
    EXPECT_FALSE(WsdlUtil::streamXsdDefinition(none, WsdlUtil::ClassPtr()));
    EXPECT_EQ("", none.str());
}

TEST(WsdlDocument, WsdlOfAClassLineByLine)
{
    Classes classes(CLASSES);
    std::stringstream out;
    EXPECT_TRUE(WsdlUtil::streamDefinitions(out, "http://h.example:8080/", "root/wt", classes.list("WT_Lamp")));
    expectLines(expectedWsdl("WT_Lamp", "A lamp &amp; its \"bulb\" &lt;E27&gt;", TYPES_SCHEMA,
                             {{"Switch", "Turns it &lt;on&gt; &amp; 'off'"}, {"Ping", ""}}, "WT_Lamp"),
                out.str());
}

TEST(WsdlDocument, WsdlOfAClassWithoutMethodsOrDescription)
{
    Classes classes(CLASSES);
    std::stringstream schema;
    WsdlUtil::streamXsdDefinition(schema, classes.get("WT_Plain"));
    EXPECT_EQ(std::string::npos, schema.str().find("<xs:any "));
    std::stringstream out;
    EXPECT_TRUE(WsdlUtil::streamDefinitions(out, "http://h.example:8080/", "root/wt", classes.list("WT_Plain")));
    expectLines(expectedWsdl("WT_Plain", "", schema.str(), {}, "WT_Plain"), out.str());
}

}  // namespace
