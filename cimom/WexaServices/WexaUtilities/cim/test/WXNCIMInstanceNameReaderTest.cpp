// The path readers: instance names with their key bindings, namespace paths
// (read and built from text), and where each reader hands the facade back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegisteredClassTestUtil.h"
#include "CWexaInstanceName.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaRepository.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "WXNBoundsException.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMKeyBinding.h"
#include "WXNCIMNameSpacePath.h"
#include "WXNCIMReaderRoot.h"
#include "WXNCIMValueReference.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"
#include "WexaProviderPluginManager.h"

using wxncimtest::readWith;
using wxncimtest::ReaderRoot;
using wxncimtest::str;

namespace {

typedef std::vector<std::string> Events;

// Reads the instance name that starts at the first element named `at`.
WXNSmrPtr<WXNCIMInstanceName> readName(const std::string& doc, const char* at,
                                       Events* after = nullptr, const char* className = "")
{
    WXNSmrPtr<WXNCIMInstanceName> name;
    Events events = readWith(doc, at, [&](WXNSAX& sax, ReaderRoot& root,
                                          const WXNXMLAttributeList& attributes) {
        WXNString cls(className);
        attributes.getAttributeByName(WXNString("CLASSNAME"), cls);
        name = new WXNCIMInstanceName(sax, root, root, cls);
    });
    if (after != nullptr)
        *after = events;
    return name;
}

WXNSmrPtr<WXNCIMNameSpacePath> readPath(const std::string& doc, const char* at,
                                        Events* after = nullptr)
{
    WXNSmrPtr<WXNCIMNameSpacePath> path;
    Events events = readWith(doc, at, [&](WXNSAX& sax, ReaderRoot& root, const WXNXMLAttributeList&) {
        path = new WXNCIMNameSpacePath(sax, root, root);
    });
    if (after != nullptr)
        *after = events;
    return path;
}

std::string keyText(const IWexaInstanceName& name, size_t i)
{
    WXNSmrPtr<IWexaProperty> key = name.getKeyPropertyAt(i);
    return str(key->getName()) + "=" + str(key->getValue()->getAsString()) + ":" +
           str(key->getValue()->getType()->getName());
}

TEST(WxnCimInstanceNameReader, KeyBindingsAreStringKeysWhateverTheValueType)
{
    Events after;
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCENAME CLASSNAME=\"CIM_Disk\">"
        "<KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\">d1</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"Size\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint32\">42</KEYVALUE>"
        "</KEYBINDING>"
        "<KEYBINDING NAME=\"On\"><KEYVALUE VALUETYPE=\"boolean\">TRUE</KEYVALUE></KEYBINDING>"
        "</INSTANCENAME><AFTER>t</AFTER></R>",
        "INSTANCENAME", &after);
    EXPECT_EQ((Events{"S:AFTER", "B:t", "E:AFTER", "E:R"}), after);
    EXPECT_EQ("CIM_Disk", str(name->getClassname()));
    ASSERT_EQ(3u, name->getNumberOfKeyProperties());
    EXPECT_EQ("DeviceID=d1:string", keyText(*name, 0));
    EXPECT_EQ("Size=42:string", keyText(*name, 1));
    EXPECT_EQ("On=TRUE:string", keyText(*name, 2));
    EXPECT_FALSE(name->isClass());
    EXPECT_TRUE(name->getNameSpacePath().IsNull());

    WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(0);
    EXPECT_TRUE(key->isKey());
    EXPECT_EQ("string", str(key->getType()->getName()));
    EXPECT_FALSE(key->isReferenceString());
    // Each call hands out a new binding that shares the stored value.
    WXNSmrPtr<IWexaProperty> again = name->getKeyPropertyAt(0);
    EXPECT_NE(key.Get(), again.Get());
    EXPECT_EQ(key->getValue().Get(), again->getValue().Get());
    EXPECT_EQ("cim_disk.DeviceID=\"d1\",On=\"TRUE\",Size=\"42\"", str(name->toString()));
}

TEST(WxnCimInstanceNameReader, ValueReferenceInKeyBinding)
{
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCENAME CLASSNAME=\"CIM_Assoc\"><KEYBINDING NAME=\"Antecedent\">"
        "<VALUE.REFERENCE><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST><LOCALNAMESPACEPATH>"
        "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
        "<INSTANCENAME CLASSNAME=\"CIM_Disk\"><KEYBINDING NAME=\"DeviceID\"><KEYVALUE>d1"
        "</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH></VALUE.REFERENCE>"
        "</KEYBINDING><KEYBINDING NAME=\"Other\"><KEYVALUE>o</KEYVALUE></KEYBINDING>"
        "</INSTANCENAME></R>",
        "INSTANCENAME");
    ASSERT_EQ(2u, name->getNumberOfKeyProperties());
    WXNSmrPtr<IWexaValue> value = name->getKeyPropertyAt(0)->getValue();
    ASSERT_NE(nullptr, dynamic_cast<WXNCIMValueReference*>(value.Get()));
    WXNSmrPtr<IWexaInstanceName> target = value->getReference();
    ASSERT_FALSE(target.IsNull());
    EXPECT_EQ("CIM_Disk", str(target->getClassname()));
    EXPECT_EQ("DeviceID=d1:string", keyText(*target, 0));
    EXPECT_TRUE(name->getKeyPropertyAt(0)->getType()->isReference());
    EXPECT_EQ("Other=o:string", keyText(*name, 1));
}

TEST(WxnCimInstanceNameReader, UnexpectedElementInKeyBindingIsAnXmlError)
{
    struct Case {
        const char* child;
        const char* message;
    } cases[] = {
        {"<VALUE>1</VALUE>", "KEYBINDING contains unexpected element 'VALUE'"},
        {"<value>1</value>", "KEYBINDING contains unexpected element 'value'"},
        {"<KEYVALUE>1</KEYVALUE><INSTANCENAME/>",
         "KEYBINDING contains unexpected element 'INSTANCENAME'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        try {
            readName(std::string("<R><INSTANCENAME CLASSNAME=\"C\"><KEYBINDING NAME=\"K\">") +
                         c.child + "</KEYBINDING></INSTANCENAME></R>",
                     "INSTANCENAME");
            ADD_FAILURE() << "no error";
        } catch (WXNXMLError& e) {
            EXPECT_EQ(c.message, str(e.GetErrorMessage()));
        }
    }
}

TEST(WxnCimInstanceNameReader, StringKeyTextIsExactAndOtherKeysArePadded)
{
    struct Case {
        const char* keyValue;  // the KEYVALUE element
        const char* text;      // the key's text
    } cases[] = {
        {"<KEYVALUE> k9 </KEYVALUE>", " k9 "},
        {"<KEYVALUE VALUETYPE=\"string\">\t k9\n</KEYVALUE>", "\t k9\n"},
        {"<KEYVALUE VALUETYPE=\"String\"> </KEYVALUE>", " "},
        {"<KEYVALUE VALUETYPE=\"numeric\">\n 5 \n</KEYVALUE>", "5"},
        {"<KEYVALUE VALUETYPE=\"boolean\"> TRUE\t</KEYVALUE>", "TRUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyValue);
        // Pretty-printed bindings: the blanks around KEYVALUE are no key text.
        WXNSmrPtr<WXNCIMInstanceName> bound = readName(
            std::string("<R><INSTANCENAME CLASSNAME=\"CX_A\">\n  <KEYBINDING NAME=\"Id\">\n    ") +
                c.keyValue + "\n  </KEYBINDING>\n</INSTANCENAME></R>",
            "INSTANCENAME");
        ASSERT_EQ(1u, bound->getNumberOfKeyProperties());
        EXPECT_EQ(std::string("Id=") + c.text + ":string", keyText(*bound, 0));
        WXNSmrPtr<WXNCIMInstanceName> bare = readName(
            std::string("<R><INSTANCENAME CLASSNAME=\"CX_A\">\n  ") + c.keyValue +
                "\n</INSTANCENAME></R>",
            "INSTANCENAME");
        ASSERT_EQ(1u, bare->getNumberOfKeyProperties());
        EXPECT_EQ(std::string("=") + c.text + ":string", keyText(*bare, 0));
    }
}

TEST(WxnCimInstanceNameReader, BareKeyValueIsANamelessKey)
{
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCENAME CLASSNAME=\"CIM_X\"><KEYVALUE VALUETYPE=\"numeric\">7</KEYVALUE>"
        "</INSTANCENAME></R>",
        "INSTANCENAME");
    ASSERT_EQ(1u, name->getNumberOfKeyProperties());
    EXPECT_EQ("=7:string", keyText(*name, 0));
}

// A name rebuilt from the key list (as the provider framework does for a
// path naming a superclass) must name the same instance.
TEST(WxnCimInstanceNameReader, KeyListHandsOutTheBindings)
{
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCENAME CLASSNAME=\"CIM_X\"><KEYBINDING NAME=\"B\"><KEYVALUE>two</KEYVALUE>"
        "</KEYBINDING><KEYBINDING NAME=\"A\"><KEYVALUE>1</KEYVALUE></KEYBINDING>"
        "</INSTANCENAME></R>",
        "INSTANCENAME");
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys = name->getKeyProperties();
    ASSERT_FALSE(keys.IsNull());
    ASSERT_EQ(2u, keys->entries());
    std::vector<std::string> names;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > next(*keys);
    while (next())
        names.push_back(str(next.key()->getName()) + "=" + str(next.key()->getValue()->getAsString()));
    EXPECT_EQ((std::vector<std::string>{"B=two", "A=1"}), names);
    CWexaInstanceName rebuilt(name->getClassname(), keys, name->getNameSpacePath());
    EXPECT_EQ(str(name->toString()), str(rebuilt.toString()));
}

TEST(WxnCimInstanceNameReader, NoKeysNamesAClass)
{
    WXNSmrPtr<WXNCIMInstanceName> name =
        readName("<R><INSTANCENAME CLASSNAME=\"CIM_X\"/></R>", "INSTANCENAME");
    EXPECT_EQ(0u, name->getNumberOfKeyProperties());
    EXPECT_TRUE(name->isClass());
    EXPECT_TRUE(name->getKeyProperties().IsNull());
    EXPECT_THROW(name->getKeyPropertyAt(0), WXNBoundsException);
    EXPECT_EQ("cim_x.", str(name->toString()));
}

TEST(WxnCimInstanceNameReader, KeyBindingWithoutValue)
{
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCENAME CLASSNAME=\"CIM_X\"><KEYBINDING NAME=\"K\"/></INSTANCENAME></R>",
        "INSTANCENAME");
    ASSERT_EQ(1u, name->getNumberOfKeyProperties());
    WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(0);
    EXPECT_EQ("K", str(key->getName()));
    EXPECT_TRUE(key->getValue().IsNull());
    EXPECT_THROW(key->getType(), WexaBaseException);
}

TEST(WxnCimInstanceNameReader, InstancePathReadsNamespaceAndEndsAtInstanceName)
{
    Events after;
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCEPATH><NAMESPACEPATH><HOST>h1</HOST><LOCALNAMESPACEPATH>"
        "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH>"
        "</NAMESPACEPATH><INSTANCENAME CLASSNAME=\"CIM_Disk\"><KEYBINDING NAME=\"DeviceID\">"
        "<KEYVALUE>d1</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH>"
        "<AFTER/></R>",
        "INSTANCEPATH", &after);
    // The nested INSTANCENAME's end tag ends the reader.
    EXPECT_EQ((Events{"E:INSTANCEPATH", "S:AFTER", "E:AFTER", "E:R"}), after);
    EXPECT_EQ("CIM_Disk", str(name->getClassname()));
    ASSERT_FALSE(name->getNameSpacePath().IsNull());
    EXPECT_EQ("h1", str(name->getNameSpacePath()->getHost()));
    EXPECT_EQ("root/cimv2", str(name->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ("DeviceID=d1:string", keyText(*name, 0));
    EXPECT_EQ("//h1/root/cimv2:cim_disk.DeviceID=\"d1\"", str(name->toFullPathString()));
}

TEST(WxnCimInstanceNameReader, ClassPathAndLocalPathsEndAtTheirInnerElement)
{
    struct Case {
        const char* doc;
        const char* at;
        Events after;
        const char* className;
        const char* nameSpace;
    } cases[] = {
        {"<R><CLASSPATH><NAMESPACEPATH><HOST>h</HOST><LOCALNAMESPACEPATH><NAMESPACE "
         "NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH><CLASSNAME NAME=\"CIM_C\"/>"
         "</CLASSPATH></R>",
         "CLASSPATH", {"E:CLASSPATH", "E:R"}, "CIM_C", "root"},
        {"<R><LOCALCLASSPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/>"
         "</LOCALNAMESPACEPATH><CLASSNAME NAME=\"CIM_L\"/></LOCALCLASSPATH></R>",
         "LOCALCLASSPATH", {"E:LOCALCLASSPATH", "E:R"}, "CIM_L", "interop"},
        {"<R><LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"a\"/><NAMESPACE "
         "NAME=\"b\"/></LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"CIM_I\"/>"
         "</LOCALINSTANCEPATH></R>",
         "LOCALINSTANCEPATH", {"E:LOCALINSTANCEPATH", "E:R"}, "CIM_I", "a/b"},
        {"<r><instancename classname=\"CIM_Low\"><keybinding name=\"k\"><keyvalue>v</keyvalue>"
         "</keybinding></instancename></r>",
         "INSTANCENAME", {"E:r"}, "CIM_Low", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Events after;
        WXNSmrPtr<WXNCIMInstanceName> name = readName(c.doc, c.at, &after);
        EXPECT_EQ(c.after, after);
        EXPECT_EQ(c.className, str(name->getClassname()));
        if (c.nameSpace == nullptr) {
            EXPECT_TRUE(name->getNameSpacePath().IsNull());
            ASSERT_EQ(1u, name->getNumberOfKeyProperties());
            EXPECT_EQ("k=v:string", keyText(*name, 0));
        } else {
            ASSERT_FALSE(name->getNameSpacePath().IsNull());
            EXPECT_EQ(c.nameSpace, str(name->getNameSpacePath()->getLocalNameSpacePath()));
        }
    }
}

TEST(WxnCimInstanceNameReader, DetachedNameAndLaterNamespacePath)
{
    WXNCIMInstanceName name(WXNString("CIM_Only"));
    EXPECT_EQ("CIM_Only", str(name.getClassname()));
    EXPECT_TRUE(name.isClass());
    EXPECT_TRUE(name.getNameSpacePath().IsNull());
    WXNSmrPtr<IWexaNameSpacePath> path(
        new WXNCIMNameSpacePath(WXNString("h"), WXNString("root/cimv2")));
    name.setNameSpacePath(path);
    EXPECT_EQ(path.Get(), name.getNameSpacePath().Get());
}

TEST(WxnCimKeyBinding, DetachedBindingHoldsItsValue)
{
    WXNCIMKeyBinding key(WXNString("Name"), WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("v"))));
    EXPECT_EQ("Name", str(key.getName()));
    EXPECT_TRUE(key.isKey());
    EXPECT_EQ("string", str(key.getType()->getName()));
    EXPECT_EQ("v", str(key.getValue()->getAsString()));
}

TEST(WxnCimNameSpacePathReader, LocalPathEndsAtItsOwnEndTag)
{
    Events after;
    WXNSmrPtr<WXNCIMNameSpacePath> path = readPath(
        "<R><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"interop\"/>"
        "</LOCALNAMESPACEPATH><AFTER>t</AFTER></R>",
        "LOCALNAMESPACEPATH", &after);
    EXPECT_EQ((Events{"S:AFTER", "B:t", "E:AFTER", "E:R"}), after);
    ASSERT_EQ(2u, path->getNumberOfNameSpaces());
    EXPECT_EQ("root", str(path->getNameSpaceAt(0)));
    EXPECT_EQ("interop", str(path->getNameSpaceAt(1)));
    EXPECT_EQ("", str(path->getHost()));
    EXPECT_EQ("root/interop", str(path->getLocalNameSpacePath()));
    EXPECT_THROW(path->getNameSpaceAt(2), WXNBoundsException);
}

TEST(WxnCimNameSpacePathReader, HostDecidesWhichEndTagEndsThePath)
{
    const char* withHost =
        "<R><NAMESPACEPATH><HOST>h1</HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
        "</LOCALNAMESPACEPATH></NAMESPACEPATH><AFTER/></R>";
    const char* emptyHost =
        "<R><NAMESPACEPATH><HOST></HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
        "</LOCALNAMESPACEPATH></NAMESPACEPATH><AFTER/></R>";
    Events after;
    WXNSmrPtr<WXNCIMNameSpacePath> path = readPath(withHost, "NAMESPACEPATH", &after);
    EXPECT_EQ((Events{"S:AFTER", "E:AFTER", "E:R"}), after);
    EXPECT_EQ("h1", str(path->getHost()));
    EXPECT_EQ("root", str(path->getLocalNameSpacePath()));

    // Without a host the nested end tag already ends the reader.
    path = readPath(emptyHost, "NAMESPACEPATH", &after);
    EXPECT_EQ((Events{"E:NAMESPACEPATH", "S:AFTER", "E:AFTER", "E:R"}), after);
    EXPECT_EQ("", str(path->getHost()));
    EXPECT_EQ("root", str(path->getLocalNameSpacePath()));
}

TEST(WxnCimNameSpacePathReader, NamespaceTextIsOneMoreComponent)
{
    WXNSmrPtr<WXNCIMNameSpacePath> path = readPath(
        "<R><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><X>cimv2</X></LOCALNAMESPACEPATH></R>",
        "LOCALNAMESPACEPATH");
    EXPECT_EQ("root/cimv2", str(path->getLocalNameSpacePath()));
}

TEST(WxnCimNameSpacePathReader, NamespaceWithoutNameIsAnXmlError)
{
    const char* docs[] = {
        "<R><LOCALNAMESPACEPATH><NAMESPACE NAME=\"\"/></LOCALNAMESPACEPATH></R>",
        "<R><LOCALNAMESPACEPATH><NAMESPACE/></LOCALNAMESPACEPATH></R>",
    };
    for (const char* doc : docs) {
        try {
            readPath(doc, "LOCALNAMESPACEPATH");
            ADD_FAILURE() << doc << ": no error";
        } catch (WXNXMLError& e) {
            EXPECT_EQ("NAME attribute within NAMESPACE element missing or empty",
                      str(e.GetErrorMessage()))
                << doc;
        }
    }
}

TEST(WxnCimNameSpacePath, BuiltFromTextStopsAtTheFirstEmptyComponent)
{
    struct Case {
        const char* text;
        std::vector<std::string> components;
    } cases[] = {
        {"root/cimv2", {"root", "cimv2"}},
        {"/root", {}},
        {"root//cimv2", {"root"}},
        {"root/", {"root"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        WXNCIMNameSpacePath path(WXNString("h"), WXNString(c.text));
        EXPECT_EQ("h", str(path.getHost())) << c.text;
        std::vector<std::string> got;
        for (size_t i = 0; i < path.getNumberOfNameSpaces(); ++i)
            got.push_back(str(path.getNameSpaceAt(i)));
        EXPECT_EQ(c.components, got) << c.text;
        std::string joined;
        for (size_t i = 0; i < got.size(); ++i)
            joined += (i ? "/" : "") + got[i];
        EXPECT_EQ(joined, str(path.getLocalNameSpacePath())) << c.text;
    }
}

// Class metadata as the provider manager would hand it out: CIM_Assoc has a
// key Ref with the Reference qualifier and a plain key Plain. Records the
// namespaces asked for.
class MetadataRepository : public IWexaRepository {
public:
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        asked.push_back(str(nameSpace) + ":" + str(className));
        if (className.compareTo("CIM_Assoc", 0) != 0)
            return WXNSmrPtr<IWexaClass>();
        nodes.push_back(registeredClass(nameSpace, className, {"Ref", "Plain"}, {"Ref"}));
        return nodes.back()->getClassDef();
    }
    std::vector<std::string> asked;
    std::vector<WXNSmrPtr<WexaProviderList> > nodes;
};

TEST(WxnCimInstanceNameReader, ReferenceQualifiedKeyTextIsReadAsInstancePath)
{
    MetadataRepository* repository = new MetadataRepository();
    WexaProviderPluginManager manager((WXNSmrPtr<IWexaRepository>(repository)));
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCEPATH><NAMESPACEPATH><HOST>h1</HOST><LOCALNAMESPACEPATH>"
        "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH>"
        "</NAMESPACEPATH><INSTANCENAME CLASSNAME=\"CIM_Assoc\">"
        "<KEYBINDING NAME=\"Ref\"><KEYVALUE>&lt;INSTANCEPATH&gt;&lt;INSTANCENAME "
        "CLASSNAME=\"CIM_T\"&gt;&lt;KEYBINDING NAME=\"Id\"&gt;&lt;KEYVALUE&gt;5&lt;/KEYVALUE&gt;"
        "&lt;/KEYBINDING&gt;&lt;/INSTANCENAME&gt;&lt;/INSTANCEPATH&gt;</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"Plain\"><KEYVALUE>&lt;x/&gt;</KEYVALUE></KEYBINDING>"
        "</INSTANCENAME></INSTANCEPATH></R>",
        "INSTANCEPATH");
    ASSERT_EQ(2u, name->getNumberOfKeyProperties());
    WXNSmrPtr<IWexaInstanceName> target = name->getKeyPropertyAt(0)->getValue()->getReference();
    ASSERT_FALSE(target.IsNull());
    EXPECT_EQ("CIM_T", str(target->getClassname()));
    EXPECT_EQ("Id=5:string", keyText(*target, 0));
    EXPECT_EQ("Plain=<x/>:string", keyText(*name, 1));
    // The keys looked their class up in the path's namespace.
    ASSERT_FALSE(repository->asked.empty());
    EXPECT_EQ("root/cimv2:CIM_Assoc", repository->asked[0]);
}

TEST(WxnCimInstanceNameReader, ReferenceQualifiedKeyWithBadTextFailsTheDocument)
{
    WexaProviderPluginManager manager((WXNSmrPtr<IWexaRepository>(new MetadataRepository())));
    EXPECT_THROW(readName("<R><LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
                          "</LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"CIM_Assoc\">"
                          "<KEYBINDING NAME=\"Ref\"><KEYVALUE>not xml</KEYVALUE></KEYBINDING>"
                          "</INSTANCENAME></LOCALINSTANCEPATH></R>",
                          "LOCALINSTANCEPATH"),
                 WXNXMLError);
    // Without a namespace there is no class to ask: the text stays a string.
    WXNSmrPtr<WXNCIMInstanceName> name = readName(
        "<R><INSTANCENAME CLASSNAME=\"CIM_Assoc\"><KEYBINDING NAME=\"Ref\">"
        "<KEYVALUE>not xml</KEYVALUE></KEYBINDING></INSTANCENAME></R>",
        "INSTANCENAME");
    EXPECT_EQ("Ref=not xml:string", keyText(*name, 0));
}

}  // namespace
