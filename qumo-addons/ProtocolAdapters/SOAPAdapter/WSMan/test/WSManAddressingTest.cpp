// Request addressing (selectors, nested endpoint references, filter maps)
// and typed values read from request text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CI_Exception.h"
#include "CWexaType.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WSAddressingEPR10.h"
#include "WSManTestSupport.h"

using namespace wsmantest;

namespace {

const char* const EPR_HEAD = "<wsa:EndpointReference><wsa:Address>http://far</wsa:Address><wsa:ReferenceParameters>";
const char* const EPR_TAIL = "</wsa:ReferenceParameters></wsa:EndpointReference>";

std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

// "name=value" per key, values of references as "{Class@ns|keys}" with ns
// "-" when there is no namespace path.
std::string describe(const WSManUtil::PropertyListPtr& keys);

std::string describeName(const WXNSmrPtr<IWexaInstanceName>& name)
{
    std::string ns = name->getNameSpacePath().IsNull()
                         ? "-"
                         : str(name->getNameSpacePath()->getLocalNameSpacePath()) + "#" +
                               str(name->getNameSpacePath()->getHost());
    return "{" + str(name->getClassname()) + "@" + ns + "|" + describe(name->getKeyProperties()) + "}";
}

std::string describe(const WSManUtil::PropertyListPtr& keys)
{
    std::string out;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
    while (it()) {
        const WXNSmrPtr<IWexaProperty>& p = it.key();
        EXPECT_FALSE(p->isKey()) << str(p->getName());
        out += (out.empty() ? "" : ",") + str(p->getName()) + "=";
        if (p->getValue()->getType()->isReference())
            out += describeName(p->getValue()->getReference());
        else
            out += str(p->getValue()->toString());
    }
    return out;
}

std::string selector(const std::string& name, const std::string& content)
{
    return "<wsman:Selector Name=\"" + name + "\">" + content + "</wsman:Selector>";
}

std::string reference(const std::string& uri, const std::string& selectors)
{
    return EPR_HEAD + std::string("<wsman:ResourceURI>") + uri + "</wsman:ResourceURI><wsman:SelectorSet>" +
           selectors + "</wsman:SelectorSet>" + EPR_TAIL;
}

Parsed request(const std::string& selectors)
{
    return parse(envelope("<wsman:ResourceURI>http://x/y/CIM_ComputerSystem</wsman:ResourceURI>"
                          "<wsman:SelectorSet>" +
                              selectors + "</wsman:SelectorSet>",
                          ""));
}

}  // namespace

TEST(WSManAddressing, HeaderSelectors)
{
    struct Case {
        const char* what;
        std::string selectors;
        std::string keys;
        std::string nameSpace;
    } cases[] = {
        {"the request's order, texts as received",
         selector("Name", "a&amp;b&lt;") + selector("CreationClassName", "C"), "Name=a&b<,CreationClassName=C",
         "<null>"},
        // A name given twice stays twice, for the operation handler's check.
        {"a name given twice", selector("Name", "a") + selector("NAME", "b"), "Name=a,NAME=b", "<null>"},
        {"only the namespace", selector("__cimnamespace", "root/cimv2"), "", "root/cimv2"},
        {"empty selector", selector("Name", "") + selector("__cimnamespace", "ns"), "Name=", "ns"},
        // The header keeps no namespace path; inside the reference texts are
        // escaped, keys in document order, with a path of the inner namespace.
        {"nested reference",
         selector("Owner", reference("http://h/CIM_Disk", selector("Z", "1&amp;2") + selector("A", "b") +
                                                              selector("__cimnamespace", "root/in") +
                                                              selector("Inner", reference("urn:x/CIM_Leaf", selector(
                                                                                                  "Id", "7"))))),
         "Owner={CIM_Disk@-|Z=1&amp;2,A=b,Inner={CIM_Leaf@#|Id=7}}", "<null>"},
    };
    for (const Case& c : cases) {
        Parsed parsed = request(c.selectors);
        WXNSmrPtr<WSManagementInfo> info = parsed.context->getWsManInfo();
        EXPECT_EQ("CIM_ComputerSystem", text(info->getTargetCIMClass())) << c.what;
        EXPECT_EQ(c.keys, describe(WSManUtil::wsmanSelectorSetToPropertyList(info))) << c.what;
        EXPECT_EQ(c.nameSpace, text(parsed.context->getCimNameSpace())) << c.what;
    }
}

TEST(WSManAddressing, ReferenceParts)
{
    Parsed parsed = request(selector(
        "Owner", reference("http://h/a/CIM_Disk", selector("__cimnamespace", "root/a&amp;b") + selector("K", "v"))));
    WXNSmrPtr<WSManagementInfo> info = parsed.context->getWsManInfo();
    WXNSmrPtr<WSAddressingEPR> epr = info->getSelectorEpr("Owner");
    ASSERT_FALSE(epr.IsNull());
    EXPECT_EQ("CIM_Disk", str(WSManUtil::getEPRResourceURI(epr, parsed.message)));
    EXPECT_EQ("root/a&amp;b", str(WSManUtil::getEPRNameSpace(epr, parsed.message)));
    EXPECT_EQ("K=v", describe(WSManUtil::eprSelectoSetToPropertyList(epr, parsed.message)));

    // No reference parameters: no class, namespace or keys.
    WXNSmrPtr<WSAddressingEPR> bare(new WSAddressingEPR10());
    bare->setEPRRoot(SOAPElement::makeElement("EndpointReference", "wsa", "http://www.w3.org/2005/08/addressing"));
    EXPECT_EQ("", str(WSManUtil::getEPRResourceURI(bare, info)));
    EXPECT_EQ("", str(WSManUtil::getEPRNameSpace(bare, info)));
    EXPECT_EQ("", describe(WSManUtil::eprSelectoSetToPropertyList(bare, info)));
    EXPECT_EQ("", describe(WSManUtil::extractSelectorSetFrom(WXNSmrPtr<SOAPElement>(), info)));
}

// A selector set element (built in memory, past the parser's own limit)
// whose selector "Ref" holds a reference to a set of the same shape, depth
// times over.
WXNSmrPtr<SOAPElement> nestedSets(int depth)
{
    const char* const wsa = "http://www.w3.org/2005/08/addressing";
    const char* const wsman = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd";
    WXNSmrPtr<SOAPElement> set = SOAPElement::makeElement("SelectorSet", "wsman", wsman);
    set->addNamespaceDeclaration("wsman", wsman);
    WXNSmrPtr<SOAPElement> id = SOAPElement::makeElement("Selector", "wsman", wsman);
    id->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("Name")), "Level");
    id->setTextValue(std::to_string(depth));
    set->addChildElement(id);
    if (depth == 0)
        return set;
    WXNSmrPtr<SOAPElement> ref = SOAPElement::makeElement("Selector", "wsman", wsman);
    ref->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("Name")), "Ref");
    WXNSmrPtr<SOAPElement> epr = SOAPElement::makeElement("EndpointReference", "wsa", wsa);
    WXNSmrPtr<SOAPElement> params = SOAPElement::makeElement("ReferenceParameters", "wsa", wsa);
    WXNSmrPtr<SOAPElement> uri = SOAPElement::makeElement("ResourceURI", "wsman", wsman);
    uri->setTextValue("urn:c/C_" + std::to_string(depth));
    params->addChildElement(uri);
    params->addChildElement(nestedSets(depth - 1));
    epr->addChildElement(params);
    ref->addChildElement(epr);
    set->addChildElement(ref);
    return set;
}

TEST(WSManAddressing, SameNameNestingStaysPerLevelAndIsBounded)
{
    WXNSmrPtr<WSManagementInfo> info = request(selector("Name", "x")).context->getWsManInfo();
    // Each level resolves its own "Ref", never an outer one.
    EXPECT_EQ("Level=2,Ref={C_2@#|Level=1,Ref={C_1@#|Level=0}}",
              describe(WSManUtil::extractSelectorSetFrom(nestedSets(2), info)));
    EXPECT_NO_THROW(WSManUtil::extractSelectorSetFrom(nestedSets(WSManUtil::MAX_SELECTOR_EPR_DEPTH), info));
    try {
        WSManUtil::extractSelectorSetFrom(nestedSets(WSManUtil::MAX_SELECTOR_EPR_DEPTH + 1), info);
        ADD_FAILURE() << "no fault past the depth limit";
    } catch (const SOAPException& e) {
        FaultView f = view(e);
        EXPECT_EQ("s:Sender", f.code);
        EXPECT_EQ("wsman:InvalidSelectors", f.subcode);
    }
}

TEST(WSManAddressing, ConversionsForOperationBases)
{
    EXPECT_EQ("http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Foo", WSManUtil::getResourceUri("any/ns", "CIM_Foo"));

    WSManagementInfo::SelectorList selectors;
    selectors.emplace_back("a&b", SOAPStringPtr(new SOAPString("x<y")));
    selectors.emplace_back("none", SOAPStringPtr());
    WXNSmrPtr<WXNValMap<WXNString, WXNString> > map = WSManUtil::toFilterMap(selectors);
    WXNString value;
    ASSERT_TRUE(map->find("a&amp;b", value));
    EXPECT_EQ("x&lt;y", str(value));
    ASSERT_TRUE(map->find("none", value));
    EXPECT_EQ("", str(value));

    WSManUtil::NameListPtr names = WSManUtil::toPropertyList({"b", "A", "a&b"});
    ASSERT_EQ(3u, names->entries());
    EXPECT_EQ("A", str(names->at(0)));
    EXPECT_EQ("a&b", str(names->at(1)));
    EXPECT_EQ("b", str(names->at(2)));
    // Nothing selected is the whole instance, not an instance without properties.
    EXPECT_TRUE(WSManUtil::toPropertyList({}).IsNull());
}

TEST(WSManTypedValues, AtomicTexts)
{
    const int RANGE = 51513;
    const int SYNTAX = 51498;
    struct Case {
        const char* type;
        const char* text;
        const char* value;  // the value's text when read
        int error;          // else the error number
        const char* bounds; // a text the error names
    } cases[] = {
        {"UINT8", "255", "255", 0, ""},
        {"uint8", "256", nullptr, RANGE, "between 0 and 255"},
        {"uint8", "-1", nullptr, RANGE, "between 0 and 255"},
        {"uint8", "abc", nullptr, SYNTAX, "uint8"},
        {"uint8", "12abc", nullptr, SYNTAX, "uint8"},
        {"uint8", "", nullptr, SYNTAX, "uint8"},
        {"sint8", " -128 ", "-128", 0, ""},
        {"sint8", "+5", "5", 0, ""},
        {"sint8", "128", nullptr, RANGE, "between -128 and 127"},
        {"sint16", "-32769", nullptr, RANGE, "between -32768 and 32767"},
        {"uint16", "65535", "65535", 0, ""},
        {"sint32", "\t7", "7", 0, ""},
        {"uint32", "4294967296", nullptr, RANGE, "between 0 and 4294967295"},
        {"sint64", "9223372036854775807", "9223372036854775807", 0, ""},
        {"sint64", "9223372036854775808", nullptr, RANGE, "between -9223372036854775808 and 9223372036854775807"},
        {"sint64", "+1", "1", 0, ""},
        {"sint64", "01", "1", 0, ""},
        {"sint64", "-0", "0", 0, ""},
        {"uint64", "007", "7", 0, ""},
        // No sign stripped: a negative or doubled sign is no uint64.
        {"uint64", "-1073741824", nullptr, RANGE, "between 0 and 18446744073709551615"},
        {"uint64", "-1", nullptr, RANGE, "between 0 and 18446744073709551615"},
        {"uint64", "--5", nullptr, SYNTAX, "uint64"},
        {"uint64", "0-5", nullptr, SYNTAX, "uint64"},
        {"uint64", "-0", "0", 0, ""},
        {"uint64", "+5", "5", 0, ""},
        {"uint64", "18446744073709551616", nullptr, RANGE, "between 0 and 18446744073709551615"},
        // XML Schema's booleans, the words in any letter case, and nothing else.
        {"boolean", "true", "true", 0, ""},
        {"boolean", "TRUE", "true", 0, ""},
        {"boolean", "False", "false", 0, ""},
        {"boolean", "1", "true", 0, ""},
        {"boolean", "0", "false", 0, ""},
        {"boolean", "T", nullptr, SYNTAX, "boolean"},
        {"boolean", "abc", nullptr, SYNTAX, "boolean"},
        {"boolean", "yes", nullptr, SYNTAX, "boolean"},
        {"boolean", "", nullptr, SYNTAX, "boolean"},
        {"real64", "1e999", nullptr, SYNTAX, "real64"},
        {"real32", "1e39", nullptr, SYNTAX, "real32"},
        {"datetime", "20240101000000.000000+000", "20240101000000.000000+000", 0, ""},
        {"datetime", "2024-01-31T12:00:00Z", "20240131120000.000000-000", 0, ""},
        {"datetime", "20241301000000.000000+000", nullptr, SYNTAX, "datetime"},
        // A string is stored as received: the reply's printer escapes it.
        {"string", "a&b <c> \"d\"\t", "a&b <c> \"d\"\t", 0, ""},
        {"String", "", "", 0, ""},
        {"char16", "q", "q", 0, ""},
        {"char16", "&", "&", 0, ""},
        {"char16", "qq", nullptr, SYNTAX, "char16"},
    };
    for (const Case& c : cases) {
        CWexaType type(c.type, true, false, false, false, false);
        if (c.error == 0) {
            WXNSmrPtr<IWexaValue> v = WSManUtil::parseAtomicValue(type, c.text, false);
            ASSERT_FALSE(v.IsNull()) << c.type << " " << c.text;
            EXPECT_EQ(c.value, str(v->toString())) << c.type << " " << c.text;
            continue;
        }
        try {
            WSManUtil::parseAtomicValue(type, c.text, false);
            ADD_FAILURE() << "read " << c.type << " " << c.text;
        } catch (const CI_Exception& e) {
            EXPECT_EQ(c.error, static_cast<int>(e.getCode())) << c.type << " " << c.text;
            EXPECT_NE(std::string(e.asString(400).data()).find(c.bounds), std::string::npos)
                << c.type << " " << c.text << ": " << e.asString(400).data();
        }
        EXPECT_TRUE(WSManUtil::parseAtomicValue(type, c.text, true).IsNull()) << c.type << " " << c.text;
    }
    WXNSmrPtr<SOAPElement> empty = SOAPElement::makeElement("X", "", "");
    EXPECT_TRUE(WSManUtil::makeAtomicValue(*CWexaType::uint8, empty).IsNull());
}

TEST(WSManTypedValues, Trim)
{
    SOAPString s = "\r\n\t x y \v\f";
    WSManUtil::trim(s);
    EXPECT_EQ("x y", s);
    s = " \n";
    WSManUtil::trim(s);
    EXPECT_EQ("", s);
}
