// Instances, named instances and properties read from CIM-XML fragments.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "RegisteredClassTestUtil.h"
#include "CWexaClientIndicationManager.h"
#include "CWexaValue.h"
#include "IWexaNameSpacePath.h"
#include "IWexaRepository.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMSimpleRq.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMPropertyArray.h"
#include "WXNCIMPropertyValue.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValue.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"
#include "WexaProviderPluginManager.h"

namespace {

std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data(), s.length()); }

// Stands where a message or parameter would: starts an instance or named
// instance reader at its element and records what it sees itself.
class RootReader : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    explicit RootReader(WXNSAX& sax) : _sax(sax) { WXNCIMHandOver::takeOver(sax, *this, *this); }

    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
    {
        if (WXNCIMHandOver::is(name, WXNCIMStrings::INSTANCE)) {
            instances.push_back(WXNSmrPtr<WXNCIMInstance>(new WXNCIMInstance(
                WXNCIMHandOver::attribute(attributes, WXNCIMStrings::CLASSNAME), _sax, *this, *this,
                WXNSmrPtr<IWexaInstanceName>())));
        } else if (WXNCIMHandOver::is(name, WXNCIMStrings::VALUEDOTNAMEDINSTANCE) ||
                   WXNCIMHandOver::is(name, WXNCIMStrings::VALUEDOTOBJECTWITHPATH)) {
            named.push_back(WXNSmrPtr<WXNCIMNamedInstance>(new WXNCIMNamedInstance(_sax, *this, *this)));
        } else {
            seen.push_back("S:" + str(name));
        }
        return true;
    }
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList&) override
    {
        seen.push_back("E:" + str(name));
        return true;
    }
    bool processBody(const WXNString& text) override
    {
        seen.push_back("B:" + str(text));
        return true;
    }

    std::vector<WXNSmrPtr<WXNCIMInstance> > instances;
    std::vector<WXNSmrPtr<WXNCIMNamedInstance> > named;
    std::vector<std::string> seen;

private:
    WXNSAX& _sax;
};

// The stream, the facade and the root live as long as the readers.
struct Doc {
    explicit Doc(const std::string& xml) : in(xml), sax(in), root(sax) { sax.parse(); }

    WXNCIMInstance& instance(size_t i = 0)
    {
        EXPECT_LT(i, root.instances.size());
        return *root.instances.at(i);
    }
    WXNCIMNamedInstance& named(size_t i = 0)
    {
        EXPECT_LT(i, root.named.size());
        return *root.named.at(i);
    }

    std::istringstream in;
    WXNSAX sax;
    RootReader root;
};

std::string wrapRoot(const std::string& body) { return "<ROOT>" + body + "</ROOT>"; }

// The root got the events back after the reader ended: these are all it saw.
void expectRootSaw(const Doc& doc, const std::vector<std::string>& expected)
{
    EXPECT_EQ(expected, doc.root.seen);
}

const char* const kDisk =
    "<VALUE.NAMEDINSTANCE>"
    "<INSTANCENAME CLASSNAME=\"CIM_Disk\">"
    "<KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\">d1</KEYVALUE></KEYBINDING>"
    "<KEYBINDING NAME=\"Host\"><KEYVALUE VALUETYPE=\"string\">h1</KEYVALUE></KEYBINDING>"
    "</INSTANCENAME>"
    "<INSTANCE CLASSNAME=\"Ignored_Class\">"
    "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>d1</VALUE></PROPERTY>"
    "<PROPERTY NAME=\"Size\" TYPE=\"uint64\"><VALUE>1024</VALUE></PROPERTY>"
    "</INSTANCE>"
    "</VALUE.NAMEDINSTANCE>";

class CountingSubscriber : public IWexaSubscriber
{
};

// Knows one class, in one namespace, whose property Target is a reference
// held in a string.
class HolderRepository : public IWexaRepository
{
public:
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        asked.push_back(str(nameSpace) + ":" + str(className));
        if (!nameSpace.equals("root/cimv2") || !className.equalsIgnoreCase("CIM_Holder"))
            return WXNSmrPtr<IWexaClass>();
        nodes.push_back(registeredClass(nameSpace, "CIM_Holder", {"Target", "Label"}, {"Target"}));
        return nodes.back()->getClassDef();
    }

    std::vector<std::string> asked;
    std::vector<WXNSmrPtr<WexaProviderList> > nodes;
};

}  // namespace

TEST(WxnCimInstance, PropertiesAreKeptNewestFirst)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"CIM_Foo\">"
                     "<PROPERTY NAME=\"A\" TYPE=\"string\"><VALUE>a</VALUE></PROPERTY>"
                     "<PROPERTY NAME=\"B\" TYPE=\"uint32\"><VALUE>7</VALUE></PROPERTY>"
                     "</INSTANCE><AFTER/>"));
    WXNCIMInstance& instance = doc.instance();
    EXPECT_EQ("CIM_Foo", str(instance.getClassName()));
    EXPECT_EQ(2u, instance.getNumberOfProperties(false));
    WXNSmrPtr<IWexaProperty> first = instance.getPropertyAt(0, false);
    WXNSmrPtr<IWexaProperty> second = instance.getPropertyAt(1, false);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_EQ("B", str(first->getName()));
    EXPECT_EQ(7u, first->getValue()->getAsUInt());
    EXPECT_EQ("uint32", str(first->getType()->getName()));
    EXPECT_EQ("A", str(second->getName()));
    EXPECT_EQ("a", str(second->getValue()->getAsString()));
    EXPECT_TRUE(instance.getPropertyAt(2, false).IsNull());
    EXPECT_TRUE(instance.getPropertyAt(3, false).IsNull());
    // The copies are new objects sharing the stored value.
    WXNSmrPtr<IWexaProperty> again = instance.getPropertyAt(0, false);
    EXPECT_NE(first.Get(), again.Get());
    EXPECT_EQ(first->getValue().Get(), again->getValue().Get());
    // The root got the events back after INSTANCE ended.
    expectRootSaw(doc, {"S:ROOT", "S:AFTER", "E:AFTER", "E:ROOT"});
}

TEST(WxnCimInstance, PropertyByNameTakesTheLastTypedOneIgnoringCase)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"CIM_Foo\">"
                     "<PROPERTY NAME=\"Caption\" TYPE=\"string\"><VALUE>first</VALUE></PROPERTY>"
                     "<PROPERTY NAME=\"Caption\" TYPE=\"string\"><VALUE>second</VALUE></PROPERTY>"
                     "<PROPERTY NAME=\"Empty\" TYPE=\"string\"><VALUE></VALUE></PROPERTY>"
                     "<PROPERTY NAME=\"Null\" TYPE=\"string\"><VALUE.NULL/></PROPERTY>"
                     "<PROPERTY NAME=\"Dup\" TYPE=\"string\"><VALUE>kept</VALUE></PROPERTY>"
                     "<PROPERTY NAME=\"Dup\" TYPE=\"string\"><VALUE.NULL/></PROPERTY>"
                     "</INSTANCE>"));
    WXNCIMInstance& instance = doc.instance();

    WXNSmrPtr<IWexaProperty> caption = instance.getPropertyByName("caption", false);
    ASSERT_FALSE(caption.IsNull());
    EXPECT_EQ("Caption", str(caption->getName()));
    EXPECT_EQ("second", str(caption->getValue()->getAsString()));
    EXPECT_FALSE(caption->isKey());

    WXNSmrPtr<IWexaProperty> empty = instance.getPropertyByName("Empty", false);
    ASSERT_FALSE(empty.IsNull()) << "an empty string VALUE is an assigned empty string";
    EXPECT_TRUE(empty->getValue()->isAssigned());
    EXPECT_EQ("", str(empty->getValue()->getAsString()));

    EXPECT_TRUE(instance.getPropertyByName("Null", false).IsNull());
    // A property without value is passed over and the walk goes on.
    WXNSmrPtr<IWexaProperty> dup = instance.getPropertyByName("DUP", false);
    ASSERT_FALSE(dup.IsNull());
    EXPECT_EQ("kept", str(dup->getValue()->getAsString()));
    // By index the property without value is reported as null.
    EXPECT_EQ(6u, instance.getNumberOfProperties(false));
    EXPECT_TRUE(instance.getPropertyAt(0, false).IsNull());
    EXPECT_TRUE(instance.getPropertyByName("Missing", false).IsNull());
}

TEST(WxnCimInstance, InstanceNameIsKeylessAndWithoutPath)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"CIM_Foo\">"
                     "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>x</VALUE></PROPERTY>"
                     "</INSTANCE>"));
    WXNSmrPtr<IWexaInstanceName> name = doc.instance().getInstanceName();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Foo", str(name->getClassname()));
    EXPECT_EQ(0u, name->getNumberOfKeyProperties());
    EXPECT_TRUE(name->getNameSpacePath().IsNull());
    EXPECT_EQ("CIM_Foo", str(doc.instance().getClassname()));
}

TEST(WxnCimInstance, QualifiersAndUnknownElementsAreIgnored)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"CIM_Foo\">"
                     "<QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>about</VALUE></QUALIFIER>"
                     "<PROPERTY NAME=\"OnlyQualified\" TYPE=\"string\">"
                     "<QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER>"
                     "</PROPERTY>"
                     "<PROPERTY NAME=\"Both\" TYPE=\"string\">"
                     "<QUALIFIER NAME=\"Units\" TYPE=\"string\"><VALUE>bytes</VALUE></QUALIFIER>"
                     "<VALUE>mine</VALUE>"
                     "</PROPERTY>"
                     // The children of an unknown element still reach the instance.
                     "<WRAPPER><PROPERTY NAME=\"Wrapped\" TYPE=\"string\"><VALUE>w</VALUE></PROPERTY></WRAPPER>"
                     "</INSTANCE>"));
    WXNCIMInstance& instance = doc.instance();
    EXPECT_EQ(3u, instance.getNumberOfProperties(false));
    EXPECT_TRUE(instance.getPropertyByName("OnlyQualified", false).IsNull());
    ASSERT_FALSE(instance.getPropertyByName("Both", false).IsNull());
    EXPECT_EQ("mine", str(instance.getPropertyByName("Both", false)->getValue()->getAsString()));
    ASSERT_FALSE(instance.getPropertyByName("Wrapped", false).IsNull());
}

TEST(WxnCimInstance, PropertyTextIsConvertedByItsType)
{
    struct Case {
        const char* type;
        const char* text;
        const char* expectType;
        const char* expectText;  // null: a CIM NULL that keeps the refused text
    } cases[] = {
        {"uint32", " 42 ", "uint32", "42"},
        {"uint32", "12x", "uint32", nullptr},
        {"uint32", "-1", "uint32", nullptr},
        {"sint32", "-5", "sint32", "-5"},
        {"sint32", "2147483648", "sint32", nullptr},
        {"uint64", "18446744073709551615", "uint64", "18446744073709551615"},
        {"real64", "2.5", "real64", "2.500000000000000E+00"},
        {"boolean", "TRUE", "boolean", "true"},
        {"boolean", "yes", "boolean", nullptr},
        {"BOOLEAN", "true", "boolean", "true"},
        {"uint8", "7", "uint8", "7"},
        {"uint8", "256", "uint8", nullptr},
        {"datetime", "20240101000000.000000+000", "datetime", "20240101000000.000000+000"},
        // A name the reader does not convert keeps the text.
        {"", "plain", "string", "plain"},
        {"numeric", "7", "string", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        Doc doc(wrapRoot(std::string("<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"P\" TYPE=\"") + c.type +
                         "\">" + c.text + "</PROPERTY></INSTANCE>"));
        WXNSmrPtr<IWexaProperty> p = doc.instance().getPropertyAt(0, false);
        ASSERT_FALSE(p.IsNull());
        ASSERT_FALSE(p->getValue().IsNull());
        EXPECT_EQ(c.expectType, str(p->getValue()->getType()->getName()));
        const WXNCIMValue* refused = dynamic_cast<const WXNCIMValue*>(p->getValue().Get());
        if (c.expectText == nullptr) {
            EXPECT_FALSE(p->getValue()->isAssigned());
            ASSERT_NE(nullptr, refused);
            EXPECT_TRUE(refused->wasRefused());
            std::string text(c.text);
            EXPECT_EQ(text, str(refused->getRefusedText()));
            continue;
        }
        EXPECT_TRUE(p->getValue()->isAssigned());
        EXPECT_EQ(c.expectText, str(p->getValue()->getAsString()));
    }
    Doc real(wrapRoot("<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"P\" TYPE=\"real64\">2.5</PROPERTY></INSTANCE>"));
    EXPECT_DOUBLE_EQ(2.5, real.instance().getPropertyAt(0, false)->getValue()->getAsDouble());
}

TEST(WxnCimInstance, RejectedTextAfterAValueIsTheLastWord)
{
    // The text after the VALUE is the property's last word: refused, it
    // leaves a NULL that keeps it, so the request's reader refuses it too.
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"P\" TYPE=\"uint32\">"
                     "<VALUE>5</VALUE>bad</PROPERTY></INSTANCE>"));
    WXNSmrPtr<IWexaProperty> p = doc.instance().getPropertyAt(0, false);
    ASSERT_FALSE(p.IsNull());
    EXPECT_FALSE(p->getValue()->isAssigned());
    const WXNCIMValue* refused = dynamic_cast<const WXNCIMValue*>(p->getValue().Get());
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ("bad", str(refused->getRefusedText()));
}

TEST(WxnCimInstance, KeyValueTypeReplacesThePropertyType)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"P\" TYPE=\"uint32\">"
                     "<KEYVALUE VALUETYPE=\"numeric\">5</KEYVALUE></PROPERTY></INSTANCE>"));
    WXNSmrPtr<IWexaProperty> p = doc.instance().getPropertyAt(0, false);
    ASSERT_FALSE(p.IsNull());
    EXPECT_EQ("string", str(p->getType()->getName()));
    EXPECT_EQ("5", str(p->getValue()->getAsString()));
}

TEST(WxnCimInstance, TypedValueChildIsTheValueReader)
{
    Doc doc(wrapRoot("<instance classname=\"C\">"
                     "<property name=\"Small\" type=\"uint8\"><value> 200 </value></property>"
                     "<property name=\"Over\" type=\"uint8\"><value>256</value></property>"
                     "</instance>"));
    WXNCIMInstance& instance = doc.instance();
    WXNSmrPtr<IWexaProperty> small = instance.getPropertyByName("small", false);
    ASSERT_FALSE(small.IsNull());
    EXPECT_EQ(200, small->getValue()->getAsUInt8());
    EXPECT_EQ("uint8", str(small->getType()->getName()));
    WXNSmrPtr<IWexaProperty> over = instance.getPropertyByName("Over", false);
    ASSERT_FALSE(over.IsNull());
    EXPECT_FALSE(over->getValue()->isAssigned());
}

TEST(WxnCimInstance, ReferencePropertyHoldsTheReferenceReader)
{
    Doc doc(wrapRoot(
        "<INSTANCE CLASSNAME=\"CIM_Assoc\">"
        "<PROPERTY.REFERENCE NAME=\"Antecedent\"><VALUE.REFERENCE>"
        "<INSTANCENAME CLASSNAME=\"CIM_Disk\"><KEYBINDING NAME=\"DeviceID\"><KEYVALUE>d1</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "</VALUE.REFERENCE></PROPERTY.REFERENCE>"
        "<PROPERTY.REFERENCE NAME=\"Dependent\"><VALUE.REFERENCE><INSTANCEPATH>"
        "<NAMESPACEPATH><HOST>h1</HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
        "<INSTANCENAME CLASSNAME=\"CIM_Part\"><KEYBINDING NAME=\"Id\"><KEYVALUE>p1</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "</INSTANCEPATH></VALUE.REFERENCE></PROPERTY.REFERENCE>"
        "</INSTANCE>"));
    WXNCIMInstance& instance = doc.instance();

    WXNSmrPtr<IWexaProperty> antecedent = instance.getPropertyByName("Antecedent", false);
    ASSERT_FALSE(antecedent.IsNull());
    EXPECT_TRUE(antecedent->getType()->isReference());
    EXPECT_EQ("CIM_Disk", str(antecedent->getType()->getName()));
    WXNSmrPtr<IWexaInstanceName> target = antecedent->getValue()->getReference();
    ASSERT_FALSE(target.IsNull());
    EXPECT_EQ("CIM_Disk", str(target->getClassname()));
    ASSERT_EQ(1u, target->getNumberOfKeyProperties());
    EXPECT_EQ("d1", str(target->getKeyPropertyAt(0)->getValue()->getAsString()));

    WXNSmrPtr<IWexaProperty> dependent = instance.getPropertyByName("Dependent", false);
    ASSERT_FALSE(dependent.IsNull());
    EXPECT_TRUE(dependent->getType()->isReference());
    EXPECT_EQ("", str(dependent->getType()->getName()));
    WXNSmrPtr<IWexaInstanceName> component = dependent->getValue()->getReference();
    ASSERT_FALSE(component.IsNull());
    EXPECT_EQ("CIM_Part", str(component->getClassname()));
    ASSERT_FALSE(component->getNameSpacePath().IsNull());
    EXPECT_EQ("h1", str(component->getNameSpacePath()->getHost()));
}

TEST(WxnCimInstance, PathAndObjectChildrenOfAProperty)
{
    Doc doc(wrapRoot(
        "<INSTANCE CLASSNAME=\"C\">"
        "<PROPERTY NAME=\"ObjectName\" TYPE=\"string\"><CLASSNAME NAME=\"CIM_Target\"/></PROPERTY>"
        "<PROPERTY NAME=\"Cls\" TYPE=\"string\"><CLASSNAME NAME=\"CIM_Text\"/></PROPERTY>"
        "<PROPERTY TYPE=\"reference\"><INSTANCENAME CLASSNAME=\"CIM_Named\">"
        "<KEYBINDING NAME=\"K\"><KEYVALUE>k</KEYVALUE></KEYBINDING></INSTANCENAME></PROPERTY>"
        "<PROPERTY NAME=\"Embedded\" TYPE=\"string\"><INSTANCE CLASSNAME=\"CIM_Inner\">"
        "<PROPERTY NAME=\"X\" TYPE=\"uint32\"><VALUE>3</VALUE></PROPERTY></INSTANCE></PROPERTY>"
        "<PROPERTY NAME=\"List\" TYPE=\"string\"><VALUE.ARRAY TYPE=\"uint16\"><VALUE>1</VALUE><VALUE>2</VALUE></VALUE.ARRAY></PROPERTY>"
        "</INSTANCE>"));
    WXNCIMInstance& instance = doc.instance();

    WXNSmrPtr<IWexaProperty> objectName = instance.getPropertyByName("ObjectName", false);
    ASSERT_FALSE(objectName.IsNull());
    ASSERT_TRUE(objectName->getType()->isReference());
    EXPECT_EQ("CIM_Target", str(objectName->getValue()->getReference()->getClassname()));
    EXPECT_EQ(0u, objectName->getValue()->getReference()->getNumberOfKeyProperties());

    WXNSmrPtr<IWexaProperty> cls = instance.getPropertyByName("Cls", false);
    ASSERT_FALSE(cls.IsNull());
    EXPECT_EQ("string", str(cls->getType()->getName()));
    EXPECT_EQ("CIM_Text", str(cls->getValue()->getAsString()));

    // A nameless property holding an instance name is named InstanceName.
    WXNSmrPtr<IWexaProperty> named = instance.getPropertyByName("InstanceName", false);
    ASSERT_FALSE(named.IsNull());
    EXPECT_EQ("CIM_Named", str(named->getValue()->getReference()->getClassname()));
    EXPECT_EQ(1u, named->getValue()->getReference()->getNumberOfKeyProperties());

    WXNSmrPtr<IWexaProperty> embedded = instance.getPropertyByName("Embedded", false);
    ASSERT_FALSE(embedded.IsNull());
    EXPECT_TRUE(embedded->getType()->isObject());
    WXNSmrPtr<IWexaObject> inner = embedded->getValue()->getObject();
    ASSERT_FALSE(inner.IsNull());
    EXPECT_EQ("CIM_Inner", str(inner->getClassName()));
    EXPECT_EQ(3u, inner->getPropertyByName("X", true)->getValue()->getAsUInt());

    WXNSmrPtr<IWexaProperty> list = instance.getPropertyByName("List", false);
    ASSERT_FALSE(list.IsNull());
    EXPECT_TRUE(list->getType()->isArray());
    EXPECT_EQ("uint16", str(list->getType()->getName()));
    EXPECT_EQ(2u, list->getValue()->getArray()->entries());
}

TEST(WxnCimInstance, PropertyArrayIsFoundItselfAndAsCopy)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"C\">"
                     "<PROPERTY.ARRAY NAME=\"Codes\" TYPE=\"uint16\">"
                     "<QUALIFIER NAME=\"Q\" TYPE=\"string\"><VALUE.ARRAY><VALUE>q</VALUE></VALUE.ARRAY></QUALIFIER>"
                     "<VALUE.ARRAY><VALUE>1</VALUE><VALUE>2</VALUE><VALUE>3</VALUE></VALUE.ARRAY>"
                     "</PROPERTY.ARRAY>"
                     "<PROPERTY.ARRAY NAME=\"codes\" TYPE=\"string\"><VALUE.ARRAY><VALUE>later</VALUE></VALUE.ARRAY></PROPERTY.ARRAY>"
                     "<PROPERTY.ARRAY NAME=\"NoValues\" TYPE=\"string\"></PROPERTY.ARRAY>"
                     "</INSTANCE>"));
    WXNCIMInstance& instance = doc.instance();
    EXPECT_EQ(3u, instance.getNumberOfProperties(false));

    // The reader itself, first in document order.
    WXNSmrPtr<IWexaProperty> reader = instance.getPropertyArrayByName("CODES");
    ASSERT_FALSE(reader.IsNull());
    EXPECT_TRUE(reader->getType().IsNull());
    WXNCIMPropertyArray* array = dynamic_cast<WXNCIMPropertyArray*>(reader.Get());
    ASSERT_NE(nullptr, array);
    EXPECT_EQ("uint16", str(array->getTypeName()));
    ASSERT_FALSE(reader->getValue().IsNull());
    EXPECT_EQ(3u, reader->getValue()->getArray()->entries());
    EXPECT_FALSE(reader->isKey());

    // By name the newest property wins and comes as a typed copy.
    WXNSmrPtr<IWexaProperty> copy = instance.getPropertyByName("Codes", false);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ("codes", str(copy->getName()));
    WXNCIMPropertyValue* value = dynamic_cast<WXNCIMPropertyValue*>(copy.Get());
    ASSERT_NE(nullptr, value);
    EXPECT_EQ("string", str(value->getTypeName()));
    EXPECT_TRUE(copy->getType()->isArray());

    EXPECT_TRUE(instance.getPropertyArrayByName("Missing").IsNull());
    EXPECT_FALSE(instance.getPropertyArrayByName("NoValues").IsNull());
    EXPECT_TRUE(instance.getPropertyByName("NoValues", false).IsNull());
}

TEST(WxnCimInstance, DetachedPropertyTakesTypeNameFromValue)
{
    WXNSmrPtr<IWexaValue> value(new CWexaValue(WXNString("x")));
    WXNCIMPropertyValue property("P", value, true);
    EXPECT_EQ("P", str(property.getName()));
    EXPECT_EQ("string", str(property.getTypeName()));
    EXPECT_TRUE(property.isKey());
    EXPECT_EQ(value.Get(), property.getValue().Get());
    EXPECT_FALSE(property.isReferenceString());

    EXPECT_THROW(WXNCIMPropertyValue("P", WXNSmrPtr<IWexaValue>(), false), WexaBaseException);
}

TEST(WxnCimNamedInstance, KeysMarkPropertiesByIndexOnly)
{
    Doc doc(wrapRoot(kDisk));
    WXNCIMNamedInstance& named = doc.named();
    EXPECT_EQ("CIM_Disk", str(named.getClassName()));
    EXPECT_EQ(2u, named.getNumberOfProperties(false));

    WXNSmrPtr<IWexaProperty> size = named.getPropertyAt(0, false);
    WXNSmrPtr<IWexaProperty> name = named.getPropertyAt(1, false);
    ASSERT_FALSE(size.IsNull());
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("Size", str(size->getName()));
    EXPECT_FALSE(size->isKey());
    EXPECT_EQ("Name", str(name->getName()));
    EXPECT_TRUE(name->isKey());
    EXPECT_FALSE(named.getPropertyByName("name", false)->isKey());
    EXPECT_EQ(1024u, named.getPropertyByName("Size", false)->getValue()->getAsUInt64());
}

TEST(WxnCimNamedInstance, InstanceNameKeepsClassAndKeys)
{
    Doc doc(wrapRoot(kDisk));
    WXNSmrPtr<IWexaInstanceName> name = doc.named().getInstanceName();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Disk", str(name->getClassname()));
    ASSERT_EQ(2u, name->getNumberOfKeyProperties());
    EXPECT_EQ("Name", str(name->getKeyPropertyAt(0)->getName()));
    EXPECT_EQ("d1", str(name->getKeyPropertyAt(0)->getValue()->getAsString()));
    EXPECT_EQ(name.Get(), doc.named().getInstanceNameAsWXNCIMInstanceName().Get());
}

TEST(WxnCimNamedInstance, ObjectWithPathDropsTheNamespacePath)
{
    Doc doc(wrapRoot("<VALUE.OBJECTWITHPATH><INSTANCEPATH>"
                     "<NAMESPACEPATH><HOST>h1</HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
                     "<NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
                     "<INSTANCENAME CLASSNAME=\"CIM_Disk\"><KEYBINDING NAME=\"Name\"><KEYVALUE>d1</KEYVALUE></KEYBINDING></INSTANCENAME>"
                     "</INSTANCEPATH>"
                     "<INSTANCE CLASSNAME=\"CIM_Disk\"><PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>d1</VALUE></PROPERTY></INSTANCE>"
                     "</VALUE.OBJECTWITHPATH><NEXT/>"));
    WXNSmrPtr<IWexaInstanceName> name = doc.named().getInstanceName();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Disk", str(name->getClassname()));
    EXPECT_EQ(1u, name->getNumberOfKeyProperties());
    EXPECT_TRUE(name->getNameSpacePath().IsNull());
    EXPECT_TRUE(doc.named().getPropertyAt(0, true)->isKey());
    expectRootSaw(doc, {"S:ROOT", "S:NEXT", "E:NEXT", "E:ROOT"});
}

TEST(WxnCimNamedInstance, ClassPathFormHasNoInstanceName)
{
    Doc doc(wrapRoot("<VALUE.OBJECTWITHPATH><CLASSPATH><NAMESPACEPATH><HOST>h</HOST><LOCALNAMESPACEPATH>"
                     "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH><CLASSNAME NAME=\"CIM_C\"/>"
                     "</CLASSPATH><CLASS NAME=\"CIM_C\"><PROPERTY NAME=\"P\" TYPE=\"string\"/></CLASS>"
                     "</VALUE.OBJECTWITHPATH><NEXT/>"));
    EXPECT_TRUE(doc.named().getInstanceName().IsNull());
    EXPECT_TRUE(doc.named().getInstanceNameAsWXNCIMInstanceName().IsNull());
    EXPECT_EQ("", str(doc.named().getClassName()));
    expectRootSaw(doc, {"S:ROOT", "S:NEXT", "E:NEXT", "E:ROOT"});
}

TEST(WxnCimNamedInstance, UnnamedObjectAsAValueIsAMalformedDocument)
{
    const char* documents[] = {
        // In a property and in a property's array.
        "<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"P\" TYPE=\"string\">"
        "<VALUE.OBJECTWITHPATH><INSTANCE CLASSNAME=\"C\"/></VALUE.OBJECTWITHPATH></PROPERTY></INSTANCE>",
        "<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"P\" TYPE=\"string\">"
        "<VALUE.OBJECTWITHPATH><CLASSPATH><CLASSNAME NAME=\"C\"/></CLASSPATH><CLASS NAME=\"C\"/>"
        "</VALUE.OBJECTWITHPATH></PROPERTY></INSTANCE>",
        "<INSTANCE CLASSNAME=\"C\"><PROPERTY.ARRAY NAME=\"A\" TYPE=\"string\"><VALUE.ARRAY>"
        "<VALUE.NAMEDINSTANCE><INSTANCE CLASSNAME=\"C\"/></VALUE.NAMEDINSTANCE></VALUE.ARRAY></PROPERTY.ARRAY></INSTANCE>",
    };
    for (const char* body : documents) {
        SCOPED_TRACE(body);
        try {
            Doc doc(wrapRoot(body));
            ADD_FAILURE() << "parsed without error";
        } catch (const WXNXMLError& e) {
            EXPECT_NE(std::string::npos, str(e.GetErrorMessage()).find("without INSTANCENAME"));
        }
    }
    // In a parameter: the message records a malformed request.
    std::istringstream request(
        "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>"
        "<IMETHODCALL NAME=\"CreateInstance\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH>"
        "<IPARAMVALUE NAME=\"NewInstance\"><VALUE.NAMEDINSTANCE><INSTANCE CLASSNAME=\"C\"/></VALUE.NAMEDINSTANCE>"
        "</IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    WXNCIMMessage message(request, false, false);
    EXPECT_FALSE(message.isWellFormed());
}

TEST(WxnCimNamedInstance, WithoutInstanceChildPropertiesRaise)
{
    Doc doc(wrapRoot("<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"C\"/></VALUE.NAMEDINSTANCE>"));
    EXPECT_EQ("C", str(doc.named().getClassName()));
    EXPECT_THROW(doc.named().getNumberOfProperties(false), WexaBaseException);
    EXPECT_THROW(doc.named().getPropertyAt(0, false), WexaBaseException);
    EXPECT_THROW(doc.named().getPropertyByName("X", false), WexaBaseException);
}

TEST(WxnCimNamedInstance, ObjectWithPathInPropertyBecomesItsValue)
{
    Doc doc(wrapRoot("<INSTANCE CLASSNAME=\"Outer\"><PROPERTY NAME=\"Holder\" TYPE=\"string\">"
                     "<VALUE.OBJECTWITHPATH><INSTANCEPATH><INSTANCENAME CLASSNAME=\"CIM_Disk\">"
                     "<KEYBINDING NAME=\"Name\"><KEYVALUE>d9</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH>"
                     "<INSTANCE CLASSNAME=\"CIM_Disk\"><PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>d9</VALUE></PROPERTY></INSTANCE>"
                     "</VALUE.OBJECTWITHPATH></PROPERTY></INSTANCE>"));
    WXNSmrPtr<IWexaProperty> holder = doc.instance().getPropertyByName("Holder", false);
    ASSERT_FALSE(holder.IsNull());
    EXPECT_TRUE(holder->getType()->isObject());
    EXPECT_EQ("CIM_Disk", str(holder->getType()->getName()));
    WXNSmrPtr<IWexaObject> object = holder->getValue()->getObject();
    ASSERT_FALSE(object.IsNull());
    EXPECT_NE(nullptr, dynamic_cast<WXNCIMNamedInstance*>(object.Get()));
    EXPECT_EQ("d9", str(object->getPropertyByName("Name", true)->getValue()->getAsString()));
}

TEST(WxnCimNamedInstance, ObserversReachTheClientIndicationManager)
{
    CWexaClientIndicationManager* manager =
        dynamic_cast<CWexaClientIndicationManager*>(getClientIndicationManager());
    ASSERT_NE(nullptr, manager);
    Doc doc(wrapRoot(kDisk));
    WXNCIMNamedInstance& named = doc.named();
    WXNSmrPtr<IWexaSubscriber> subscriber(new CountingSubscriber());

    EXPECT_EQ(0u, manager->countSubscriptions(named.getInstanceName(), subscriber, false));
    EXPECT_TRUE(named.registerObserver(subscriber, IWexaIndication::IndicationChange,
                                       WXNSmrPtr<IWexaSubscriptionFilter>()));
    EXPECT_EQ(1u, manager->countSubscriptions(named.getInstanceName(), subscriber, false));
    EXPECT_EQ(0u, manager->countSubscriptions(named.getInstanceName(), subscriber, true));
    EXPECT_TRUE(named.deregisterObserver(subscriber, IWexaIndication::IndicationChange,
                                         WXNSmrPtr<IWexaSubscriptionFilter>()));
    EXPECT_EQ(0u, manager->countSubscriptions(named.getInstanceName(), subscriber, false));
    // The manager's refusal is passed on.
    EXPECT_FALSE(named.deregisterObserver(subscriber, IWexaIndication::IndicationChange,
                                          WXNSmrPtr<IWexaSubscriptionFilter>()));
}

TEST(WxnCimInstance, ReferenceQualifiedStringIsReadAsInstancePath)
{
    HolderRepository* repository = new HolderRepository();
    WexaProviderPluginManager manager((WXNSmrPtr<IWexaRepository>(repository)));
    const std::string path =
        "&lt;VALUE.REFERENCE&gt;&lt;INSTANCENAME CLASSNAME=&quot;CIM_Disk&quot;&gt;"
        "&lt;KEYBINDING NAME=&quot;Id&quot;&gt;&lt;KEYVALUE&gt;d1&lt;/KEYVALUE&gt;&lt;/KEYBINDING&gt;"
        "&lt;/INSTANCENAME&gt;&lt;/VALUE.REFERENCE&gt;";
    std::istringstream in(
        "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>"
        "<IMETHODCALL NAME=\"CreateInstance\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
        "<NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"NewInstance\">"
        "<INSTANCE CLASSNAME=\"CIM_Holder\">"
        "<PROPERTY NAME=\"Target\" TYPE=\"string\"><VALUE>" + path + "</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Label\" TYPE=\"string\"><VALUE>" + path + "</VALUE></PROPERTY>"
        "</INSTANCE></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    WXNCIMMessage message(in, false, false);
    ASSERT_TRUE(message.isWellFormed());
    WXNSmrPtr<WXNCIMParamValue> parameter =
        message.getSimpleRq()->getMethodCall()->getParameterByName("NewInstance");
    ASSERT_FALSE(parameter.IsNull());
    WXNSmrPtr<IWexaObject> holder = parameter->getValue()->getObject();
    ASSERT_FALSE(holder.IsNull());

    WXNSmrPtr<IWexaProperty> target = holder->getPropertyByName("Target", true);
    ASSERT_FALSE(target.IsNull());
    WXNSmrPtr<IWexaInstanceName> disk = target->getValue()->getReference();
    ASSERT_FALSE(disk.IsNull());
    EXPECT_EQ("CIM_Disk", str(disk->getClassname()));
    ASSERT_EQ(1u, disk->getNumberOfKeyProperties());
    EXPECT_EQ("d1", str(disk->getKeyPropertyAt(0)->getValue()->getAsString()));

    // The same text under a plain string property stays text.
    WXNSmrPtr<IWexaProperty> label = holder->getPropertyByName("Label", true);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ("string", str(label->getType()->getName()));
    EXPECT_NE(std::string::npos, str(label->getValue()->getAsString()).find("<INSTANCENAME"));
    // The instance asked with the call's namespace and its class.
    EXPECT_NE(repository->asked.end(),
              std::find(repository->asked.begin(), repository->asked.end(), "root/cimv2:CIM_Holder"));
}
