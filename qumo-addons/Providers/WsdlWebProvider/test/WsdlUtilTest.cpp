// The schema generator over real class metadata: the two type maps, the
// restrictions of MaxLen and ValueMap (enumeration, range and gap forms),
// nillable and the occurrences by Key, Required and arrays, In and Out,
// and the stand-alone and types schemas of a class, whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CWexaType.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "WsdlTestLog.h"
#include "WsdlTestSupport.h"
#include "WsdlUtil.h"

namespace {

using wsdltest::Classes;
using wsdltest::str;
using wsdltest::valueMap;

const std::string ANY_ATTRIBUTE = "<xs:anyAttribute namespace=\"##any\" processContents=\"lax\"/>";

std::string printed(const WsdlUtil::ElementPtr& root)
{
    std::ostringstream out;
    root->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

WsdlUtil::ElementPtr schemaRoot()
{
    return SOAPElement::makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName("schema", "xs")));
}

// The element definition of the class's property P, without the root.
std::string propertyElement(const std::string& property)
{
    Classes classes("<Class Name=\"WT_P\">" + property + "</Class>");
    WsdlUtil::ElementPtr root = schemaRoot();
    IPropertyDefIteratorRef defs = classes.get("WT_P")->getPropertyDefs(true);
    WsdlUtil::addPropertyElement(root, defs->next());
    const std::string text = printed(root);
    return text.substr(std::string("<xs:schema>").size(),
                       text.size() - std::string("<xs:schema></xs:schema>").size());
}

std::string restricted(const std::string& restriction, bool nillable = true)
{
    return std::string("<xs:element name=\"P\"") + (nillable ? " nillable=\"true\"" : "") +
           "><xs:complexType><xs:simpleContent>" + restriction +
           "</xs:simpleContent></xs:complexType></xs:element>";
}

std::string group(const char* base, std::initializer_list<const char*> values)
{
    std::string text = std::string("<xs:simpleType><xs:restriction base=\"") + base + "\">";
    for (const char* v : values)
        text += std::string("<xs:enumeration value=\"") + v + "\"/>";
    return text + "</xs:restriction></xs:simpleType>";
}

std::string range(const char* base, const char* lower, const char* upper)
{
    std::string text = std::string("<xs:simpleType><xs:restriction base=\"") + base + "\"";
    if (*lower == '\0' && *upper == '\0')
        return text + "/></xs:simpleType>";
    text += ">";
    if (*lower != '\0')
        text += std::string("<xs:minInclusive value=\"") + lower + "\"/>";
    if (*upper != '\0')
        text += std::string("<xs:maxInclusive value=\"") + upper + "\"/>";
    return text + "</xs:restriction></xs:simpleType>";
}

std::string unionOf(const std::string& members)
{
    return "<xs:restriction base=\"cim:cimAnySimpleType\"><xs:simpleType><xs:union>" + members +
           "</xs:union></xs:simpleType>" + ANY_ATTRIBUTE + "</xs:restriction>";
}

TEST(WsdlUtil, TypeMaps)
{
    const struct {
        const char* name;
        bool reference, array, object;
        const char* xs;
        const char* cim;
    } cases[] = {
        {"WT_Any", true, false, false, "cim:cimReference", "cim:cimReference"},
        {"WT_Any", true, true, false, "cim:cimReference", "cim:cimReference"},
        {"string", false, false, false, "xs:string", "cim:cimString"},
        {"char16", false, false, false, "xs:string", "cim:cimChar16"},
        {"datetime", false, false, false, "xs:dateTime", "cim:cimDateTime"},
        {"real64", false, false, false, "xs:double", "cim:cimDouble"},
        {"real32", false, false, false, "xs:float", "cim:cimFloat"},
        {"boolean", false, false, false, "xs:boolean", "cim:cimBoolean"},
        {"Boolean", false, false, false, "xs:boolean", "cim:cimBoolean"},
        {"BOOLEAN", false, false, false, "xs:boolean", "cim:cimBoolean"},
        {"sint64", false, false, false, "xs:long", "cim:cimLong"},
        {"uint64", false, false, false, "xs:unsignedLong", "cim:cimUnsignedLong"},
        {"sint32", false, false, false, "xs:int", "cim:cimInt"},
        {"uint32", false, false, false, "xs:unsignedInt", "cim:cimUnsignedInt"},
        {"sint16", false, false, false, "xs:short", "cim:cimShort"},
        {"uint16", false, false, false, "xs:unsignedShort", "cim:cimUnsignedShort"},
        {"uint16", false, true, false, "xs:unsignedShort", "cim:cimUnsignedShort"},
        {"sint8", false, false, false, "xs:byte", "cim:cimByte"},
        {"uint8", false, false, false, "xs:unsignedByte", "cim:cimUnsignedByte"},
        {"uint8", false, true, false, "xs:unsignedByte", "cim:cimUnsignedByte"},
        {"WT_Part", false, false, true, "xs:anyType", "xs:anyType"},
        {"WT_Part", false, false, false, "NA", "NA"},
        {"uint128", false, false, false, "NA", "NA"},
    };
    for (const auto& c : cases) {
        const CWexaType type(c.name, !c.reference && !c.object, c.reference, c.array, false, c.object);
        EXPECT_EQ(c.xs, str(WsdlUtil::getWsXsType(type))) << c.name << " " << c.reference << c.array << c.object;
        EXPECT_EQ(c.cim, str(WsdlUtil::getWsCimType(type))) << c.name << " " << c.reference << c.array << c.object;
    }
}

TEST(WsdlUtil, RestrictionsOfValueMapAndMaxLen)
{
    const char* us = "xs:unsignedShort";
    const struct {
        std::string property;
        std::string element;
    } cases[] = {
        {valueMap("P", "uint8", {"2", "0x10", "5"}),
         restricted("<xs:restriction base=\"cim:cimUnsignedByte\"><xs:enumeration value=\"2\"/>"
                    "<xs:enumeration value=\"16\"/><xs:enumeration value=\"5\"/>" + ANY_ATTRIBUTE +
                    "</xs:restriction>")},
        {valueMap("P", "string", {"A", "0x1"}),
         restricted("<xs:restriction base=\"cim:cimString\"><xs:enumeration value=\"A\"/>"
                    "<xs:enumeration value=\"0x1\"/>" + ANY_ATTRIBUTE + "</xs:restriction>")},
        {valueMap("P", "uint16", {"1", "3..5", "7"}),
         restricted(unionOf(group(us, {"1"}) + range(us, "3", "5") + group(us, {"7"})))},
        {valueMap("P", "uint16", {"1", "5.."}), restricted(unionOf(group(us, {"1"}) + range(us, "5", "")))},
        {valueMap("P", "uint16", {"0", "2", "..", "10"}),
         restricted(unionOf(group(us, {"0", "2"}) + "<xs:simpleType><xs:union>" + group(us, {"1"}) +
                            range(us, "3", "9") + "</xs:union></xs:simpleType>" + group(us, {"10"})))},
        {valueMap("P", "uint16", {"0", "5", "2", "..", "10"}),
         restricted(unionOf(group(us, {"0", "5", "2"}) + range(us, "3", "9") + group(us, {"10"})))},
        {valueMap("P", "uint16", {"0", "1", "2", "..", "0x8000.."}),
         restricted(unionOf(group(us, {"0", "1", "2"}) + range(us, "3", "32767") + range(us, "32768", "")))},
        {valueMap("P", "uint32", {"0x10..0x1F", "..", "0x30"}),
         restricted(unionOf(range("xs:unsignedInt", "16", "31") +
                            "<xs:simpleType><xs:union>" +
                            group("xs:unsignedInt", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                                     "12", "13", "14", "15"}) +
                            range("xs:unsignedInt", "17", "47") + "</xs:union></xs:simpleType>" +
                            group("xs:unsignedInt", {"48"})))},
        {valueMap("P", "string", {"a", "1..3"}),
         restricted(unionOf(group("xs:string", {"a"}) + range("cim:cimString", "1", "3")))},
        // A range first in the list has no lower bound.
        {valueMap("P", "uint16", {"..", "5"}), restricted(unionOf(range(us, "", "4") + group(us, {"5"})))},
        {valueMap("P", "uint16", {"..3", "7"}), restricted(unionOf(range(us, "", "3") + group(us, {"7"})))},
        {valueMap("P", "uint16", {".."}), restricted(unionOf(range(us, "", "")))},
        {"<Property Name=\"P\" Type=\"string\"><Qualifier Name=\"MaxLen\"><Value>256</Value></Qualifier></Property>",
         restricted("<xs:restriction base=\"cim:cimString\"><xs:maxLength value=\"256\"/>" + ANY_ATTRIBUTE +
                    "</xs:restriction>")},
        {"<Property Name=\"P\" Type=\"string\"><Qualifier Name=\"MaxLen\"><Value>8</Value></Qualifier>"
         "<Qualifier Name=\"ValueMap\"><Value>x</Value></Qualifier>"
         "<Qualifier Name=\"Key\"><Value>true</Value></Qualifier></Property>",
         restricted("<xs:restriction base=\"cim:cimString\"><xs:enumeration value=\"x\"/>" + ANY_ATTRIBUTE +
                        "</xs:restriction>",
                    false)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.element, propertyElement(c.property)) << c.property;
}

TEST(WsdlUtil, EnumerationOfAnEmptyArrayOrOfNoArray)
{
    WsdlUtil::ElementPtr root = schemaRoot();
    const CWexaType type("uint16", true, false, false, false, false);
    const CWexaValue empty(WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >(new WXNValSlist<WXNSmrPtr<IWexaValue> >()),
                           CWexaType::string);
    WsdlUtil::addRestrictionValueMapChildElement(root, type, empty, false, 0);
    const CWexaValue scalar(WXNString("1"));
    WsdlUtil::addRestrictionValueMapChildElement(root, type, scalar, false, 0);
    EXPECT_EQ("<xs:schema><xs:restriction base=\"cim:cimUnsignedShort\"/></xs:schema>", printed(root));
}

TEST(WsdlUtil, NillableAndOccurrencesByKeyRequiredAndArrays)
{
    auto q = [](const char* name, const char* value) {
        return std::string("<Qualifier Name=\"") + name + "\"><Value>" + value + "</Value></Qualifier>";
    };
    const struct {
        std::string type;
        std::string qualifiers;
        const char* element;
        const char* reference;
    } cases[] = {
        {"uint16", q("Key", "true"), "<xs:element name=\"P\" type=\"cim:cimUnsignedShort\"/>",
         "<xs:element ref=\"class:P\"/>"},
        {"uint16", "", "<xs:element name=\"P\" type=\"cim:cimUnsignedShort\" nillable=\"true\"/>",
         "<xs:element ref=\"class:P\" minOccurs=\"0\"/>"},
        {"uint16", q("Key", "false"), "<xs:element name=\"P\" type=\"cim:cimUnsignedShort\" nillable=\"true\"/>",
         "<xs:element ref=\"class:P\" minOccurs=\"0\"/>"},
        {"string", q("Required", "true"), "<xs:element name=\"P\" type=\"cim:cimString\"/>",
         "<xs:element ref=\"class:P\"/>"},
        {"string[]", "", "<xs:element name=\"P\" type=\"cim:cimString\" nillable=\"true\"/>",
         "<xs:element ref=\"class:P\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"},
        {"string[]", q("Key", "true"), "<xs:element name=\"P\" type=\"cim:cimString\" nillable=\"true\"/>",
         "<xs:element ref=\"class:P\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"},
        {"REF WT_P", q("Key", "true"), "<xs:element name=\"P\" type=\"cim:cimReference\"/>",
         "<xs:element ref=\"class:P\"/>"},
    };
    for (const auto& c : cases) {
        const std::string property = "<Property Name=\"P\" Type=\"" + c.type + "\">" + c.qualifiers + "</Property>";
        EXPECT_EQ(c.element, propertyElement(property)) << property;
        Classes classes("<Class Name=\"WT_P\">" + property + "</Class>");
        WsdlUtil::ElementPtr root = schemaRoot();
        WsdlUtil::addClassStructureElement(root, classes.get("WT_P"));
        EXPECT_EQ("<xs:schema><xs:complexType name=\"WT_P_Type\"><xs:sequence>" + std::string(c.reference) +
                      "<xs:any namespace=\"##other\" processContents=\"lax\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
                      "</xs:sequence>" + ANY_ATTRIBUTE +
                      "</xs:complexType><xs:element name=\"WT_P\" type=\"class:WT_P_Type\"/></xs:schema>",
                  printed(root))
            << property;
    }
}

TEST(WsdlUtil, ParametersByInOutKeyRequiredAndRestrictions)
{
    Classes classes(
        "<Class Name=\"WT_M\"><Method Name=\"Go\" Type=\"sint32\">"
        "<Parameter Name=\"A\" Type=\"uint8\"><Qualifier Name=\"In\"><Value>true</Value></Qualifier>"
        "<Qualifier Name=\"Key\"><Value>false</Value></Qualifier><Qualifier Name=\"Required\"><Value>false</Value></Qualifier></Parameter>"
        "<Parameter Name=\"B\" Type=\"uint8\"><Qualifier Name=\"In\"><Value>true</Value></Qualifier>"
        "<Qualifier Name=\"Key\"><Value>true</Value></Qualifier></Parameter>"
        "<Parameter Name=\"C\" Type=\"string[]\"><Qualifier Name=\"In\"><Value>true</Value></Qualifier>"
        "<Qualifier Name=\"Out\"><Value>true</Value></Qualifier><Qualifier Name=\"MaxLen\"><Value>4</Value></Qualifier></Parameter>"
        "<Parameter Name=\"D\" Type=\"uint16\"><Qualifier Name=\"Out\"><Value>true</Value></Qualifier>"
        "<Qualifier Name=\"ValueMap\"><Value>1</Value><Value>0x2</Value></Qualifier></Parameter>"
        "<Parameter Name=\"E\" Type=\"string\"><Qualifier Name=\"In\"><Value>false</Value></Qualifier></Parameter>"
        "</Method></Class>");
    WsdlUtil::ElementPtr root = schemaRoot();
    WsdlUtil::addMethodsElement(root, classes.get("WT_M"));
    const std::string c = "<xs:element name=\"C\" nillable=\"true\"><xs:complexType><xs:simpleContent>"
                          "<xs:restriction base=\"cim:cimString\"><xs:maxLength value=\"4\"/>" +
                          ANY_ATTRIBUTE + "</xs:restriction></xs:simpleContent></xs:complexType></xs:element>";
    EXPECT_EQ("<xs:schema><xs:element name=\"Go_INPUT\"><xs:complexType><xs:sequence>"
              "<xs:element name=\"A\" type=\"cim:cimUnsignedByte\"/>"
              "<xs:element name=\"B\" type=\"cim:cimUnsignedByte\" nillable=\"true\"/>" +
                  c +
                  "</xs:sequence></xs:complexType></xs:element>"
                  "<xs:element name=\"Go_OUTPUT\"><xs:complexType><xs:sequence>" +
                  c +
                  "<xs:element name=\"D\" nillable=\"true\"><xs:complexType><xs:simpleContent>"
                  "<xs:restriction base=\"cim:cimUnsignedShort\"><xs:enumeration value=\"1\"/>"
                  "<xs:enumeration value=\"2\"/>" +
                  ANY_ATTRIBUTE +
                  "</xs:restriction></xs:simpleContent></xs:complexType></xs:element>"
                  "<xs:element name=\"ReturnValue\" type=\"cim:cimInt\" nillable=\"true\"/>"
                  "</xs:sequence></xs:complexType></xs:element></xs:schema>",
              printed(root));
}

}  // namespace
